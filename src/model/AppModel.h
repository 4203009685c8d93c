#pragma once

#include "core/AppKey.h"
#include "core/Config.h"
#include "core/Date.h"
#include "core/FaceState.h"
#include "core/HeadsUpPolicy.h"
#include "core/HeatState.h"
#include "core/PeaFace.h"
#include "core/Personality.h"
#include "core/SamplerHealth.h"
#include "core/SweatEngine.h"
#include "core/ThermalLevel.h"
#include "model/BlameModel.h"
#include "model/DisplayOptionsModel.h"
#include "model/HabitsModel.h"
#include "model/Publisher.h"
#include "model/ReminderModel.h"
#include "model/RestModel.h"
#include "model/SettingsStore.h"
#include "model/StatsReset.h"
#include "model/StatsStore.h"
#include "model/VitalsModel.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

class AppDirectory;
class Defaults;
class NotificationService;
class PresenceTracker;
struct AppServices;
struct ProcessSample;

// The hub of the application: owns the samplers, the core policies and the stores, turns every sample
// into the live state and publishes it; who is to blame is kept by blame(), the machine's vitals by
// vitals(), the break coach by rest(), the grade, challenge and evening card by habits(), the due
// reminders by reminders(). Main thread only; the interface reads the getters and redraws on the
// matching signals, and reaches the status item through the callbacks.
class AppModel : public QObject, public Publisher<AppModel> {
    Q_OBJECT

public:
    AppModel(Config config, SettingsStore& settings, NotificationService& notifier, AppServices services);
    // The real machine.
    AppModel(Config config, SettingsStore& settings, NotificationService& notifier,
             std::shared_ptr<Defaults> defaults);
    ~AppModel() override;

    // Wires the samplers' and the presence tracker's callbacks to the model and starts them. Once.
    void start();

    // Republishes the engine's effective state when it changed.
    void publishState();
    void updateSamplingHealth();
    // Empties both ledgers and writes them at once, removing every copy of their history kept in the data
    // folder (LedgerStore::reset). The reset is noted on disk first, so that it finishes whole at the next
    // start if the process ends before. Refused when the note could not be written: nothing changed, in
    // memory or on disk. Blocks until the writes have ended, so that what it came to is known at once.
    StatsReset resetStats();

    // The main tick: one CPU-load sample, in percent, taken at `at`.
    void ingestLoad(double load, Date at);
    void ingestProcesses(const ProcessSample& sample);
    void ingestVitals(const MachineVitals& vitals);

    // Faces.
    std::optional<FaceState> overlayState() const;
    // The mild voice caps every expression.
    PeaFace styled(const PeaFace& face) const;
    PeaFace menuBarFace() const;
    std::vector<PeaFace> menuBarFrames() const;
    // Every face of every heat state's tray loop, still or animated, in the current voice: what the tray
    // shows without a mood, so it can be drawn ahead.
    std::vector<PeaFace> menuBarLoopFaces() const;
    // Tells the status item when the tray face changed.
    void refreshMenuFace();
    void updateDisplayOptions(bool reduceMotion, bool increaseContrast);
    PeaFace popoverFaceWithoutStyle() const;
    // Shows `face` for `seconds`, unless a later one replaces it.
    void showMomentary(FaceState face, double seconds);

    // The popover.
    void popoverWillOpen(bool debugUnlocked);
    void popoverDidClose();
    // The popover content as a window that stays open: it counts as open only while someone can see it.
    // Watched again, it reads afresh what it shows; the line and the quit prompt stay as they were.
    void setPopoverWatched(bool watched);

    // Announcements.
    // Says `text` in a bubble and on the popover's card; without a face the popover's own, styled; without a
    // duration the configured one.
    void announce(const std::string& text, const std::optional<PeaFace>& face,
                  std::optional<double> duration);
    // A heads-up no window of the pea shows: sent as a notification when the switch is on. True when sent;
    // `answered` then hears whether a server took it.
    bool notifyHeadsUp(const std::string& text, std::function<void(bool shown)> answered);
    // A heads-up as if the machine were melting down.
    void showTestHeadsUp();
    // The mascot was clicked.
    void pokePea();

    // Hands the settings to the collaborators: once when made, then whenever a setting changes.
    void applySettings();

    // The one place the popover's line is chosen: while sampling has failed it says so; otherwise a new
    // idle line for the state, never the one on show while another is left.
    void refreshLine();

