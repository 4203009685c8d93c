/*
 * Shows heads-ups in the app and as system notifications. announce bumps a generation counter,
 * publishes the text, hands it to the onHeadsUp callback and schedules its own clearing.
 * notifyHeadsUp sends the text as a notification under one fixed id. The test heads-up and the
 * poke both go through announce.
 */
#include "core/HeadsUp.h"
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "model/Copy.h"
#include "sampling/NotificationService.h"

#include <QPointer>

namespace halvrick {

namespace {

// One heads-up notification at a time: a new one replaces the last.
constexpr const char* headsUpNotificationId = "heads-up";

} // namespace

void AppModel::announce(const std::string& text, const std::optional<PeaFace>& face,
                        std::optional<double> duration) {
    // Each call takes a new generation, and the delayed clear below acts only if no later announce
    // has replaced it. For example, a 4-second heads-up is cleared 12 seconds later unless another
    // one came first.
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
    // Notifications go out only when they are enabled in settings and the identity has an
    // identifier.
    if (settings_.notificationsEnabled() && services_->identity.hasIdentifier()) {
        notifier_.send(headsUpNotificationId, text);
    }
}

void AppModel::showTestHeadsUp() {
    const std::optional<AppShare> share = blame_.roastEntry();
    const std::optional<AppKey> app = share ? std::optional(share->app) : std::nullopt;
    announce(Copy::headsUp(HeadsUp::heatingUp(HeatState::meltdown, app, cpuLoad_), settings_.personality()),
             std::nullopt, std::nullopt);
}

void AppModel::pokePea() {
    showMomentary(FaceState::grateful, 3.0);
    announce(Copy::pokeReply(settings_.personality()), styled(face(FaceState::grateful, HeatState::chill)),
             3.0);
}

} // namespace halvrick
