/*
 * Two heads-ups the user can trigger. The test one is a meltdown warning that names the roast
 * entry's app when there is one, and the poke reply shows a grateful face.
 */
#include "core/HeadsUp.h"
#include "model/AppModel.h"
#include "model/Copy.h"

namespace halvrick {

void AppModel::showTestHeadsUp() {
    const std::optional<AppShare> share = blame_.roastEntry();
    const std::optional<AppKey> app = share ? std::optional(share->app) : std::nullopt;
    announce(Copy::headsUp(HeadsUp::heatingUp(HeatState::meltdown, app, cpuLoad_), settings_.personality()),
             std::nullopt, std::nullopt);
}

void AppModel::pokePea() {
    showMomentary(FaceState::grateful, 3.0);
    announce(Copy::pokeReply(settings_.personality()), styled(face(FaceState::grateful, HeatState::chill)), 3.0);
}

} // namespace halvrick