    // Published state.
    HeatState state() const { return state_; }
    double score() const { return score_; }
    double cpuLoad() const { return cpuLoad_; }
    // Nominal while no sensor gives a level, as the heat engine reads it.
    ThermalLevel thermal() const { return thermal_; }
    // Whether a sensor gave the thermal level; without one no temperature is named. Changes with thermal.
    bool hasThermalSensor() const { return hasThermalSensor_; }
    const std::string& line() const { return line_; }
    std::optional<HeatState> forcedState() const { return forcedState_; }
    // A debug override of the heat state; none follows the engine again.
    void setForcedState(std::optional<HeatState> state);
    // This application's own CPU, as a share of every core.
    double ownShare() const { return ownShare_; }
    const std::optional<std::string>& suppressionNote() const { return suppressionNote_; }
    std::optional<FaceState> momentaryFace() const { return momentaryFace_; }
    bool isDozing() const { return isDozing_; }
    bool isPopoverOpen() const { return isPopoverOpen_; }
    bool samplingFailed() const { return samplingFailed_; }
    bool simulatingSamplerFailure() const { return simulatingSamplerFailure_; }
    void setSimulatingSamplerFailure(bool simulating);
    const std::optional<std::string>& headsUpMessage() const { return headsUpMessage_; }
    const std::string& debugReadout() const { return debugReadout_; }
    bool debugUnlocked() const { return debugUnlocked_; }

    const Config& config() const { return config_; }
    SettingsStore& settings() { return settings_; }
    StatsStore& stats() { return *stats_; }
    const StatsStore& stats() const { return *stats_; }
    VitalsModel& vitals() { return *vitals_; }
    const VitalsModel& vitals() const { return *vitals_; }
    RestModel& rest() { return *rest_; }
    HabitsModel& habits() { return *habits_; }
    ReminderModel& reminders() { return *reminders_; }
    const ReminderModel& reminders() const { return *reminders_; }
    DisplayOptionsModel& displayOptions() { return displayOptions_; }
    const DisplayOptionsModel& displayOptions() const { return displayOptions_; }
    const HabitsModel& habits() const { return *habits_; }
    const RestModel& rest() const { return *rest_; }
    AppDirectory& appDirectory();
    const SweatEngine& engine() const { return engine_; }
    BlameModel& blame() { return blame_; }
    const BlameModel& blame() const { return blame_; }
    const HeadsUpPolicy& headsUp() const { return headsUp_; }
    const PresenceTracker& presence() const { return *presence_; }
    bool logsSamples() const { return logsSamples_; }

    // The status item's; each is called only when set.
    std::function<void(const PeaFace& face)> onMenuFaceChange;
    std::function<void(const std::string& text, const PeaFace& face, double duration)> onHeadsUp;

signals:
    void stateChanged();
    void scoreChanged();
    void cpuLoadChanged();
    void thermalChanged();
    void lineChanged();
    void forcedStateChanged();
    void ownShareChanged();
    void suppressionNoteChanged();
    void momentaryFaceChanged();
    void isDozingChanged();
    void isPopoverOpenChanged();
    void samplingFailedChanged();
    void simulatingSamplerFailureChanged();
    void headsUpMessageChanged();
    void debugReadoutChanged();
    void debugUnlockedChanged();

private:
    void recordTime(Date now);
    void recordApps(const ProcessSample& sample);
    void updateDebugReadout(Date now);
    // After booking into the stats ledger: dirty, pruned on a new day, saved once a minute.
    void statsChanged(Date now);
    bool isPresent();
    // One HALVRICK_LOG line, stamped with `at` (or now) in the user's zone.
    void log(const std::string& line) const;
    void log(const std::string& line, Date at) const;
    static std::optional<std::string> suppressionNoteFor(std::optional<SuppressionReason> reason);

    // Published.
    HeatState state_ = HeatState::chill;
    double score_ = 0;
    double cpuLoad_ = 0;
    ThermalLevel thermal_ = ThermalLevel::nominal;
    bool hasThermalSensor_ = false;
    std::string line_;
    std::optional<HeatState> forcedState_;
    double ownShare_ = 0;
    std::optional<std::string> suppressionNote_;
    std::optional<FaceState> momentaryFace_;
    bool isDozing_ = false;
    bool isPopoverOpen_ = false;
    bool samplingFailed_ = false;
    bool simulatingSamplerFailure_ = false;
    std::optional<std::string> headsUpMessage_;
    std::string debugReadout_;
    bool debugUnlocked_ = false;

    // Collaborators and bookkeeping.
    Config config_;
    SettingsStore& settings_;
    NotificationService& notifier_;
    std::unique_ptr<AppServices> services_;
    std::unique_ptr<StatsStore> stats_;
    std::unique_ptr<VitalsModel> vitals_;
    std::optional<Date> lastLoadSample_;
    int coreCount_;
    std::int64_t headsUpGeneration_ = 0;
    std::int64_t momentaryGeneration_ = 0;
    std::optional<PeaFace> lastMenuFace_;
    SamplerHealth systemHealth_{3, 2};
    SamplerHealth processHealth_{3, 2};
    std::optional<Personality> drawnPersonality_;
    bool logsSamples_;
    SweatEngine engine_;
    BlameModel blame_;
    HeadsUpPolicy headsUp_;
    std::shared_ptr<PresenceTracker> presence_;
    std::unique_ptr<RestModel> rest_;
    std::unique_ptr<HabitsModel> habits_;
    std::unique_ptr<ReminderModel> reminders_;
    DisplayOptionsModel displayOptions_;
    bool started_ = false;
};

} // namespace halvrick
