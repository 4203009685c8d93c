/*
 * Runs the timed cool-down exercise. startCoolDown publishes the state and stamps a monotonic
 * start. A self-rescheduling tick then updates the elapsed time every coolDownTickInterval until
 * CoolDownPattern::totalSeconds is reached, and finishCoolDown takes over. A task number ties each
 * tick chain to one exercise, so a stale chain stops on its own. The finished state lingers with a
 * happy face before it is cleared, and announce and notifyHeadsUp are defined here as well.
 */
#include "core/CoolDownPattern.h"
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "model/Copy.h"
#include "sampling/NotificationService.h"

#include <QPointer>

namespace halvrick {

namespace {

constexpr double coolDownTickInterval = 0.25;
// How long the finished exercise keeps its happy face.
constexpr double coolDownLinger = 4;

// One heads-up notification at a time: a new one replaces the last.
constexpr const char* headsUpNotificationId = "heads-up";

} // namespace

void AppModel::startCoolDown() {
    // No second exercise starts while one runs or lingers finished, or while a rest is under way.
    if (coolDown_ || restPhase_ == RestPhase::resting) {
        return;
    }
    publish(coolDown_, CoolDownState{services_->now(), 0, false}, &AppModel::coolDownChanged);
    coolDownStart_ = services_->monotonic();
    // A pending rest prompt is answered as not now, so it does not compete with the exercise.
    if (restPhase_ == RestPhase::prompting) {
        handleRestEvents(coach_->notNow(), false);
    }
    refreshMenuFace();
    // coolDownTasks_ only grows, and coolDownTask_ names the one chain that may still tick.
    const std::uint64_t task = ++coolDownTasks_;
    coolDownTask_ = task;
    services_->after(coolDownTickInterval, [self = QPointer<AppModel>(this), task] {
        if (self) {
            self->tickCoolDown(task);
        }
    });
}

void AppModel::tickCoolDown(std::uint64_t task) {
    // A stopped or replaced exercise ends its ticking here.
    if (coolDownTask_ != task || !coolDown_ || coolDown_->isFinished) {
        return;
    }
    // On the monotonic clock, so that setting the wall clock neither ends the exercise early nor stalls it.
    const double elapsed = std::chrono::duration<double>(services_->monotonic() - coolDownStart_).count();
    if (elapsed >= CoolDownPattern::totalSeconds) {
        finishCoolDown();
        return;
    }
    CoolDownState state = *coolDown_;
    state.elapsed = elapsed;
    publish(coolDown_, state, &AppModel::coolDownChanged);
    services_->after(coolDownTickInterval, [self = QPointer<AppModel>(this), task] {
        if (self) {
            self->tickCoolDown(task);
        }
    });
}

void AppModel::finishCoolDown() {
    if (!coolDown_ || coolDown_->isFinished) {
        return;
    }
    CoolDownState finished = *coolDown_;
    finished.elapsed = CoolDownPattern::totalSeconds;
    finished.isFinished = true;
    publish(coolDown_, finished, &AppModel::coolDownChanged);
    // Clearing the task makes any tick that is still scheduled return at once.
    coolDownTask_.reset();
    // The finished exercise is recorded with the coach as a manual break.
    handleRestEvents(coach_->recordManualBreak(), true);
    announce(std::string(Copy::coolDownDone), face(FaceState::wakeUpHappy, state_), coolDownLinger);
    if (settings_.soundsEnabled()) {
        services_->playSound();
    }
    // After the linger, the state is cleared only if it is still the finished one. coolDown_ stays
    // set until then, so startCoolDown refuses a new exercise during these seconds.
    services_->after(coolDownLinger, [self = QPointer<AppModel>(this)] {
        if (self && self->coolDown_ && self->coolDown_->isFinished) {
            self->publish(self->coolDown_, std::nullopt, &AppModel::coolDownChanged);
            self->refreshMenuFace();
        }
    });
}

void AppModel::announce(const std::string& text, const std::optional<PeaFace>& face,
                        std::optional<double> duration) {
    // Same generation rule as elsewhere: a newer heads-up keeps its text past this one's clear.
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

void AppModel::notifyHeadsUp(const std::string& text) {
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send(headsUpNotificationId, text);
    }
}

} // namespace halvrick
