#pragma once

#include "core/Calendar.h"
#include "core/Date.h"
#include "core/FolderGrowth.h"
#include "core/RestPhase.h"

#include <optional>
#include <string>
#include <vector>

namespace halvrick {

class AppModel;

// What the popover's shape depends on, read from the model at one moment.
struct PopoverSnapshot {
    bool coolingDown = false;
    RestPhase restPhase = RestPhase::idle;
    bool hasReminder = false;
    bool hasHeadsUp = false;
    bool hasEveningSummary = false;
    bool wrappedReady = false;
    bool hasSuppressionNote = false;
    bool samplingFailed = false;
    bool showsDebug = false;
    bool isForced = false;

    static PopoverSnapshot of(const AppModel& model, bool showsDebug);
};

// Which view heads the popover: the pea with its line, or the card of a break under way.
enum class PopoverHeader { normal, coolDown, restPrompt, nap };

// The one card the middle shows, if any, in order of precedence.
enum class PopoverCard { none, reminder, headsUp, evening, wrapped };

struct PopoverLayout {
    PopoverHeader header = PopoverHeader::normal;
    int scrollMaxHeight = 0;
    PopoverCard card = PopoverCard::none;
    bool showsHabitStrip = false;
    bool showsVitalsLink = false;
    bool showsSuppressionNote = false;
    bool showsSamplingNote = false;
    bool showsDebugReadout = false;
    bool showsForcedNote = false;

    friend bool operator==(const PopoverLayout&, const PopoverLayout&) = default;
};

inline constexpr int popoverScrollMaxHeight = 420;
// While a break or a cool-down heads the popover, the middle gives it room.
inline constexpr int popoverRestFlowScrollMaxHeight = 250;

// A break is offered, a nap is running or the user is breathing.
bool isInRestFlow(const PopoverSnapshot& snapshot);
PopoverLayout popoverLayout(const PopoverSnapshot& snapshot);

// What the popover goes by while it holds still (for the pointer resting on it, or for the control the
// keyboard reached), given the model as `shown` last and as it is `now`, fact by fact. A fact whose change
// would change the layout keeps the value shown, whether it brings something in or takes something away, so
// that no control moves under a click; what went keeps its room (vacantParts). What the person's own input
// changed, from `beforeInput` (the model as their last click or key found it) to `now`, shows at once.
PopoverSnapshot heldSnapshot(const PopoverSnapshot& shown, const PopoverSnapshot& now,
                             const std::optional<PopoverSnapshot>& beforeInput);

// The parts of a held layout whose moment is over: a break's card, a card or a note that the layout shows
// though the model no longer has it. Each keeps its room, blank, until the hold ends: kept, it would show
// what is gone and answer for it (a heads-up run out, a break or reminder answered elsewhere). The habit
// strip and the vitals link stay as they are: what they show and open is still there.
struct PopoverVacancy {
    bool header = false;
    bool card = false;
    bool suppressionNote = false;
    bool samplingNote = false;
    bool forcedNote = false;

    friend bool operator==(const PopoverVacancy&, const PopoverVacancy&) = default;
};

// Which parts of `shown`, the layout held, are over in the model as it is `now`. A part that was blank
// (`before`, in `shownBefore`) stays blank while the layout shows the same part: what comes back to it is
// new, and waits like anything that comes.
PopoverVacancy vacantParts(const PopoverLayout& shown, const PopoverSnapshot& now,
                           const PopoverLayout& shownBefore, const PopoverVacancy& before);

// The header's first line.
std::string popoverTitle(RestPhase phase, const std::string& line);

// The vitals link: how the first grown folder changed, else an invitation to look.
std::string vitalsLinkText(const std::vector<FolderGrowth>& growth, Date now, const Calendar& calendar);

} // namespace halvrick
