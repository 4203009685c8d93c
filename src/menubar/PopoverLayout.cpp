#include "menubar/PopoverLayout.h"

#include "core/Bytes.h"
#include "model/AppModel.h"
#include "model/Copy.h"

namespace halvrick {

namespace {

// A card or note whose fact turned false has nothing left to show: it leaves whatever it uncovers.
bool leaves(bool was, bool is) {
    return was && !is;
}
// Whether a new phase brings something in is for the layout to say.
bool leaves(RestPhase, RestPhase) {
    return false;
}

} // namespace

PopoverSnapshot PopoverSnapshot::of(const AppModel& model, bool showsDebug) {
    PopoverSnapshot s;
    s.coolingDown = model.rest().coolDown().has_value();
    s.restPhase = model.rest().restPhase();
    s.hasReminder = model.reminders().active().has_value();
    s.hasHeadsUp = model.headsUpMessage().has_value();
    s.hasEveningSummary = model.habits().eveningSummary().has_value();
    s.wrappedReady = model.habits().wrappedReady();
    s.hasSuppressionNote = model.suppressionNote().has_value();
    s.samplingFailed = model.samplingFailed();
    s.showsDebug = showsDebug;
    s.isForced = model.forcedState().has_value();
    return s;
}

bool isInRestFlow(const PopoverSnapshot& snapshot) {
    return snapshot.coolingDown || snapshot.restPhase == RestPhase::prompting ||
           snapshot.restPhase == RestPhase::resting;
}

PopoverLayout popoverLayout(const PopoverSnapshot& snapshot) {
    PopoverLayout layout;
    const bool restFlow = isInRestFlow(snapshot);
    if (snapshot.coolingDown) {
        layout.header = PopoverHeader::coolDown;
    } else if (snapshot.restPhase == RestPhase::prompting) {
        layout.header = PopoverHeader::restPrompt;
    } else if (snapshot.restPhase == RestPhase::resting) {
        layout.header = PopoverHeader::nap;
    }
    layout.scrollMaxHeight = restFlow ? popoverRestFlowScrollMaxHeight : popoverScrollMaxHeight;
    if (!restFlow) {
        if (snapshot.hasReminder) {
            layout.card = PopoverCard::reminder;
        } else if (snapshot.hasHeadsUp) {
            layout.card = PopoverCard::headsUp;
        } else if (snapshot.hasEveningSummary) {
            layout.card = PopoverCard::evening;
        } else if (snapshot.wrappedReady) {
            layout.card = PopoverCard::wrapped;
        }
        // Not while snoozed: the habit strip would nag about the break just put off.
        const bool habits = snapshot.restPhase != RestPhase::snoozed;
        layout.showsHabitStrip = habits;
        layout.showsVitalsLink = habits;
    }
    layout.showsSuppressionNote = snapshot.hasSuppressionNote;
    layout.showsSamplingNote = snapshot.samplingFailed;
    layout.showsDebugReadout = snapshot.showsDebug;
    layout.showsForcedNote = snapshot.isForced;
    return layout;
}

bool bringsIn(const PopoverLayout& from, const PopoverLayout& to) {
    if (to.header != from.header) {
        return from.header == PopoverHeader::normal;
    }
    const auto comes = [](bool was, bool is) { return is && !was; };
    return (to.card != from.card && to.card != PopoverCard::none) ||
           comes(from.showsHabitStrip, to.showsHabitStrip) ||
           comes(from.showsVitalsLink, to.showsVitalsLink) ||
           comes(from.showsSuppressionNote, to.showsSuppressionNote) ||
           comes(from.showsSamplingNote, to.showsSamplingNote) ||
           comes(from.showsDebugReadout, to.showsDebugReadout) ||
           comes(from.showsForcedNote, to.showsForcedNote);
}

PopoverSnapshot heldSnapshot(const PopoverSnapshot& shown, const PopoverSnapshot& now,
                             const std::optional<PopoverSnapshot>& beforeInput) {
    const PopoverLayout onShow = popoverLayout(shown);
    PopoverSnapshot held = shown;
    // Each fact of the model on its own: a heads-up that went leaves while the reminder that came waits.
    const auto follow = [&](auto PopoverSnapshot::*fact) {
        PopoverSnapshot changed = shown;
        changed.*fact = now.*fact;
        const bool ownInput = beforeInput && (*beforeInput).*fact != now.*fact;
        if (ownInput || leaves(shown.*fact, now.*fact) || !bringsIn(onShow, popoverLayout(changed))) {
            held.*fact = now.*fact;
        }
    };
    follow(&PopoverSnapshot::coolingDown);
    follow(&PopoverSnapshot::restPhase);
    follow(&PopoverSnapshot::hasReminder);
    follow(&PopoverSnapshot::hasHeadsUp);
    follow(&PopoverSnapshot::hasEveningSummary);
    follow(&PopoverSnapshot::wrappedReady);
    follow(&PopoverSnapshot::hasSuppressionNote);
    follow(&PopoverSnapshot::samplingFailed);
    follow(&PopoverSnapshot::showsDebug);
    follow(&PopoverSnapshot::isForced);
    return held;
}

std::string popoverTitle(RestPhase phase, const std::string& line) {
    return phase == RestPhase::breakTaken ? "All rested. Come back whenever 😌" : line;
}

std::string vitalsLinkText(const std::vector<FolderGrowth>& growth, Date now, const Calendar& calendar) {
    if (growth.empty()) {
        return "What changed…";
    }
    const FolderGrowth& g = growth.front();
    return Copy::vitalsFolderName(g.id) + " " + Bytes::change(g.delta(), true) + " " +
           Copy::vitalsFolderSince(g.earlierDay, g.earlierDate, now, calendar);
}

} // namespace halvrick
