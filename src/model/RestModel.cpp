/*
 * Wraps a RestCoach and turns the events it returns into stats bookings, spoken lines, momentary
 * faces and the rest prompt's notification. Every path (ticks, the heat break, the person's
 * answers, presence loss, the cool-down) runs through handleRestEvents, which then republishes the
 * remaining time and the phase. The prompt's notification is tracked by promptNotification_,
 * promptPosts_, promptPostAwaited_ and promptHeld_; each post takes a fresh number so that late
 * callbacks for an older post change nothing, and leaving the prompting phase resets all four. The
 * cool-down is a task that reschedules itself, identified by coolDownTask_; when it finishes it
 * books a manual break and lingers unless held.
 */
#include "model/RestModel.h"

#include "core/CoolDownPattern.h"
#include "core/RestSources.h"
#include "core/StatsLedger.h"
#include "model/Copy.h"
#include "model/SettingsStore.h"
#include "sampling/NotificationService.h"
#include "sampling/PresenceTracker.h"

#include <QPointer>
#include <utility>

namespace halvrick {

namespace {

// One id for every post of the rest prompt, so showing() and remove() find whichever post is
// current.
constexpr const char* restPromptId = "rest-prompt";
// The cool-down's progress is republished four times a second.
constexpr double coolDownTickInterval = 0.25;
// How long the finished exercise keeps its happy face, unless the person holds it longer.
constexpr double coolDownLinger = 4;

// The rest coach reads the same wall clock as the rest of the model.
class ClockTimeSource : public TimeSource {
public:
    explicit ClockTimeSource(std::function<Date()> now) : now_(std::move(now)) {}
    Date now() const override { return now_(); }

private:
    std::function<Date()> now_;
};

} // namespace

RestModel::RestModel(const Config& config, SettingsStore& settings, NotificationService& notifier,
                     std::shared_ptr<PresenceTracker> presence, Services services, Hub hub)
    : settings_(settings), notifier_(notifier), services_(std::move(services)), hub_(std::move(hub)),
      presence_(std::move(presence)), heatBreak_(config.heatBreakThreshold, config.heatBreakCooldown),
      debugRestInterval_(services_.debugRestInterval) {
    // The coach starts on the user's interval even when a debug interval is set; the debug one
    // only takes over at the first applySettings().
    Config coachConfig = config;
    coachConfig.restInterval = restIntervalSeconds(settings_.restIntervalMinutes());
    coach_ = std::make_unique<RestCoach>(coachConfig, std::make_shared<ClockTimeSource>(services_.now),
                                         presence_, presence_);
}

RestModel::~RestModel() = default;

double RestModel::restIntervalSeconds(std::int64_t minutes) {
    // For example, 60 minutes gives 3600 seconds.
    return static_cast<double>(minutes) * 60;
}

void RestModel::checkHeatBreak(HeatState effective, bool suppressed, Date at) {
    // The trigger records only while both switches are on and no exercise runs; otherwise it is
    // reset on each call.
    if (settings_.heatBreakEnabled() && settings_.restEnabled() && !coolDown_) {
        const bool fired = heatBreak_.record(effective, at);
        const RestPhase phase = coach_->phase();
        // A fired trigger still asks for nothing when suppressed, or in any phase besides idle or
        // active, such as prompting or resting.
        if (fired && !suppressed && (phase == RestPhase::idle || phase == RestPhase::active)) {
            handleRestEvents(coach_->promptNow(), true);
        }
    } else {
        heatBreak_.reset();
    }
}

void RestModel::tick() {
    // The coach reads the monotonic clock in seconds, and is not ticked at all while a cool-down
    // runs.
    if (settings_.restEnabled()) {
        if (!coolDown_) {
            handleRestEvents(
                coach_->tick(std::chrono::duration<double>(services_.monotonic().time_since_epoch()).count()),
                true);
        }
    } else {
        // With the rest coach off, an exercise is stopped and a coach that is not idle is
        // cancelled, with its events handled as usual.
        stopCoolDown();
        if (coach_->phase() != RestPhase::idle) {
            handleRestEvents(coach_->cancel(), true);
        }
    }
}

void RestModel::applySettings() {
    // The debug interval wins over the settings: with none and 45 minutes in the settings, the
    // interval is 2700 seconds.
    const double interval = debugRestInterval_.value_or(restIntervalSeconds(settings_.restIntervalMinutes()));
    // Written so that a NaN on either side counts as a change.
    if (!(coach_->config().restInterval == interval)) {
        Config changed = coach_->config();
        changed.restInterval = interval;
        // The coach's config is replaced only on a real change.
        coach_->setConfig(changed);
    }
}

void RestModel::handleRestEvents(const std::vector<RestEvent>& events, bool announceDismissal) {
    // Every line is spoken with a rest face built from the heat state on show at that moment.
    const auto say = [this](const std::string& text, RestFace face, double seconds) {
        hub_.announce(text, PeaFace::rest(face, hub_.heat()), seconds);
    };
    const auto pick = [this](const std::vector<std::string>& lines) {
        // An empty list of lines gives an empty string, which is still announced.
        return lines.empty() ? std::string() : lines[services_.random(lines.size())];
    };

    for (const RestEvent& event : events) {
        hub_.log("REST: " + toString(event));
        const Personality personality = settings_.personality();
        switch (event.kind()) {
        case RestEvent::Kind::stretchEnded:
            // The stretch's duration is copied into the booking; a stretchEnded event must carry
            // one, since it is dereferenced here.
            hub_.book(
                [duration = *event.duration()](StatsLedger& ledger, Date now, const Calendar& calendar) {
                    ledger.recordStretch(duration, now, calendar);
                });
            break;
        case RestEvent::Kind::promptSuppressed:
        case RestEvent::Kind::restStarted:
            break;
        case RestEvent::Kind::promptShown:
            hub_.book([](StatsLedger& ledger, Date now, const Calendar& calendar) {
                ledger.recordPromptShown(now, calendar);
            });
            // At once, whatever shows the prompt besides, unless the window the person is at says it as it
            // comes: then as they leave it unanswered. Taken down when the prompt is answered.
            if (promptInActiveWindow && promptInActiveWindow()) {
                // Held only if the notification could go out at all; otherwise sendHeldRestPrompt
                // later sends nothing.
                promptHeld_ = settings_.notificationsEnabled() && services_.canNotify;
            } else {
                sendRestPrompt();
            }
            break;
        case RestEvent::Kind::snoozed:
            hub_.showMomentary(FaceState::snoozed, 3);
            say(Copy::restSnoozed(personality), RestFace::snoozed, 3);
            break;
        case RestEvent::Kind::dismissed:
            // Callers that end things quietly, such as endBreak and startCoolDown, pass false.
            if (announceDismissal) {
                say(Copy::restDismissed(personality), RestFace::snoozed, 3);
            }
            break;
        case RestEvent::Kind::sideEye:
            hub_.showMomentary(FaceState::sideEye, 3);
            say(pick(Copy::restSideEyeLines(personality)), RestFace::sideEye, 3);
            break;
        case RestEvent::Kind::breakCompleted:
            hub_.book([](StatsLedger& ledger, Date now, const Calendar& calendar) {
                ledger.recordBreakTaken(now, calendar);
            });
            break;
        case RestEvent::Kind::restAbandoned:
            hub_.showMomentary(FaceState::sideEye, 3);
            say(pick(Copy::restAbandonedLines(personality)), RestFace::sideEye, 5);
            break;
        case RestEvent::Kind::wokeUpHappy:
            hub_.showMomentary(FaceState::wakeUpHappy, 4);
            say(pick(Copy::restRestedLines(personality)), RestFace::wakeUp, 5);
            break;
        }
    }

    // The remaining time is published after every batch, with or without events.
    publish(restRemaining_, coach_->restRemaining(), &RestModel::restRemainingChanged);
    const RestPhase phase = coach_->phase();
    // An unchanged phase stops here, so neither the status item nor the hub hears of it.
    if (phase == restPhase_) {
        return;
    }
    // Leaving the prompting phase resets the notification's state; bumping promptPosts_ makes the
    // callbacks of any post still in flight do nothing.
    if (restPhase_ == RestPhase::prompting) {
        promptNotification_ = NotificationAnswer::notSent;
        ++promptPosts_;
        promptPostAwaited_ = false;
        promptHeld_ = false;
        if (services_.canNotify) {
            notifier_.remove(restPromptId);
        }
    }
    // The stored phase is published first, so that the status item and the hub read the new phase.
    publish(restPhase_, phase, &RestModel::restPhaseChanged);
    if (onRestPhaseChange) {
        onRestPhaseChange(phase);
    }
    hub_.faceChanged();
}

void RestModel::acceptRest() {
    handleRestEvents(coach_->acceptRest(), true);
}

void RestModel::snooze() {
    handleRestEvents(coach_->snooze(), true);
}

void RestModel::notNow() {
    handleRestEvents(coach_->notNow(), true);
}

bool RestModel::endBreak() {
    // Checks the model's published phase, not the coach's.
    if (restPhase_ != RestPhase::resting) {
        return false;
    }
    // Passes false, so a dismissal produced by the cancel is not said.
    handleRestEvents(coach_->cancel(), false);
    return true;
}

void RestModel::promptNow() {
    handleRestEvents(coach_->promptNow(), true);
}

void RestModel::repostRestPrompt() {
    // Reposts only while prompting, with no post awaiting its answer and none on the screen.
    if (restPhase_ == RestPhase::prompting && !promptPostAwaited_ && !notifier_.showing(restPromptId)) {
        sendRestPrompt();
    }
}

void RestModel::sendHeldRestPrompt() {
    // The exchange clears the hold whether or not anything is sent, so a held prompt goes out at
    // most once.
    if (std::exchange(promptHeld_, false) && restPhase_ == RestPhase::prompting) {
        sendRestPrompt();
    }
}

void RestModel::sendRestPrompt() {
    // This post replaces any hold.
    promptHeld_ = false;
    // Posted again after its server left with it: the surfaces wait to hear whether it shows anew.
    const bool afterLoss = promptNotification_ == NotificationAnswer::lost;
    // Nothing is posted. A repost after a loss is answered as refused, which emits promptDueAgain
    // so that the app's own surfaces take the prompt.
    if (!settings_.notificationsEnabled() || !services_.canNotify) {
        if (afterLoss) {
            answerPrompt(false, true);
        }
        return;
    }
    // The callbacks compare against this number and ignore themselves once a later post or a phase
    // change has bumped the count.
    const std::uint64_t post = ++promptPosts_;
    // A prompt its notification already said stays said whatever becomes of a repost.
    if (promptNotification_ != NotificationAnswer::shown && !afterLoss) {
        promptNotification_ = NotificationAnswer::awaited;
    }
    promptPostAwaited_ = true;
    const QPointer<RestModel> self(this);
    // The first callback receives the server's answer and the second fires when the server leaves
    // with the notification.
    notifier_.send(
        restPromptId, Copy::restPrompt(coach_->config().restInterval, settings_.personality()),
        [self, post, afterLoss](bool taken) {
            if (!self || self->promptPosts_ != post) {
                return;
            }
            self->promptPostAwaited_ = false;
            // Once a notification has shown, a later answer does not turn it back into a refusal.
            if (self->promptNotification_ != NotificationAnswer::shown) {
                self->answerPrompt(taken, afterLoss);
            }
        },
        [self, post] {
            // A loss counts only for the current post, and only while the prompt is still open.
            if (self && self->promptPosts_ == post && self->restPhase_ == RestPhase::prompting) {
                self->promptLost();
            }
        });
}

void RestModel::promptLost() {
    if (promptInActiveWindow && promptInActiveWindow()) {
        // The window the person is at shows it: nothing more is needed, nor said, until they leave it.
        promptHeld_ = true;
        // The state goes back to notSent, and the notification waits in promptHeld_ for
        // sendHeldRestPrompt.
        promptNotification_ = NotificationAnswer::notSent;
        emit promptNotificationAnswered();
        return;
    }
    promptNotification_ = NotificationAnswer::lost;
    emit promptNotificationAnswered();
    // Because the state is lost, this repost carries afterLoss and its answer is told as one after
    // a loss.
    sendRestPrompt();
}

void RestModel::answerPrompt(bool taken, bool afterLoss) {
    // For example, taken false with afterLoss false gives refused and only
    // promptNotificationAnswered, not promptDueAgain.
    promptNotification_ = taken ? NotificationAnswer::shown : NotificationAnswer::refused;
    if (!taken && afterLoss) {
        emit promptDueAgain();
    }
    emit promptNotificationAnswered();
}

void RestModel::presenceLost() {
    // The exercise is stopped before the coach hears of the absence.
    stopCoolDown();
    handleRestEvents(coach_->presenceLost(), true);
}

void RestModel::stopCoolDown() {
    // Clearing the task id makes any tick still pending return at once; a finished exercise that
    // is lingering is cleared too.
    coolDownTask_.reset();
    if (coolDown_) {
        publish(coolDown_, std::nullopt, &RestModel::coolDownChanged);
        hub_.faceChanged();
    }
}

void RestModel::startCoolDown() {
    // Does nothing while an exercise exists, even a finished one that is still lingering, or
    // during a break.
    if (coolDown_ || restPhase_ == RestPhase::resting) {
        return;
    }
    publish(coolDown_, CoolDownState{services_.now(), 0, false}, &RestModel::coolDownChanged);
    coolDownStart_ = services_.monotonic();
    if (restPhase_ == RestPhase::prompting) {
        // An open prompt is answered "not now" without a spoken dismissal.
        handleRestEvents(coach_->notNow(), false);
    }
    hub_.faceChanged();
    // A fresh id, so that ticks scheduled for an earlier exercise stop at their check.
    const std::uint64_t task = ++coolDownTasks_;
    coolDownTask_ = task;
    services_.after(coolDownTickInterval, [self = QPointer<RestModel>(this), task] {
        if (self) {
            self->tickCoolDown(task);
        }
    });
}

void RestModel::tickCoolDown(std::uint64_t task) {
    // A stopped or replaced exercise ends its ticking here.
    if (coolDownTask_ != task || !coolDown_ || coolDown_->isFinished) {
        return;
    }
    // On the monotonic clock, so that setting the wall clock neither ends the exercise early nor stalls it.
    const double elapsed = std::chrono::duration<double>(services_.monotonic() - coolDownStart_).count();
    // Once the monotonic time since the start reaches the pattern's full length, the next tick
    // finishes the exercise instead of publishing progress.
    if (elapsed >= CoolDownPattern::totalSeconds) {
        finishCoolDown();
        return;
    }
    // Copied, so that startedAt stays while only elapsed changes.
    CoolDownState state = *coolDown_;
    state.elapsed = elapsed;
    publish(coolDown_, state, &RestModel::coolDownChanged);
    services_.after(coolDownTickInterval, [self = QPointer<RestModel>(this), task] {
        if (self) {
            self->tickCoolDown(task);
        }
    });
}

void RestModel::finishCoolDown() {
    if (!coolDown_ || coolDown_->isFinished) {
        return;
    }
    CoolDownState finished = *coolDown_;
    // Elapsed is pinned to the full length, whatever the last tick measured.
    finished.elapsed = CoolDownPattern::totalSeconds;
    finished.isFinished = true;
    publish(coolDown_, finished, &RestModel::coolDownChanged);
    // With no task id left, no further tick runs.
    coolDownTask_.reset();
    // The completed exercise counts as a break through the coach, and its events are handled as
    // usual.
    handleRestEvents(coach_->recordManualBreak(), true);
    hub_.announce(std::string(Copy::coolDownDone), face(FaceState::wakeUpHappy, hub_.heat()), coolDownLinger);
    if (settings_.soundsEnabled()) {
        services_.playSound();
    }
    // The linger starts unexpired; the timer below marks it over and then tries to clear the
    // exercise.
    coolDownLingered_ = false;
    services_.after(coolDownLinger, [self = QPointer<RestModel>(this)] {
        if (self && self->coolDown_ && self->coolDown_->isFinished) {
            self->coolDownLingered_ = true;
            self->endFinishedCoolDown();
        }
    });
}

void RestModel::holdFinishedCoolDown(bool held) {
    // Releasing after the moment is over clears the exercise now; holding only sets the flag,
    // which the linger timer then respects.
    finishedCoolDownHeld_ = held;
    endFinishedCoolDown();
}

void RestModel::endFinishedCoolDown() {
    // Clears only a finished exercise whose moment is over and that nothing holds.
    if (coolDown_ && coolDown_->isFinished && coolDownLingered_ && !finishedCoolDownHeld_) {
        publish(coolDown_, std::nullopt, &RestModel::coolDownChanged);
        hub_.faceChanged();
    }
}

} // namespace halvrick
