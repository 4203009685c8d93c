#pragma once

#include "core/Config.h"
#include "core/Date.h"
#include "core/FaceState.h"
#include "core/HeatBreakTrigger.h"
#include "core/HeatState.h"
#include "core/PeaFace.h"
#include "core/RestCoach.h"
#include "core/RestEvent.h"
#include "core/RestPhase.h"
#include "model/Publisher.h"
#include "sampling/NotificationService.h"

#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

class Calendar;
class PresenceTracker;
class SettingsStore;
class StatsLedger;

// The guided breathing exercise while it runs, and for a moment after it ends.
struct CoolDownState {
    Date startedAt;
    // Seconds since the start, the full length once finished.
    double elapsed = 0;
    bool isFinished = false;

    friend bool operator==(const CoolDownState&, const CoolDownState&) = default;
};

// The break coach as the person meets it: the rest phase and what is left of a break, the one-minute
// cool-down, the heat break, the prompt's notification and the person's answers to the prompt. Made and
// ticked by the app model, which it asks to speak, to show a face and to book into the stats ledger.
// Main thread only; views read the getters, redraw on the signals and answer through the answer methods.
class RestModel : public QObject, public Publisher<RestModel> {
    Q_OBJECT

public:
    struct Services {
        // Wall time, for the coach and the cool-down's start.
        std::function<Date()> now;
        // The cool-down's length and the coach's ticks.
        std::function<std::chrono::steady_clock::time_point()> monotonic;
        // Uniform in 0..n-1.
        std::function<std::size_t(std::size_t n)> random;
        // Runs `task` once, `seconds` from now on a monotonic clock, on the main thread.
        std::function<void(double seconds, std::function<void()> task)> after;
        std::function<void()> playSound;
        // Whether notifications may be posted and removed.
        bool canNotify = false;
        // A rest interval in seconds from the environment that overrides the user's.
        std::optional<double> debugRestInterval;
    };

    // What the model asks of the hub.
    struct Hub {
        // Says `text` in a bubble and on the popover's card.
        std::function<void(const std::string& text, const std::optional<PeaFace>& face,
                           std::optional<double> seconds)>
            announce;
        std::function<void(FaceState face, double seconds)> showMomentary;
        // The rest phase or the cool-down changed what the tray may show.
        std::function<void()> faceChanged;
        // Books into the stats ledger and marks it changed.
        std::function<void(const std::function<void(StatsLedger&, Date, const Calendar&)>& record)> book;
        // The heat state on show.
        std::function<HeatState()> heat;
        std::function<void(const std::string& line)> log;
    };

    // `settings`, `notifier` and `presence` must outlive the model.
    RestModel(const Config& config, SettingsStore& settings, NotificationService& notifier,
              std::shared_ptr<PresenceTracker> presence, Services services, Hub hub);
    ~RestModel() override;

    // One tick of the heat break: offers a break once the machine ran hot long enough, unless the prompt
    // is `suppressed` or a break is under way.
    void checkHeatBreak(HeatState effective, bool suppressed, Date at);
    // One tick of the coach while the rest coach is on; with it off, ends whatever runs.
    void tick();
    // The user went away: a running cool-down ends and the coach hears of it.
    void presenceLost();
    // Takes the settings' rest interval, or the debug one.
    void applySettings();

    // The single place where rest-coach events are booked, shown and spoken.
    void handleRestEvents(const std::vector<RestEvent>& events, bool announceDismissal);

    // The person's answers.
    void acceptRest();
    void snooze();
    void notNow();
    // Ends a break under way, without a word; false outside a break, which it leaves alone.
    bool endBreak();
    // Asks for a break now, as the debug menu does.
    void promptNow();
    // Starts the exercise, which answers an open prompt; not during a break or a running exercise.
    void startCoolDown();
    // Ends a running cool-down without booking a break.
    void stopCoolDown();
    // The finished exercise is in the person's hands (its "Done" has the keyboard focus in the active
    // window): held, it stays past its moment; released, it goes if that moment is over.
    void holdFinishedCoolDown(bool held);

