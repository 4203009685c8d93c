/*
 * Checks focusMove, a pure function that decides from a FocusFacts value where keyboard focus
 * should go after the popover refreshes or opens. It can leave the focus where it is, move it to a
 * neighbour, move it to the header card or the rest prompt, or only announce the prompt. The table
 * walks through each case by name.
 */
#include "menubar/PopoverFocus.h"

#include <gtest/gtest.h>
#include <vector>

namespace halvrick {
namespace {

TEST(PopoverFocusRules, TheFocusMovesOnlyWhereItTakesNobodys) {
    struct Case {
        const char* name;
        FocusFacts facts;
        FocusMove move;
    };
    using H = PopoverHeader;
    // Fields left out of a case take their defaults. The case where the cool-down ended under the
    // focus leaves focusShows unset and gets the same answer as focusShows = false.
    const std::vector<Case> cases{
        {"an ordinary refresh leaves the focus",
         {.header = H::normal, .hadFocus = true, .focusShows = true},
         FocusMove::stay},
        {"nothing had the focus", {.header = H::normal}, FocusMove::stay},
        {"the control went",
         {.header = H::normal, .hadFocus = true, .focusShows = false},
         FocusMove::toNeighbour},
        {"the cool-down ended under the focus",
         {.header = H::normal, .hadFocus = true},
         FocusMove::toNeighbour},
        {"Qt or the view moved it on as its control went",
         {.header = H::normal, .hadFocus = true, .focusShows = false, .focusMovedOn = true},
         FocusMove::stay},
        {"opening on the break",
         {.opening = true, .header = H::nap, .hadFocus = true, .focusShows = true},
         FocusMove::toHeaderCard},
        {"opening on the cool-down", {.opening = true, .header = H::coolDown}, FocusMove::toHeaderCard},
        {"opening on the ordinary header keeps what the panel kept",
         {.opening = true, .header = H::normal, .hadFocus = true, .focusShows = true},
         FocusMove::stay},
        {"opening on the prompt",
         {.opening = true, .header = H::restPrompt, .hadFocus = true, .focusShows = true},
         FocusMove::toPrompt},
        {"the prompt comes to a popover nobody focused",
         {.header = H::restPrompt, .promptArrives = true},
         FocusMove::toPrompt},
        {"the prompt hides the focused control",
         {.header = H::restPrompt, .promptArrives = true, .hadFocus = true, .focusShows = false},
         FocusMove::toPrompt},
        {"the prompt comes beside the person's control",
         {.header = H::restPrompt, .promptArrives = true, .hadFocus = true, .focusShows = true},
         FocusMove::sayPrompt},
        {"the prompt stays on show",
         {.header = H::restPrompt, .hadFocus = true, .focusShows = true},
         FocusMove::stay},
    };
    // SCOPED_TRACE names the failing case, because the table has a single EXPECT.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusMove(c.facts), c.move);
    }
}

} // namespace
} // namespace halvrick
