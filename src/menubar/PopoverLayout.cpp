/*
 * Reads the model into a PopoverSnapshot, derives from it the popover's shape (header, one card by
 * precedence, strips and notes), and during a hold decides which facts may follow the model and
 * which held parts have gone blank. heldSnapshot and vacantParts both recompute popoverLayout, so
 * a change to its precedence changes what a hold keeps. It also builds the title and the vitals
 * link text.
 */
#include "menubar/PopoverLayout.h"

#include "core/Bytes.h"
#include "model/AppModel.h"
#include "model/Copy.h"

namespace halvrick {

namespace {

// Whether the model still has what `card` shows.
bool has(const PopoverSnapshot& s, PopoverCard card) {
    // Each card maps to the one fact that produces it.
    switch (card) {
    case PopoverCard::reminder:
        return s.hasReminder;
    case PopoverCard::headsUp:
        return s.hasHeadsUp;
    case PopoverCard::evening:
        return s.hasEveningSummary;
    case PopoverCard::wrapped:
        return s.wrappedReady;
    // none falls through to true, so a popover showing no card never counts that card as over.
    case PopoverCard::none:
        break;
    }
    return true;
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
    // showsDebug comes from the caller, not the model.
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
    // Cool-down outranks the phase: coolingDown with restPhase prompting gives coolDown; phases
    // other than prompting and resting leave the header normal.
    if (snapshot.coolingDown) {
        layout.header = PopoverHeader::coolDown;
    } else if (snapshot.restPhase == RestPhase::prompting) {
        layout.header = PopoverHeader::restPrompt;
    } else if (snapshot.restPhase == RestPhase::resting) {
        layout.header = PopoverHeader::nap;
    }
    // 250 in rest flow, else 420.
    layout.scrollMaxHeight = restFlow ? popoverRestFlowScrollMaxHeight : popoverScrollMaxHeight;
    // In rest flow, the card, the habit strip and the vitals link stay off.
    if (!restFlow) {
        // Precedence: with both a reminder and a heads-up, the card is the reminder; the heads-up
        // shows only once the reminder goes.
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
    // The notes and the debug readout show with or without rest flow.
    layout.showsSuppressionNote = snapshot.hasSuppressionNote;
    layout.showsSamplingNote = snapshot.samplingFailed;
    layout.showsDebugReadout = snapshot.showsDebug;
    layout.showsForcedNote = snapshot.isForced;
    return layout;
}

PopoverSnapshot heldSnapshot(const PopoverSnapshot& shown, const PopoverSnapshot& now,
                             const std::optional<PopoverSnapshot>& beforeInput) {
    const PopoverLayout onShow = popoverLayout(shown);
    PopoverSnapshot held = shown;
    // Each fact of the model on its own: a heads-up that came behind the reminder on show changes nothing
    // and is taken, while the reminder that went holds its place.
    const auto follow = [&](auto PopoverSnapshot::*fact) {
        PopoverSnapshot changed = shown;
        changed.*fact = now.*fact;
        // For example, after the person starts a cool-down, beforeInput has coolingDown false and
        // now has it true, so it is taken even though the header changes.
        const bool ownInput = beforeInput && (*beforeInput).*fact != now.*fact;
        if (ownInput || popoverLayout(changed) == onShow) {
            held.*fact = now.*fact;
        }
    };
    // A field added to PopoverSnapshot must be followed here too; otherwise a hold keeps its shown
    // value.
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

PopoverVacancy vacantParts(const PopoverLayout& shown, const PopoverSnapshot& now,
                           const PopoverLayout& shownBefore, const PopoverVacancy& before) {
    // wanted comes from the unheld model: for example, a shown nap with restPhase now idle gives a
    // normal header, so the header is over.
    const PopoverLayout wanted = popoverLayout(now);
    // The pea and its line are never over; a break's card is once the model heads the popover otherwise.
    const bool headerOver = shown.header != PopoverHeader::normal && wanted.header != shown.header;
    // Only the card's own fact counts: a shown heads-up is not over just because a reminder now
    // outranks it.
    const bool cardOver = shown.card != PopoverCard::none && !has(now, shown.card);
    const auto vacant = [](bool shows, bool over, bool wasVacant, bool showedBefore) {
        // For example, a heads-up card blank last time that is back in the model has over false,
        // but it was vacant and showed before, so it stays blank.
        return shows && (over || (wasVacant && showedBefore));
    };
    return {
        .header = vacant(shown.header != PopoverHeader::normal, headerOver, before.header,
                         shownBefore.header == shown.header),
        .card = vacant(shown.card != PopoverCard::none, cardOver, before.card, shownBefore.card == shown.card),
        .suppressionNote = vacant(shown.showsSuppressionNote, !wanted.showsSuppressionNote, before.suppressionNote,
                                  shownBefore.showsSuppressionNote),
        .samplingNote = vacant(shown.showsSamplingNote, !wanted.showsSamplingNote, before.samplingNote,
                               shownBefore.showsSamplingNote),
        .forcedNote =
            vacant(shown.showsForcedNote, !wanted.showsForcedNote, before.forcedNote, shownBefore.showsForcedNote),
    };
}

std::string popoverTitle(RestPhase phase, const std::string& line) {
    // Once a break is taken, the fixed line replaces the caller's.
    return phase == RestPhase::breakTaken ? "All rested. Come back whenever 😌" : line;
}

std::string vitalsLinkText(const std::vector<FolderGrowth>& growth, Date now, const Calendar& calendar) {
    // Only the first entry of growth is described; an empty list gives the invitation.
    if (growth.empty()) {
        return "What changed…";
    }
    const FolderGrowth& g = growth.front();
    return Copy::vitalsFolderName(g.id) + " " + Bytes::change(g.delta(), true) + " " +
           Copy::vitalsFolderSince(g.earlierDay, g.earlierDate, now, calendar);
}

} // namespace halvrick
