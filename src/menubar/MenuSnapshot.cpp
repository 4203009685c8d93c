/*
 * Copies the few model facts the menu depends on into one plain value, so the menu is built from a
 * single reading; optional model state becomes a has-value flag, and the ignored list becomes a
 * non-empty flag.
 */
#include "menubar/MenuSnapshot.h"

#include "model/AppModel.h"

namespace halvrick {

MenuSnapshot MenuSnapshot::of(const AppModel& model) {
    MenuSnapshot snapshot;
    snapshot.restPhase = model.rest().restPhase();
    snapshot.coolDown = model.rest().coolDown().has_value();
    snapshot.forcedState = model.forcedState();
    snapshot.debugRestInterval = model.rest().debugRestInterval();
    snapshot.activeChallenge = model.habits().activeChallenge().has_value();
    snapshot.ignoredApps = !model.blame().ignoredNames().empty();
    snapshot.simulatingSamplerFailure = model.simulatingSamplerFailure();
    return snapshot;
}

} // namespace halvrick
