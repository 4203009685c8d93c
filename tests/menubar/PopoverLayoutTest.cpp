/*
 * Tests for the pure functions that decide what the menu-bar popover shows. popoverLayout turns a
 * PopoverSnapshot of model state into a PopoverLayout: which header, which single card, which
 * notes and strips, and how tall the scroll area may be. heldSnapshot and vacantParts work on top
 * of that while the pointer rests on the popover. heldSnapshot blends the snapshot taken when the
 * popover was shown with the current one, and vacantParts reports which parts must stay blank. The
 * popover title, the vitals link text and the pea's pupil offset are tested as separate pure
 * helpers.
 */
#include "menubar/PopoverLayout.h"
#include "pea/CursorPeaView.h"

#include <gtest/gtest.h>

namespace halvrick {
namespace {

// Only the phase is set and every other field keeps its default; the notes test below relies on
// those defaults being all off.
PopoverSnapshot inPhase(RestPhase phase) {
    PopoverSnapshot s;
    s.restPhase = phase;
    return s;
}

// Takes the snapshot by value, so callers can layer card flags onto any phase without touching the
// original.
PopoverSnapshot withCards(PopoverSnapshot s, bool reminder, bool headsUp, bool evening, bool wrapped) {
    s.hasReminder = reminder;
    s.hasHeadsUp = headsUp;
    s.hasEveningSummary = evening;
    s.wrappedReady = wrapped;
    return s;
}

TEST(PopoverLayoutTest, HeaderScrollHeightAndWhatTheMiddleShows) {
    PopoverSnapshot coolingWhileActive = inPhase(RestPhase::active);
    coolingWhileActive.coolingDown = true;
    PopoverSnapshot coolingWhilePrompting = inPhase(RestPhase::prompting);
    coolingWhilePrompting.coolingDown = true;

    struct Case {
        const char* name;
        PopoverSnapshot snapshot;
        PopoverHeader header;
        int maxHeight;
        PopoverCard card;
        bool habits;
    };
    // Turns on all four card sources, so these rows show whether a phase suppresses cards
    // altogether or only hides the habits.
    const auto allCards = [](RestPhase phase) { return withCards(inPhase(phase), true, true, true, true); };
    for (const Case& c : {
             Case{"idle", inPhase(RestPhase::idle), PopoverHeader::normal, 420, PopoverCard::none, true},
             Case{"active", inPhase(RestPhase::active), PopoverHeader::normal, 420, PopoverCard::none, true},
             Case{"break taken", inPhase(RestPhase::breakTaken), PopoverHeader::normal, 420, PopoverCard::none, true},
             Case{"snoozed keeps the card, not the habits", allCards(RestPhase::snoozed), PopoverHeader::normal, 420,
                  PopoverCard::reminder, false},
             Case{"prompting", allCards(RestPhase::prompting), PopoverHeader::restPrompt, 250, PopoverCard::none,
                  false},
             Case{"resting", allCards(RestPhase::resting), PopoverHeader::nap, 250, PopoverCard::none, false},
             Case{"cool-down", coolingWhileActive, PopoverHeader::coolDown, 250, PopoverCard::none, false},
             Case{"cool-down before the prompt", coolingWhilePrompting, PopoverHeader::coolDown, 250,
                  PopoverCard::none, false},
         }) {
        // Labels a failing expectation with the row's name, since one loop covers every phase.
        SCOPED_TRACE(c.name);
        const PopoverLayout layout = popoverLayout(c.snapshot);
        EXPECT_EQ(layout.header, c.header);
        EXPECT_EQ(layout.scrollMaxHeight, c.maxHeight);
        EXPECT_EQ(layout.card, c.card);
        EXPECT_EQ(layout.showsHabitStrip, c.habits);
        // The vitals link is expected to appear and disappear together with the habit strip in
        // every phase listed here.
        EXPECT_EQ(layout.showsVitalsLink, c.habits);
    }
}

// The rows pin a strict ranking of reminder, then heads-up, then evening summary, then wrapped.
// Each row clears the winner of the row before, so the next source in rank order surfaces.
TEST(PopoverLayoutTest, OneCardByPrecedence) {
    struct Case {
        bool reminder, headsUp, evening, wrapped;
        PopoverCard card;
    };
    for (const Case& c : {
             Case{true, true, true, true, PopoverCard::reminder},
             Case{false, true, true, true, PopoverCard::headsUp},
             Case{false, false, true, true, PopoverCard::evening},
             Case{false, false, false, true, PopoverCard::wrapped},
             Case{false, false, false, false, PopoverCard::none},
             Case{true, false, false, false, PopoverCard::reminder},
         }) {
        // The four flags identify the row, since the cases have no names.
        SCOPED_TRACE(testing::Message() << c.reminder << c.headsUp << c.evening << c.wrapped);
        EXPECT_EQ(popoverLayout(withCards(inPhase(RestPhase::active), c.reminder, c.headsUp, c.evening, c.wrapped)).card,
                  c.card);
    }
}

TEST(PopoverLayoutTest, NotesShowInTheRestFlowToo) {
    for (const RestPhase phase : {RestPhase::idle, RestPhase::prompting, RestPhase::resting}) {
        PopoverSnapshot s = inPhase(phase);
        // Checks the default first, so that the later expectations show each flag switching its
        // note on rather than it being on already.
        EXPECT_FALSE(popoverLayout(s).showsSuppressionNote || popoverLayout(s).showsSamplingNote ||
                     popoverLayout(s).showsDebugReadout || popoverLayout(s).showsForcedNote);
        s.hasSuppressionNote = true;
        s.samplingFailed = true;
        s.showsDebug = true;
        s.isForced = true;
        const PopoverLayout layout = popoverLayout(s);
        EXPECT_TRUE(layout.showsSuppressionNote);
        EXPECT_TRUE(layout.showsSamplingNote);
        EXPECT_TRUE(layout.showsDebugReadout);
        EXPECT_TRUE(layout.showsForcedNote);
    }
}

// After a break the fixed rested title replaces whatever line is passed in; the other phases
// listed pass the line through unchanged.
TEST(PopoverLayoutTest, TitleAfterABreakIgnoresTheLine) {
    EXPECT_EQ(popoverTitle(RestPhase::breakTaken, "Toasty."), "All rested. Come back whenever 😌");
    for (const RestPhase phase : {RestPhase::idle, RestPhase::active, RestPhase::snoozed}) {
        EXPECT_EQ(popoverTitle(phase, "Toasty."), "Toasty.");
    }
}

TEST(PopoverLayoutTest, VitalsLinkText) {
    // The calendar is built from a named time zone, so labels such as "since yesterday" are judged
    // by local days in that zone.
    const Calendar calendar("Europe/Berlin");
    const Date now = calendar.date(2026, 3, 5, 9, 0, 0);
    EXPECT_EQ(vitalsLinkText({}, now, calendar), "What changed…");

    const std::vector<FolderGrowth> grown{
        FolderGrowth("downloads", 1'000'000'000, 2'500'000'000, "2026-03-04", std::nullopt),
        FolderGrowth("desktop", 0, 9'000'000'000, "2026-03-01", std::nullopt)};
    // The desktop folder grew more, yet only the first entry in the list is reported. Downloads
    // going from 1.0 to 2.5 GB shows as "+1.5 GB", with one decimal place and a capitalised name.
    EXPECT_EQ(vitalsLinkText(grown, now, calendar), "Downloads +1.5 GB since yesterday") << "the first folder only";

    // A folder that shrank is a negative change, never a wrapped unsigned difference.
    const std::vector<FolderGrowth> shrunk{
        FolderGrowth("documents", 3'000'000'000, 2'000'000'000, "2026-03-04", now - 10 * 3600)};
    // Going from 3.0 to 2.0 GB gives "−1.0 GB", written with the Unicode minus sign. Passing a
    // time ten hours before now as the last argument switches the wording to "since last night".
    EXPECT_EQ(vitalsLinkText(shrunk, now, calendar), "Documents \u22121.0 GB since last night");
}

// The expected values fit the pointer's offset from the centre divided by half the width, times
// 1.2, then clamped to ±0.8. For example, x 16 of 64 gives (16−32)/32·1.2 = −0.6.
TEST(PopoverLayoutTest, PupilsFollowThePointerAcrossThePea) {
    struct Case {
        double x, width, pupil;
    };
    for (const Case& c : {
             Case{0, 64, -0.8},     // clamped from -1.2
             Case{32, 64, 0},
             Case{64, 64, 0.8},
             Case{16, 64, -0.6},
             Case{48, 64, 0.6},
             Case{-20, 64, -0.8},   // reported just outside
             Case{0.5, 0, 0},       // no width yet: measured against one point
         }) {
        SCOPED_TRACE(testing::Message() << c.x << " of " << c.width);
        // A tolerance is used because the expected pupil positions come from floating-point
        // arithmetic.
        EXPECT_NEAR(CursorPeaView::pupilFor(c.x, c.width), c.pupil, 1e-9);
    }
}

// While the pointer rests on the popover nothing moves: what comes of itself waits, what goes keeps its
// room, blank where what it showed is over, and what the person's own input changed shows.
TEST(PopoverLayoutTest, WhatWaitsAndWhatKeepsItsRoomUnderThePointer) {
    // Each variant below changes one thing from the active base, so every case isolates a single
    // part of the layout.
    const PopoverSnapshot active = inPhase(RestPhase::active);
    PopoverSnapshot cooling = active;
    cooling.coolingDown = true;
    PopoverSnapshot suppressed = active;
    suppressed.hasSuppressionNote = true;
    PopoverSnapshot samplerDown = active;
    samplerDown.samplingFailed = true;
    PopoverSnapshot forced = active;
    forced.isForced = true;
    const PopoverSnapshot headsUp = withCards(active, false, true, false, false);
    const PopoverSnapshot reminder = withCards(active, true, false, false, false);
    const PopoverSnapshot reminderOverHeadsUp = withCards(active, true, true, false, false);
    const PopoverSnapshot evening = withCards(active, false, false, true, false);

    struct Case {
        const char* name;
        PopoverSnapshot shown;
        PopoverSnapshot now;
        // When set, this is the model just before the person's own input. Differences between it
        // and now count as that person's doing and show at once instead of waiting.
        std::optional<PopoverSnapshot> beforeInput;
        PopoverHeader header;
        PopoverCard card;
        bool habits;
        bool suppressionNote;
        PopoverVacancy vacant;
    };
    for (const Case& c : {
             Case{"a break offered waits", headsUp,
                  withCards(inPhase(RestPhase::prompting), false, true, false, false), std::nullopt,
                  PopoverHeader::normal, PopoverCard::headsUp, true, false, {}},
             Case{"a card that comes waits", active, reminder, std::nullopt, PopoverHeader::normal,
                  PopoverCard::none, true, false, {}},
             Case{"a heads-up that runs out keeps its room", headsUp, active, std::nullopt, PopoverHeader::normal,
                  PopoverCard::headsUp, true, false, {.card = true}},
             Case{"a card that goes keeps its room, the one that came waits", headsUp, reminder, std::nullopt,
                  PopoverHeader::normal, PopoverCard::headsUp, true, false, {.card = true}},
             Case{"a reminder answered elsewhere keeps its room, what it uncovers waits", reminderOverHeadsUp,
                  headsUp, std::nullopt, PopoverHeader::normal, PopoverCard::reminder, true, false,
                  {.card = true}},
             Case{"a card outranked by one that comes stays as it is", evening,
                  withCards(active, true, false, true, false), std::nullopt, PopoverHeader::normal,
                  PopoverCard::evening, true, false, {}},
             Case{"a break answered elsewhere keeps its room", inPhase(RestPhase::prompting),
                  inPhase(RestPhase::snoozed), std::nullopt, PopoverHeader::restPrompt, PopoverCard::none, false,
                  false, {.header = true}},
             Case{"a break taken elsewhere keeps its room, the nap waits", inPhase(RestPhase::prompting),
                  inPhase(RestPhase::resting), std::nullopt, PopoverHeader::restPrompt, PopoverCard::none, false,
                  false, {.header = true}},
             Case{"a cool-down that ends keeps its room, the habits wait", cooling, active, std::nullopt,
                  PopoverHeader::coolDown, PopoverCard::none, false, false, {.header = true}},
             Case{"the habits back from a snooze wait", inPhase(RestPhase::snoozed), active, std::nullopt,
                  PopoverHeader::normal, PopoverCard::none, false, false, {}},
             Case{"a snooze leaves the habits in place, still true", active, inPhase(RestPhase::snoozed),
                  std::nullopt, PopoverHeader::normal, PopoverCard::none, true, false, {}},
             Case{"a note that comes waits, one that goes keeps its room", suppressed, samplerDown, std::nullopt,
                  PopoverHeader::normal, PopoverCard::none, true, true, {.suppressionNote = true}},
             Case{"the sampler back and the debug menu's state cleared keep their notes' room", [&] {
                      // The lambda is invoked on the spot to build a snapshot with two notes on at
                      // once, so both leaving together can be checked.
                      PopoverSnapshot s = samplerDown;
                      s.isForced = true;
                      return s;
                  }(),
                  active, std::nullopt, PopoverHeader::normal, PopoverCard::none, true, false,
                  {.samplingNote = true, .forcedNote = true}},
             Case{"the person's own answer shows", inPhase(RestPhase::prompting), cooling,
                  inPhase(RestPhase::prompting), PopoverHeader::coolDown, PopoverCard::none, false, false, {}},
             Case{"the person's own answer takes its card away", reminder, active, reminder, PopoverHeader::normal,
                  PopoverCard::none, true, false, {}},
             Case{"the person's own poke shows its heads-up", active, headsUp, active, PopoverHeader::normal,
                  PopoverCard::headsUp, true, false, {}},
             Case{"input that changed nothing lets nothing in", active, reminder, reminder,
                  PopoverHeader::normal, PopoverCard::none, true, false, {}},
             Case{"input that changed nothing lets nothing out", forced, active, active, PopoverHeader::normal,
                  PopoverCard::none, true, false, {.forcedNote = true}},
         }) {
        SCOPED_TRACE(c.name);
        // The layout at the moment of showing is the reference that vacantParts compares against
        // to find parts that have gone.
        const PopoverLayout onShow = popoverLayout(c.shown);
        // The held snapshot, not the live one, drives what is drawn while the pointer rests on the
        // popover.
        const PopoverLayout layout = popoverLayout(heldSnapshot(c.shown, c.now, c.beforeInput));
        EXPECT_EQ(layout.header, c.header);
        EXPECT_EQ(layout.card, c.card);
        EXPECT_EQ(layout.showsHabitStrip, c.habits);
        EXPECT_EQ(layout.showsSuppressionNote, c.suppressionNote);
        // The scroll height has to follow the header that is held, not the model's current phase.
        // For example, a held rest prompt keeps the rest-flow height even after the model has
        // moved to snoozed.
        EXPECT_EQ(layout.scrollMaxHeight, c.header == PopoverHeader::normal ? popoverScrollMaxHeight
                                                                            : popoverRestFlowScrollMaxHeight);
        // An empty vacancy is passed as the previous state, so each case measures only what went
        // away since the popover was shown.
        EXPECT_EQ(vacantParts(layout, c.now, onShow, {}), c.vacant);
    }
}

// A part left blank stays blank while the layout holds it: what comes back to it is new and waits its turn.
TEST(PopoverLayoutTest, ARoomKeptBlankStaysBlankForWhatComesBack) {
    const PopoverSnapshot active = inPhase(RestPhase::active);
    const PopoverSnapshot headsUp = withCards(active, false, true, false, false);
    const PopoverSnapshot reminder = withCards(active, true, false, false, false);
    PopoverSnapshot suppressed = active;
    suppressed.hasSuppressionNote = true;
    const PopoverSnapshot prompting = inPhase(RestPhase::prompting);

    struct Case {
        const char* name;
        // The layout held now and at the last refresh, the model now, and what was blank then.
        PopoverSnapshot shown;
        // Comparing this with the layout held now lets vacantParts tell whether the content in a
        // part was replaced or is still the same.
        PopoverSnapshot shownBefore;
        PopoverSnapshot now;
        PopoverVacancy before;
        PopoverVacancy vacant;
    };
    for (const Case& c : {
             Case{"a new heads-up into the room of one that ran out", headsUp, headsUp, headsUp, {.card = true},
                  {.card = true}},
             Case{"a new prompt into the room of one answered elsewhere", prompting, prompting, prompting,
                  {.header = true}, {.header = true}},
             Case{"a note back into its room", suppressed, suppressed, suppressed, {.suppressionNote = true},
                  {.suppressionNote = true}},
             Case{"still gone", headsUp, headsUp, active, {.card = true}, {.card = true}},
             Case{"the person's own input put another card there", reminder, headsUp, reminder, {.card = true},
                  {}},
             Case{"a card on show that was never blank", headsUp, headsUp, headsUp, {}, {}},
         }) {
        SCOPED_TRACE(c.name);
        // In most rows the held layout is unchanged, so a part blank before stays blank even when
        // the model offers that content again. Blanks clear only when the held layout itself put
        // something new in, as in the person's-own-input row.
        EXPECT_EQ(vacantParts(popoverLayout(c.shown), c.now, popoverLayout(c.shownBefore), c.before), c.vacant);
    }
}

} // namespace
} // namespace halvrick
