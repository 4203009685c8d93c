/*
 * Builds the debug menu's rows from a snapshot of the model and carries out the row that gets
 * picked. rows is static and reads only the snapshot and the host it is given, so it needs no
 * instance. perform goes back to the live model through the stored reference, not to the snapshot.
 * For the evening check, seed and challenge commands, it opens the popover only when this instance
 * was made for the status item. The last group differs by host: the tray gets sample Wrapped and
 * the Artwork Lab, any other host gets the sampler-failure toggle.
 */
#include "menubar/DebugMenuItems.h"

#include "model/AppModel.h"

namespace halvrick {

namespace {

using Command = MenuRow::Command;

} // namespace

DebugMenuItems::DebugMenuItems(AppModel& model, Host host, std::function<void()> showPopover)
    : model_(model), host_(host), showPopover_(std::move(showPopover)) {}

// Order matters: a LiveMenu puts neighbouring exclusive rows into one exclusive group. So the
// automatic row and the force rows form one radio set, and the separator after them ends it.
std::vector<MenuRow> DebugMenuItems::rows(const MenuSnapshot& snapshot, Host host) {
    std::vector<MenuRow> rows;
    MenuRow automatic =
        MenuRow::toggle(Command::clearForcedState, "Automatic (real load)", !snapshot.forcedState);
    automatic.exclusive = true;
    rows.push_back(automatic);
    for (const HeatState state : allHeatStates) {
        MenuRow force = MenuRow::toggle(Command::forceState, "Force " + std::string(title(state)),
                                        snapshot.forcedState == state);
        force.exclusive = true;
        // The force rows all share one command. The state on each row is what perform hands to the
        // model, and what LiveMenu::action uses to tell them apart.
        force.state = state;
        rows.push_back(force);
    }
    rows.push_back(MenuRow::separator());
    // Ticked only when the debug interval is exactly oneMinute. Any other debug interval, or none,
    // shows unticked.
    rows.push_back(MenuRow::toggle(Command::oneMinuteInterval, "Rest interval: 1 minute",
                                   snapshot.debugRestInterval == oneMinute));
    rows.push_back(MenuRow::item(Command::askForRestNow, "Ask for a rest now"));
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::item(Command::runEveningCheckNow, "Run the evening check now"));
    rows.push_back(MenuRow::item(Command::seedSampleWeek, "Seed a sample week"));
    rows.push_back(MenuRow::item(Command::seedNearWinChallenge, "Seed a challenge (day 7, 4 met)"));
    rows.push_back(MenuRow::item(Command::seedFailedChallenge, "Seed a failed challenge (day 5)"));
    rows.push_back(
        MenuRow::item(Command::clearChallenge, "Clear the active challenge", snapshot.activeChallenge));
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::item(Command::showTestHeadsUp, "Show a test heads-up"));
    // Only the tray gets these two rows. Every other host gets the sampler toggle in their place.
    if (host == Host::statusItem) {
        rows.push_back(MenuRow::item(Command::sampleWrapped, "Wrapped with sample data"));
        rows.push_back(MenuRow::item(Command::artworkLab, "Artwork Lab"));
    } else {
        rows.push_back(MenuRow::toggle(Command::pretendSamplerBroken, "Pretend the sampler is broken",
                                       snapshot.simulatingSamplerFailure));
    }
    rows.push_back(MenuRow::item(Command::clearIgnoredApps, "Clear ignored apps", snapshot.ignoredApps));
    return rows;
}

bool DebugMenuItems::perform(const MenuRow& row) const {
    // Decided by the host given at construction, not by the host rows was built for.
    const bool fromTray = host_ == Host::statusItem;
    switch (row.command) {
    case Command::clearForcedState:
        model_.setForcedState(std::nullopt);
        return true;
    case Command::forceState:
        model_.setForcedState(row.state);
        return true;
    case Command::oneMinuteInterval: {
        // Flips what the model holds, whatever tick the menu showed.
        const bool on = model_.rest().debugRestInterval() == oneMinute;
        // Turning it off writes nullopt rather than another value. applySettings follows every
        // change.
        model_.rest().setDebugRestInterval(on ? std::nullopt : std::optional<double>(oneMinute));
        model_.applySettings();
        return true;
    }
    case Command::askForRestNow:
        model_.rest().promptNow();
        return true;
    case Command::runEveningCheckNow:
        model_.habits().runEveningCheckNow();
        if (fromTray) {
            showPopover();
        }
        return true;
    case Command::seedSampleWeek:
        model_.habits().seedSampleWeek();
        if (fromTray) {
            // From the tray, the seeded week also goes through the evening check before the
            // popover opens.
            model_.habits().runEveningCheckNow();
            showPopover();
        }
        return true;
    case Command::seedNearWinChallenge:
        // The arguments 6 and 4 go with this row's title, "day 7, 4 met"; 4 and 0 below go with
        // "day 5".
        model_.habits().seedChallengeForDebug(6, 4);
        if (fromTray) {
            showPopover();
        }
        return true;
    case Command::seedFailedChallenge:
        model_.habits().seedChallengeForDebug(4, 0);
        if (fromTray) {
            showPopover();
        }
        return true;
    case Command::clearChallenge:
        // Clears both the running challenge and its last result, then saves, and only then syncs
        // the habits model with the store.
        model_.habits().challenges().setActive(std::nullopt);
        model_.habits().challenges().setLastResult(std::nullopt);
        model_.habits().challenges().save();
        model_.habits().syncChallengeStore();
        return true;
    case Command::showTestHeadsUp:
        model_.showTestHeadsUp();
        return true;
    case Command::pretendSamplerBroken:
        // Flips what the model holds now, like the interval toggle above.
        model_.setSimulatingSamplerFailure(!model_.simulatingSamplerFailure());
        return true;
    case Command::clearIgnoredApps:
        // Empties the ignore list, saves it, then refreshes blame.
        model_.blame().setIgnoredNames({});
        model_.blame().saveIgnored();
        model_.blame().refresh();
        return true;
    // Commands this menu does not know return false, so the caller can tell the row was not
    // handled here.
    default:
        return false;
    }
}

// showPopover_ may be empty; then nothing opens.
void DebugMenuItems::showPopover() const {
    if (showPopover_) {
        showPopover_();
    }
}

} // namespace halvrick