    // The surface that showed the rest prompt went away and no bubble takes it: its notification (with
    // the switch on) comes up again if it was closed, as it is now the one place the prompt reaches the
    // user. One still on the screen, or on its way to it, is left as it is.
    void repostRestPrompt();
    // The person left the window that said the prompt as it came (closed it, went to another program): the
    // notification held back then goes out now, still unanswered, once. Nothing goes out for a prompt that
    // was posted as it came, nor one whose notification the switch kept back then or keeps back now.
    void sendHeldRestPrompt();

    RestPhase restPhase() const { return restPhase_; }
    // What became of the notification of the rest prompt on show: one the server took said it to the person.
    NotificationAnswer promptNotification() const { return promptNotification_; }
    std::optional<double> restRemaining() const { return restRemaining_; }
    const std::optional<CoolDownState>& coolDown() const { return coolDown_; }
    // The worked stretch before a break is asked for, in seconds.
    double restInterval() const { return coach_->config().restInterval; }
    RestCoach& coach() { return *coach_; }
    const RestCoach& coach() const { return *coach_; }
    const HeatBreakTrigger& heatBreak() const { return heatBreak_; }
    std::optional<double> debugRestInterval() const { return debugRestInterval_; }
    // A rest interval in seconds that overrides the user's (the debug menu's); none follows the settings
    // again. Takes effect at the next applySettings().
    void setDebugRestInterval(std::optional<double> seconds) { debugRestInterval_ = seconds; }

    // The status item's; called only when set.
    std::function<void(RestPhase phase)> onRestPhaseChange;
    // The status item's: whether a prompt arriving now lands in the window the person is at, which says it
    // as it comes; its notification then waits for the person to leave that window (sendHeldRestPrompt),
    // as one more while they are there would say it twice. Asked only when set.
    std::function<bool()> promptInActiveWindow;

signals:
    void restPhaseChanged();
    void restRemainingChanged();
    void coolDownChanged();
    // What became of the rest prompt's notification changed: the server answered, or it left with it.
    void promptNotificationAnswered();
    // The prompt's notification left with its server and no other server took it again: the prompt is
    // due anew on the app's own surfaces. Comes before the refusal is told.
    void promptDueAgain();

private:
    // The rest prompt's notification, when the switch is on.
    void sendRestPrompt();
    void promptLost();
    void answerPrompt(bool taken, bool afterLoss);
    void tickCoolDown(std::uint64_t task);
    void finishCoolDown();
    // Clears the finished exercise once its moment is over and nothing holds it.
    void endFinishedCoolDown();
    // The user's rest interval in minutes, as the settings read it, in seconds.
    static double restIntervalSeconds(std::int64_t minutes);

    SettingsStore& settings_;
    NotificationService& notifier_;
    Services services_;
    Hub hub_;
    std::shared_ptr<PresenceTracker> presence_;
    RestPhase restPhase_ = RestPhase::idle;
    NotificationAnswer promptNotification_ = NotificationAnswer::notSent;
    // Counts the prompts' posts, so that an answer for one gone or replaced changes nothing.
    std::uint64_t promptPosts_ = 0;
    // The latest post's answer has not come yet.
    bool promptPostAwaited_ = false;
    // The prompt on show was said by the window the person is at, and its notification waits for them to
    // leave it.
    bool promptHeld_ = false;
    std::optional<double> restRemaining_;
    std::optional<CoolDownState> coolDown_;
    // The running cool-down's ticking task, and when it started on the monotonic clock.
    std::optional<std::uint64_t> coolDownTask_;
    std::uint64_t coolDownTasks_ = 0;
    std::chrono::steady_clock::time_point coolDownStart_;
    // The finished exercise's moment is over, and whether it is held past it.
    bool coolDownLingered_ = false;
    bool finishedCoolDownHeld_ = false;
    HeatBreakTrigger heatBreak_;
    std::optional<double> debugRestInterval_;
    std::unique_ptr<RestCoach> coach_;
};

} // namespace halvrick
