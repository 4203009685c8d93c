/*
 * Turns the rest coach's events into stats bookings, faces and spoken lines, then republishes the
 * time left to rest and the rest phase. The rest prompt notification is sent when the coach
 * reports the prompt shown, sent again on request while still prompting, and removed once the
 * phase leaves prompting. Losing presence stops any cool-down first, then runs the coach's
 * presence-lost events through the same handler with dismissals announced.
 */
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "sampling/NotificationService.h"
#include "model/Copy.h"

#include <string>
#include <vector>

namespace halvrick {

namespace {

constexpr const char* restPromptId = "rest-prompt";

} // namespace

void AppModel::handleRestEvents(const std::vector<RestEvent>& events, bool announceDismissal) {
    // Reads the wall time once so that the ledger entry and the statsChanged notice carry the same
    // moment.
    const auto book = [this](const std::function<void(StatsLedger&, Date, const Calendar&)>& record) {
        const Date now = services_->now();
        record(stats_->ledger(), now, services_->calendar());
        statsChanged(now);
    };
    const auto say = [this](const std::string& text, RestFace face, double seconds) {
        announce(text, PeaFace::rest(face, state_), seconds);
    };
    const auto pick = [this](const std::vector<std::string>& lines) {
        // An empty list gives an empty line; otherwise random(n) picks 0...n-1, so the index stays
        // in range.
        return lines.empty() ? std::string() : lines[services_->random(lines.size())];
    };

    for (const RestEvent& event : events) {
        log("REST: " + toString(event));
        const Personality personality = settings_.personality();
        switch (event.kind()) {
        case RestEvent::Kind::stretchEnded:
            // Relies on a stretchEnded event carrying a duration; the value is copied into the
            // callback.
            book([duration = *event.duration()](StatsLedger& ledger, Date now, const Calendar& calendar) {
                ledger.recordStretch(duration, now, calendar);
            });
            break;
        case RestEvent::Kind::promptSuppressed:
        case RestEvent::Kind::restStarted:
            break;
        case RestEvent::Kind::promptShown:
            book([](StatsLedger& ledger, Date now, const Calendar& calendar) {
                ledger.recordPromptShown(now, calendar);
            });
            // At once, whatever shows the prompt besides; taken down when the prompt is answered.
            sendRestPrompt();
            break;
        case RestEvent::Kind::snoozed:
            showMomentary(FaceState::snoozed, 3);
            say(Copy::restSnoozed(personality), RestFace::snoozed, 3);
            break;
        case RestEvent::Kind::dismissed:
            // presenceLost passes true; other callers may keep a dismissal silent.
            if (announceDismissal) {
                say(Copy::restDismissed(personality), RestFace::snoozed, 3);
            }
            break;
        case RestEvent::Kind::sideEye:
            showMomentary(FaceState::sideEye, 3);
            say(pick(Copy::restSideEyeLines(personality)), RestFace::sideEye, 3);
            break;
        case RestEvent::Kind::breakCompleted:
            book([](StatsLedger& ledger, Date now, const Calendar& calendar) {
                ledger.recordBreakTaken(now, calendar);
            });
            break;
        case RestEvent::Kind::restAbandoned:
            showMomentary(FaceState::sideEye, 3);
            say(pick(Copy::restAbandonedLines(personality)), RestFace::sideEye, 5);
            break;
        case RestEvent::Kind::wokeUpHappy:
            showMomentary(FaceState::wakeUpHappy, 4);
            say(pick(Copy::restRestedLines(personality)), RestFace::wakeUp, 5);
            break;
        }
    }

    // Published after the whole batch, so the time left updates even when the phase does not
    // change.
    publish(restRemaining_, coach_->restRemaining(), &AppModel::restRemainingChanged);
    const RestPhase phase = coach_->phase();
    // Prompt removal, the phase callback and the menu face run only on a real phase change.
    if (phase == restPhase_) {
        return;
    }
    // restPhase_ still holds the old phase here; this must come before the publish below
    // overwrites it.
    if (restPhase_ == RestPhase::prompting && services_->identity.hasIdentifier()) {
        notifier_.remove(restPromptId);
    }
    publish(restPhase_, phase, &AppModel::restPhaseChanged);
    if (onRestPhaseChange) {
        onRestPhaseChange(phase);
    }
    refreshMenuFace();
}

void AppModel::repostRestPrompt() {
    if (restPhase_ == RestPhase::prompting) {
        sendRestPrompt();
    }
}

void AppModel::sendRestPrompt() {
    // Uses the same identity check as the removal above, so a prompt is only removed where one
    // could be sent.
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send(restPromptId, Copy::restPrompt(coach_->config().restInterval, settings_.personality()));
    }
}

void AppModel::presenceLost() {
    // Ends the cool-down before the coach's events are handled, so the handler sees no cool-down
    // still running.
    stopCoolDown();
    handleRestEvents(coach_->presenceLost(), true);
}

void AppModel::stopCoolDown() {
    // The task is dropped whether or not a cool-down shows; observers hear of a change only when
    // one was shown.
    coolDownTask_.reset();
    if (coolDown_) {
        publish(coolDown_, std::nullopt, &AppModel::coolDownChanged);
        refreshMenuFace();
    }
}

} // namespace halvrick
