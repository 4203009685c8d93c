/*
 * Turns each sample from the samplers into the pea's live state, books it into the stats ledger
 * and publishes it through the Publisher signals. The constructor builds the stores and the rest,
 * habits and reminder collaborators, and hands them hubs of lambdas that call back into this
 * object. start() must come after construction: it wires the sampler callbacks and starts the
 * samplers. ingestLoad is the main tick and drives the engine, the bookkeeping, the rest coach,
 * heads-ups, reminders and habits in a fixed order. Faces come from a priority chain in
 * overlayState, and timed faces and messages are cleared by generation counters.
 */
#include "model/AppModel.h"

#include "core/HeadsUp.h"
#include "core/PeaAnimation.h"
#include "core/SweatAccounting.h"
#include "model/AppServices.h"
#include "model/Copy.h"
#include "model/LedgerFile.h"
#include "model/ModelLog.h"
#include "sampling/NotificationService.h"
#include "storage/SafeFile.h"

#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

namespace halvrick {

namespace {

// Ticks further apart than this span a sleep, a stall or a clock jump and book nothing.
constexpr double maximumTickGap = 10;

// Rounds to the nearest whole number with no decimals, so 2.6 gives "3". The debug readout passes
// values it has already ceiled, so that they print as integers.
std::string wholeSeconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The phases in which time counts as active work. Idle, resting and breakTaken book no active
// time.
bool isWorking(RestPhase phase) {
    return phase == RestPhase::active || phase == RestPhase::prompting || phase == RestPhase::snoozed;
}

// One heads-up notification at a time: a new one replaces the last.
constexpr const char* headsUpNotificationId = "heads-up";

} // namespace

// Delegates to the main constructor with the services of the real system, built around the given
// defaults.
AppModel::AppModel(Config config, SettingsStore& settings, NotificationService& notifier,
                   std::shared_ptr<Defaults> defaults)
    : AppModel(std::move(config), settings, notifier, AppServices::system(std::move(defaults))) {}

// The initializers run in the header's declaration order, not in the order written here. services_
// is declared before coreCount_, logsSamples_, blame_ and the rest, so it is ready when they read
// it. coreCount_ is clamped to at least 1, so the own-share division in ingestProcesses never
// divides by zero cores.
AppModel::AppModel(Config config, SettingsStore& settings, NotificationService& notifier,
                   AppServices services)
    : config_(std::move(config)), settings_(settings), notifier_(notifier),
      services_(std::make_unique<AppServices>(std::move(services))),
      coreCount_(std::max(1, services_->coreCount)),
      logsSamples_(AppModelEnvironment::logsSamples(services_->environment)), engine_(config_),
      blame_(config_, coreCount_, *services_, settings_), headsUp_(config_) {
    // The quit a user asked for and got shows on the pea.
    connect(&blame_, &BlameModel::quitAsked, this, [this] { showMomentary(FaceState::grateful, 3); });
    // What a write cut short by the end of the last run left beside the stores and the defaults.
    if (services_->dataFolder) {
        // Only runs when there is a data folder: without one the stores have nothing on disk to
        // sweep.
        SafeFile::sweepTemporaries(*services_->dataFolder);
    }
    // The sweep covers the folder that holds the defaults file, not the file itself.
    if (const std::optional<QString>& defaults = services_->defaults->path()) {
        SafeFile::sweepTemporaries(QFileInfo(*defaults).path());
    }
    // Both stores share one set of clocks, so their days and stamps agree.
    const LedgerFile::Clocks clocks{services_->now, services_->calendar, services_->monotonic};
    stats_ = std::make_unique<StatsStore>(config_.statsRetentionDays, clocks, services_->dataFolder,
                                          services_->ledgerWriter);
    // The sample log writer is handed over only when logging is on. Otherwise the store gets an
    // empty Writer.
    vitals_ = std::make_unique<VitalsModel>(
        config_.statsRetentionDays,
        VitalsModel::Services{.clocks = clocks,
                              .random = services_->random,
                              .folderWorker = services_->folderWorker.get(),
                              .measureFolders = services_->measureFolders,
                              .dataFolder = services_->dataFolder,
                              .ledgerWriter = services_->ledgerWriter,
                              .writeLog = logsSamples_ ? services_->writeLog : SampleLog::Writer()});
    // The same report is made for both ledgers. For example, if stats.json held 2 mended figures
    // and has an original path, the log line ends "the file as read is kept as" followed by that
    // path.
    for (const auto& [file, mended, original] :
         {std::tuple("stats.json", stats_->mendedFigures(), stats_->originalPath()),
          std::tuple("vitals.json", vitals_->store().mendedFigures(), vitals_->store().originalPath())}) {
        if (mended > 0) {
            log(std::string("LEDGER: ") + file + " holds " + std::to_string(mended) +
                " figures out of range; each counts as the nearest one in range; the file as read is kept " +
                (original ? "as " + original->toStdString() : std::string("once it can be written")));
        }
    }

    // The first line is drawn from the chill lines, since state_ starts at chill. An empty list
    // leaves the line empty rather than indexing into nothing.
    const std::vector<std::string> lines = Copy::heatLines(HeatState::chill, settings_.personality());
    line_ = lines.empty() ? std::string() : lines[services_->random(lines.size())];
    // Recording the personality here means the applySettings call at the end of the constructor
    // does not redraw the line a second time.
    drawnPersonality_ = settings_.personality();

    // The tracker is shared with RestModel, and start() later sets its callbacks.
    presence_ = services_->presence;
    // The hub lambdas capture a raw this. rest_ is owned by this object and destroyed with it, so
    // the lambdas cannot outlive it.
    rest_ = std::make_unique<RestModel>(
        config_, settings_, notifier_, presence_,
        RestModel::Services{.now = services_->now,
                            .monotonic = services_->monotonic,
                            .random = services_->random,
                            .after = services_->after,
                            .playSound = services_->playSound,
                            .canNotify = services_->identity.hasIdentifier(),
                            .debugRestInterval =
                                AppModelEnvironment::debugRestInterval(services_->environment)},
        RestModel::Hub{
            .announce = [this](const std::string& text, const std::optional<PeaFace>& face,
                               std::optional<double> seconds) { announce(text, face, seconds); },
            .showMomentary = [this](FaceState face, double seconds) { showMomentary(face, seconds); },
            .faceChanged = [this] { refreshMenuFace(); },
            .book =
                [this](const std::function<void(StatsLedger&, Date, const Calendar&)>& record) {
                    // The time is read once, so the booking and the prune-and-save check in
                    // statsChanged use the same instant.
                    const Date now = services_->now();
                    record(stats_->ledger(), now, services_->calendar());
                    statsChanged(now);
                },
            .heat = [this] { return state_; },
            .log = [this](const std::string& line) { log(line); }});

    // HabitsModel books into the same StatsStore that rest and ingest write to.
    habits_ = std::make_unique<HabitsModel>(
        settings_, notifier_, *services_->defaults, *stats_,
        HabitsModel::Services{.now = services_->now,
                              .calendar = services_->calendar,
                              .canNotify = services_->identity.hasIdentifier()},
        HabitsModel::Hub{.announce = [this](const std::string& text, const std::optional<PeaFace>& face,
                                            std::optional<double> seconds) { announce(text, face, seconds); },
                         .heat = [this] { return state_; },
                         .mayInterrupt =
                             [this] {
                                 // Interrupting is allowed only when there is no cool-down, the
                                 // phase is neither resting nor prompting, the user is present and
                                 // the presence tracker reports no suppression reason.
                                 const RestPhase phase = rest_->restPhase();
                                 return !rest_->coolDown() && phase != RestPhase::resting &&
                                        phase != RestPhase::prompting && isPresent() &&
                                        !presence_->suppression();
                             }});

    // The calendar is read once here and passed as a value. HabitsModel, by contrast, gets the
    // function.
    reminders_ = std::make_unique<ReminderModel>(
        settings_, notifier_,
        ReminderModel::Services{.now = services_->now,
                                .calendar = services_->calendar(),
                                .canNotify = services_->identity.hasIdentifier(),
                                .log = [this](const std::string& line) { log(line); }});

    // The connection comes before the first applySettings call, so every later change also reaches
    // the collaborators.
    connect(&settings_, &SettingsStore::changed, this, &AppModel::applySettings);
    applySettings();
}

AppModel::~AppModel() = default;

// RestModel is updated first. The heads-up policy's config is replaced only when its enabled flag
// actually differs. A change of personality redraws both the line and the menu face.
void AppModel::applySettings() {
    rest_->applySettings();
    presence_->quietHours = settings_.quietHours();
    if (headsUp_.config().headsUpEnabled != settings_.headsUpEnabled()) {
        Config changed = headsUp_.config();
        changed.headsUpEnabled = settings_.headsUpEnabled();
        headsUp_.setConfig(changed);
    }
    if (drawnPersonality_ != settings_.personality()) {
        drawnPersonality_ = settings_.personality();
        refreshLine();
        refreshMenuFace();
    }
}

// A second call returns at once, so callbacks are not rewired and the samplers are not started
// twice.
void AppModel::start() {
    if (started_) {
        return;
    }
    started_ = true;
    // Callbacks hold the model weakly: whatever arrives after it is gone is dropped.
    const QPointer<AppModel> self(this);
    SystemSampler& system = *services_->systemSampler;
    // Each callback checks the weak pointer first, so a sample that arrives after the model has
    // been destroyed is ignored.
    system.onSample = [self](double load, Date at) {
        if (self) {
            self->ingestLoad(load, at);
        }
    };
    system.onThermalChange = [self](std::optional<ThermalLevel> level) {
        if (self) {
            // A missing level counts as nominal both for the engine and for the published
            // thermal_. The sensor flag is set before publish, so listeners to thermalChanged read
            // both values fresh.
            self->engine_.setThermal(level.value_or(ThermalLevel::nominal));
            // One signal for the pair.
            self->hasThermalSensor_ = level.has_value();
            self->publish(self->thermal_, level.value_or(ThermalLevel::nominal), &AppModel::thermalChanged);
        }
    };
    system.onHealth = [self](bool ok) {
        if (self) {
            // The health is recorded first, then both samplers' health is re-judged.
            self->systemHealth_.record(ok);
            self->updateSamplingHealth();
        }
    };
    ProcessSampler& processes = *services_->processSampler;
    processes.onSample = [self](const ProcessSampler::Sample& sample) {
        if (self) {
            self->ingestProcesses(sample);
        }
    };
    processes.onHealth = [self](bool ok) {
        if (self) {
            self->processHealth_.record(ok);
            self->updateSamplingHealth();
        }
    };
    // result.ownCostSeconds is not billed: unlike a child program, the listing's CPU time is spent by
    // this process and so already counted in the process sampler's ownCPUSeconds.
    services_->breakdownSampler->onResult = [self](const SystemBreakdownSampler::Result& result) {
        if (self) {
            // The breakdown sampler is not started here. It runs only while the popover is open or
            // watched.
            self->blame_.ingestListing(result.rows, result.time);
        }
    };
    // Its health is not wired: vitals that cannot be read leave the pea's face alone.
    services_->machineSampler->onSample = [self](const MachineVitals& vitals) {
        if (self) {
            self->ingestVitals(vitals);
        }
    };
    // Losing presence is passed to the rest coach. Regaining it only shows a two-second waking
    // face.
    presence_->onPresenceLost = [self] {
        if (self) {
            self->rest_->presenceLost();
        }
    };
    presence_->onPresenceRestored = [self] {
        if (self) {
            self->showMomentary(FaceState::wakingUp, 2);
        }
    };

    // All callbacks are in place before any sampler starts, so the first sample already reaches
    // the model.
    presence_->start();
    system.start(config_.systemSampleInterval);
    processes.start(config_.processSampleInterval);
    services_->machineSampler->start(config_.machineSampleInterval);
}

AppDirectory& AppModel::appDirectory() {
    return *services_->appDirectory;
}

// Works from the displayed state, which includes any forced state. The cooling face and sound play
// only on a drop from sweating or meltdown while no momentary face is showing. For example,
// meltdown to warm shows coolingDown for 1.2 s, while warm to chill shows nothing extra. The
// comparison relies on the HeatState enum's order.
void AppModel::publishState() {
    const HeatState effective = engine_.displayedState();
    if (effective == state_) {
        return;
    }
    const bool wasHot = state_ == HeatState::sweating || state_ == HeatState::meltdown;
    if (effective < state_ && wasHot && !momentaryFace_) {
        showMomentary(FaceState::coolingDown, 1.2);
        if (settings_.soundsEnabled()) {
            services_->playSound();
        }
    }
    publish(state_, effective, &AppModel::stateChanged);
    refreshLine();
    blame_.refresh(state_);
    refreshMenuFace();
}

// The forced state is published first, then the engine is told, then the effective state is
// republished. Clearing the forced state with nullopt lets the engine's own state show again.
void AppModel::setForcedState(std::optional<HeatState> state) {
    publish(forcedState_, state, &AppModel::forcedStateChanged);
    engine_.setForcedState(state);
    publishState();
}

// A simulated failure counts as a failure too. Nothing happens unless the combined result changes.
void AppModel::updateSamplingHealth() {
    const bool failed =
        simulatingSamplerFailure_ || systemHealth_.isDegraded() || processHealth_.isDegraded();
    if (failed == samplingFailed_) {
        return;
    }
    // Only a real failure is a warning. A simulated failure, and a return to working, are logged
    // at debug level.
    if (failed && !simulatingSamplerFailure_) {
        qCWarning(modelLog) << "Sampling has failed: the CPU load"
                            << (systemHealth_.isDegraded() ? "cannot" : "can") << "be read, the processes"
                            << (processHealth_.isDegraded() ? "cannot" : "can");
    } else {
        qCDebug(modelLog) << (failed ? "Sampling failure simulated" : "Sampling works again");
    }
    publish(samplingFailed_, failed, &AppModel::samplingFailedChanged);
    refreshLine();
    refreshMenuFace();
}

void AppModel::setSimulatingSamplerFailure(bool simulating) {
    publish(simulatingSamplerFailure_, simulating, &AppModel::simulatingSamplerFailureChanged);
    updateSamplingHealth();
}

// With no files, as when there is no data folder, no note is written: the stores are reset in
// memory only and the result is done. Otherwise pending writes end first, and if the note cannot
// be written the result is refused and neither store is touched.
StatsReset AppModel::resetStats() {
    std::optional<LedgerFile::ResetNote> note;
    QStringList files;
    for (const std::optional<QString>& file : {stats_->fileURL(), vitals_->store().fileURL()}) {
        if (file) {
            files.append(*file);
        }
    }
    if (!files.isEmpty()) {
        // A save still under way would end after the note, and its old days would count as newer.
        stats_->finishWrites();
        vitals_->store().finishWrites();
        note = LedgerFile::noteReset(files);
        if (!note) {
            return StatsReset::refused;
        }
    }
    // Both stores receive the same note, which may be empty.
    stats_->reset(note);
    vitals_->store().reset(note);
    if (!note) {
        return StatsReset::done;
    }
    // Its own writes are waited for too, so that Settings says at once what came of them: a store stays
    // dirty while a step of its reset failed, which the note keeps for a later save or start.
    stats_->finishWrites();
    vitals_->store().finishWrites();
    // A store without a file never counts as unfinished, even when it is dirty.
    const bool unfinished = (stats_->fileURL() && stats_->isDirty()) ||
                            (vitals_->store().fileURL() && vitals_->store().isDirty());
    return unfinished ? StatsReset::unfinished : StatsReset::done;
}

// Called after every booking. saveIfDue decides whether a write happens now.
void AppModel::statsChanged(Date now) {
    stats_->setDirty(true);
    stats_->pruneIfNewDay(now);
    stats_->saveIfDue();
}

// Both overloads do nothing unless logging is on, so the clock is not read for nothing.
void AppModel::log(const std::string& line) const {
    if (logsSamples_) {
        log(line, services_->now());
    }
}

void AppModel::log(const std::string& line, Date at) const {
    if (logsSamples_) {
        services_->writeLog(SampleLog::stamped(line, at, services_->calendar()));
    }
}

// Each step reads what the steps before it published. The engine is fed before recordTime reads
// its state, and rest checks, heads-ups, reminders and habits all see the same displayed state and
// the same suppression flag.
void AppModel::ingestLoad(double load, Date at) {
    // The idle time is read further down: the X server answers meanwhile instead of being waited for.
    presence_->askAhead();
    publish(cpuLoad_, load, &AppModel::cpuLoadChanged);
    engine_.ingest(load, at);
    publish(score_, engine_.score(), &AppModel::scoreChanged);
    publishState();

    recordTime(at);

    const std::optional<SuppressionReason> reason = presence_->suppression();
    // Time counts as suppressed during a rest, during a cool-down, or when the presence tracker
    // gives a reason.
    const bool suppressed = rest_->restPhase() == RestPhase::resting || reason || rest_->coolDown();
    const HeatState effective = engine_.displayedState();

    rest_->checkHeatBreak(effective, suppressed, at);

    if (isPopoverOpen_) {
        // The note is refreshed on each tick only while the popover is open. Opening the popover
        // sets it afresh.
        if (std::optional<std::string> note = suppressionNoteFor(reason); note != suppressionNote_) {
            publish(suppressionNote_, std::move(note), &AppModel::suppressionNoteChanged);
        }
    }

    const std::optional<AppShare>& blamed = blame_.culprit();
    const std::optional<AppKey> culprit = blamed ? std::optional(blamed->app) : std::nullopt;
    // The figure is the smoothed load the score is made of: this tick's load alone may already have
    // fallen while the heat it is named for is still real.
    const std::optional<double> heatScore =
        engine_.forcedState() ? std::nullopt : std::optional(engine_.score());
    const double heatLoad = engine_.smoothedLoad().value_or(load);
    // A heads-up is announced only when the policy returns one, with the popover's own face and
    // the configured duration.
    if (const auto h = headsUp_.evaluate(effective, heatScore, culprit, heatLoad, thermal_, suppressed, at)) {
        announce(Copy::headsUp(*h, settings_.personality()), std::nullopt, std::nullopt);
    }

    rest_->tick();

    const bool present = isPresent();
    // Dozing means the user is absent and the rest coach is idle. The menu face redraws only when
    // this flips.
    if (const bool dozing = !present && rest_->restPhase() == RestPhase::idle; dozing != isDozing_) {
        publish(isDozing_, dozing, &AppModel::isDozingChanged);
        refreshMenuFace();
    }

    reminders_->queueDue(at, present, suppressed);
    habits_->check(at);

    updateDebugReadout(at);
}

// Present means the tracker does not report away and the last input is younger than
// idleResetThreshold. With a threshold of 300, 299 s of idleness still counts as present.
bool AppModel::isPresent() {
    return !presence_->isAway() && presence_->secondsSinceLastInput() < config_.idleResetThreshold;
}

// The first tick only sets the stamp. Every later tick moves the stamp even when it books nothing.
void AppModel::recordTime(Date now) {
    if (!lastLoadSample_) {
        lastLoadSample_ = now;
        return;
    }
    const double dt = now - *lastLoadSample_;
    lastLoadSample_ = now;
    // The negated test also rejects a NaN gap. For example, ticks at 100 and 102 while sweating
    // book 2 s of heat, while ticks at 100 and 115 book nothing.
    if (!(dt > 0 && dt < maximumTickGap)) {
        return;
    }
    // Booked by the engine's own state: a state forced from the debug menu is not history.
    const HeatState heat = engine_.state();
    // Hot means sweating or above in the enum's order.
    const bool hot = heat >= HeatState::sweating;
    const bool active = isWorking(rest_->restPhase());
    if (!hot && !active) {
        return;
    }
    // The calendar is read once, so both bookings for this tick fall on the same day.
    const Calendar calendar = services_->calendar();
    if (hot) {
        stats_->ledger().addHeat(dt, heat, now, calendar);
    }
    if (active) {
        stats_->ledger().addActive(dt, now, calendar);
    }
    statsChanged(now);
}

// Builds the raw load, the score and the engine state, then any pending change, the top app and
// the rest progress.
void AppModel::updateDebugReadout(Date now) {
    std::string line = "raw " + Copy::rounded(cpuLoad_) + "% · score " + Copy::rounded(score_) + " · " +
                       std::string(title(engine_.state()));
    if (const auto pending = engine_.pendingState(); pending && engine_.pendingSince()) {
        // The hold depends on the direction: true when the pending state is above the current one.
        // For example, a hold of 8 with the change pending for 5.5 s gives ceil(2.5) = 3, shown as
        // "in 3 s".
        const double hold = engine_.hold(*pending > engine_.state());
        const double remaining = std::ceil(std::max(0.0, hold - (now - *engine_.pendingSince())));
        line += " → " + std::string(title(*pending)) + " in " + wholeSeconds(remaining) + " s";
    }
    if (const std::vector<AppShare>& top = blame_.topApps(); !top.empty()) {
        line += " · top " + top.front().app.displayName + " " + Copy::percent(top.front().share);
    }
    const RestCoach& coach = rest_->coach();
    // Saturated: HALVRICK_REST_MINUTES may hold more minutes than an integer does.
    line += std::string(" · rest ") + std::string(toString(rest_->restPhase())) + " " +
            Copy::rounded(std::floor(coach.activeElapsed() / 60)) + "/" +
            Copy::rounded(std::floor(coach.config().restInterval / 60)) + " min";
    // The same line goes to the log and into the published readout.
    log(line, now);
    publish(debugReadout_, std::move(line), &AppModel::debugReadoutChanged);
}

// A sampling failure takes precedence over any heat line.
void AppModel::refreshLine() {
    if (samplingFailed_) {
        publish(line_, std::string(Copy::samplingFailed), &AppModel::lineChanged);
        return;
    }
    // The current line is passed in so that a different one can be drawn.
    publish(line_, Copy::heatLine(state_, settings_.personality(), line_, services_->random),
            &AppModel::lineChanged);
}

std::optional<std::string> AppModel::suppressionNoteFor(std::optional<SuppressionReason> reason) {
    return reason ? std::optional(Copy::suppressionNote(*reason)) : std::nullopt;
}

// The share is of every core. For example, 0.2 s of own CPU over a 2 s interval on 4 cores gives
// 0.025.
void AppModel::ingestProcesses(const ProcessSample& sample) {
    recordApps(sample);
    // The process listings run on our own worker thread, so their cost is already part of
    // ownCPUSeconds; the sampler never delivers an interval of 0.
    publish(ownShare_, sample.ownCPUSeconds / (sample.interval * coreCount_), &AppModel::ownShareChanged);
    // Blame is judged by the displayed state_, while recordApps credits sweat by the engine's own
    // state.
    blame_.ingest(sample, state_);
}

// Ignored ids are dropped before anything is booked. If none remain, nothing is marked dirty.
void AppModel::recordApps(const ProcessSample& sample) {
    const std::set<std::string>& ignored = blame_.ignoredIds();
    std::map<AppKey, double> cpu;
    for (const auto& entry : sample.cpuSeconds) {
        if (!ignored.contains(entry.first.id)) {
            cpu.insert(cpu.end(), entry);
        }
    }
    if (cpu.empty()) {
        return;
    }
    const std::map<AppKey, double> sweat =
        SweatAccounting::credit(cpu, sample.interval, engine_.state(), ignored);
    const Calendar calendar = services_->calendar();
    StatsLedger& ledger = stats_->ledger();
    // CPU time is booked for every app that is not ignored. Sweat is booked only for the apps the
    // credit map returns.
    for (const auto& [app, seconds] : cpu) {
        ledger.addCPU(seconds, app, sample.time, calendar);
    }
    for (const auto& [app, seconds] : sweat) {
        ledger.addSweat(seconds, app, sample.time, calendar);
    }
    statsChanged(sample.time);
}

// Memory pressure also reaches blame, which uses it in isMemoryFull for the stuffed face.
void AppModel::ingestVitals(const MachineVitals& vitals) {
    vitals_->ingest(vitals, blame_.memoryApps());
    blame_.setPressure(vitals.pressure);
}

// Starts the breakdown sampler for as long as the popover stays open. The suppression note is set
// at once, because ingestLoad refreshes it only while the popover is open.
void AppModel::popoverWillOpen(bool debugUnlocked) {
    const Date now = services_->now();
    publish(isPopoverOpen_, true, &AppModel::isPopoverOpenChanged);
    publish(debugUnlocked_, debugUnlocked, &AppModel::debugUnlockedChanged);
    habits_->refreshWrappedOffer(now);
    refreshLine();
    blame_.clearQuit();
    // Listings restart and system parts are cleared before the breakdown sampler starts, so the
    // first results fill a clean list.
    blame_.restartListings();
    blame_.clearSystemParts();
    services_->breakdownSampler->start(config_.processSampleInterval);
    publish(suppressionNote_, suppressionNoteFor(presence_->suppression()),
            &AppModel::suppressionNoteChanged);
    habits_->evaluateChallenges(now, true);
    habits_->restoreEvening(now);
    vitals_->refreshFolders(now);
    vitals_->measureFoldersIfNeeded(now, false, true);
    habits_->refreshEvening(now);
}

// Stops the breakdown sampler that the open started. debugUnlocked_ and the suppression note are
// left as they were.
void AppModel::popoverDidClose() {
    publish(isPopoverOpen_, false, &AppModel::isPopoverOpenChanged);
    services_->breakdownSampler->stop();
    blame_.clearSystemParts();
}

// Does nothing when the state does not change. Unlike popoverWillOpen it leaves the habits, the
// vitals folders and the debug flag alone.
void AppModel::setPopoverWatched(bool watched) {
    if (watched == isPopoverOpen_) {
        return;
    }
    if (!watched) {
        popoverDidClose();
        return;
    }
    publish(isPopoverOpen_, true, &AppModel::isPopoverOpenChanged);
    habits_->refreshWrappedOffer(services_->now());
    blame_.restartListings();
    services_->breakdownSampler->start(config_.processSampleInterval);
    publish(suppressionNote_, suppressionNoteFor(presence_->suppression()),
            &AppModel::suppressionNoteChanged);
    // What it shows is read now, not at the next sweep.
    blame_.refresh(state_);
}

// Priority order: cool-down, then a momentary face, then the rest phase, then a sampling failure,
// then dozing. Nullopt means the plain heat face.
std::optional<FaceState> AppModel::overlayState() const {
    if (const std::optional<CoolDownState>& coolDown = rest_->coolDown()) {
        return coolDown->isFinished ? FaceState::wakeUpHappy : FaceState::coolingDown;
    }
    if (momentaryFace_) {
        return momentaryFace_;
    }
    switch (rest_->restPhase()) {
    case RestPhase::prompting:
        return FaceState::tired;
    case RestPhase::resting:
    case RestPhase::breakTaken:
        return FaceState::napping;
    case RestPhase::idle:
    case RestPhase::active:
    case RestPhase::snoozed:
        break;
    }
    if (samplingFailed_) {
        return FaceState::confused;
    }
    if (isDozing_) {
        return FaceState::dozing;
    }
    return std::nullopt;
}

PeaFace AppModel::styled(const PeaFace& face) const {
    return settings_.personality() == Personality::mild ? face.cappedForMild() : face;
}

// Some overlays keep the heat face in the tray even while they show in the popover.
PeaFace AppModel::menuBarFace() const {
    const std::optional<FaceState> overlay = overlayState();
    if (!overlay || keepsHeatFaceInMenuBar(*overlay)) {
        return styled(PeaFace::heat(state_));
    }
    return styled(face(*overlay, state_));
}

// The face is animated only when the tray shows the plain heat face and reduced motion is off. Any
// overlay or mood gives a single still frame.
std::vector<PeaFace> AppModel::menuBarFrames() const {
    const PeaFace current = menuBarFace();
    if (displayOptions_.reduceMotion() || current != styled(PeaFace::heat(state_))) {
        return {current};
    }
    std::vector<PeaFace> frames = PeaAnimation::menuBarFrames(state_);
    for (PeaFace& frame : frames) {
        frame = styled(frame);
    }
    return frames;
}

// For each heat state, the still face comes first and its animation frames follow, all styled.
std::vector<PeaFace> AppModel::menuBarLoopFaces() const {
    std::vector<PeaFace> faces;
    for (const HeatState state : allHeatStates) {
        faces.push_back(styled(PeaFace::heat(state)));
        for (const PeaFace& frame : PeaAnimation::menuBarFrames(state)) {
            faces.push_back(styled(frame));
        }
    }
    return faces;
}

// The status item is told only about a face that differs from the last one sent.
void AppModel::refreshMenuFace() {
    const PeaFace current = menuBarFace();
    if (lastMenuFace_ && *lastMenuFace_ == current) {
        return;
    }
    lastMenuFace_ = current;
    if (onMenuFaceChange) {
        onMenuFaceChange(current);
    }
}

// Returns at once when set reports that nothing changed.
void AppModel::updateDisplayOptions(bool reduceMotion, bool increaseContrast) {
    if (!displayOptions_.set(reduceMotion, increaseContrast)) {
        return;
    }
    // The frames depend on the options even when the face does not: the status item must redraw.
    lastMenuFace_.reset();
    refreshMenuFace();
}

// Priority order: overlay, quit prompt, suppression, full memory, culprit, then all-clear.
// All-clear applies only when chill or warm with top apps listed, and keeps the heat face's sweat
// drops.
PeaFace AppModel::popoverFaceWithoutStyle() const {
    if (const std::optional<FaceState> overlay = overlayState()) {
        return face(*overlay, state_);
    }
    if (blame_.confirmingQuit()) {
        return face(FaceState::askingToQuit, state_);
    }
    if (suppressionNote_) {
        return face(FaceState::shh, state_);
    }
    if (blame_.isMemoryFull()) {
        return PeaFace::stuffed();
    }
    if (blame_.culprit()) {
        return face(FaceState::blaming, state_);
    }
    if ((state_ == HeatState::chill || state_ == HeatState::warm) && !blame_.topApps().empty()) {
        PeaFace clear = face(FaceState::allClear, state_);
        clear.sweatDrops = PeaFace::heat(state_).sweatDrops;
        return clear;
    }
    return PeaFace::heat(state_);
}

// Each call bumps the generation, so only the newest timer clears the face. For example, show A
// for 3 s, then B at 1 s: A's timer fires at 3 s, sees a newer generation and leaves B showing.
void AppModel::showMomentary(FaceState face, double seconds) {
    const std::int64_t generation = ++momentaryGeneration_;
    publish(momentaryFace_, face, &AppModel::momentaryFaceChanged);
    refreshMenuFace();
    services_->after(seconds, [self = QPointer<AppModel>(this), generation] {
        if (self && self->momentaryGeneration_ == generation) {
            self->publish(self->momentaryFace_, std::nullopt, &AppModel::momentaryFaceChanged);
            self->refreshMenuFace();
        }
    });
}

// The card is cleared after three times the bubble's duration, so a 4 s bubble leaves the card up
// for 12 s, unless a newer announcement bumps the generation first.
void AppModel::announce(const std::string& text, const std::optional<PeaFace>& face,
                        std::optional<double> duration) {
    const std::int64_t generation = ++headsUpGeneration_;
    const double shown = duration.value_or(config_.headsUpDisplayDuration);
    publish(headsUpMessage_, text, &AppModel::headsUpMessageChanged);
    if (onHeadsUp) {
        onHeadsUp(text, face ? *face : styled(popoverFaceWithoutStyle()), shown);
    }
    log("HEADS-UP: " + text);
    // The popover's card outlasts the bubble.
    services_->after(3 * shown, [self = QPointer<AppModel>(this), generation] {
        if (self && self->headsUpGeneration_ == generation) {
            self->publish(self->headsUpMessage_, std::nullopt, &AppModel::headsUpMessageChanged);
        }
    });
}

// Returns false without sending when notifications are off or the identity has no identifier.
// Every send uses one id, so a new one replaces the last.
bool AppModel::notifyHeadsUp(const std::string& text, std::function<void(bool shown)> answered) {
    if (!settings_.notificationsEnabled() || !services_->identity.hasIdentifier()) {
        return false;
    }
    notifier_.send(headsUpNotificationId, text, std::move(answered));
    return true;
}

// Uses blame's roast entry, possibly none, and the current raw load.
void AppModel::showTestHeadsUp() {
    const std::optional<AppShare> share = blame_.roastEntry();
    const std::optional<AppKey> app = share ? std::optional(share->app) : std::nullopt;
    announce(Copy::headsUp(HeadsUp::heatingUp(HeatState::meltdown, app, cpuLoad_), settings_.personality()),
             std::nullopt, std::nullopt);
}

// Shows the grateful face in the tray and a styled grateful bubble, each for 3 s.
void AppModel::pokePea() {
    showMomentary(FaceState::grateful, 3.0);
    announce(Copy::pokeReply(settings_.personality()), styled(face(FaceState::grateful, HeatState::chill)),
             3.0);
}

} // namespace halvrick
