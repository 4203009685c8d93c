/*
 * Checks the debug menu in two ways: through the static rows function, which turns a MenuSnapshot
 * and a host into an ordered list of MenuRow entries, and through the perform method of a
 * DebugMenuItems built on the test model, which carries out one row. The fixture's choose helper
 * joins the two. It looks up a row by command and optional heat state among the rows for the
 * model's current snapshot, then hands that row to perform, so each test goes the same way a real
 * menu click does. The popover callback only counts its calls, which lets tests tell which host
 * reopens the popover.
 */
#include "menubar/DebugMenuItems.h"

#include "MenuTestSupport.h"
#include "model/ChallengeStore.h"

#include <functional>

namespace halvrick::menutest {
namespace {

using Command = MenuRow::Command;
using Host = DebugMenuItems::Host;

// The tray (statusItem) and the popover share these sixteen titles, with dashes standing for
// separators, and differ only in the rows appended after them.
TEST(DebugMenuItemsRowsTest, EachHostListsItsItemsInOrder) {
    const std::vector<std::string> shared{
        "Automatic (real load)",
        "Force Chill",
        "Force Warm",
        "Force Sweating",
        "Force Meltdown",
        "—",
        "Rest interval: 1 minute",
        "Ask for a rest now",
        "—",
        "Run the evening check now",
        "Seed a sample week",
        "Seed a challenge (day 7, 4 met)",
        "Seed a failed challenge (day 5)",
        "Clear the active challenge",
        "—",
        "Show a test heads-up",
    };
    std::vector<std::string> tray = shared;
    tray.insert(tray.end(), {"Wrapped with sample data", "Artwork Lab", "Clear ignored apps"});
    std::vector<std::string> popover = shared;
    popover.insert(popover.end(), {"Pretend the sampler is broken", "Clear ignored apps"});

    EXPECT_EQ(titles(DebugMenuItems::rows({}, Host::statusItem)), tray);
    EXPECT_EQ(titles(DebugMenuItems::rows({}, Host::popover)), popover);
    // exclusive must be true exactly for rows whose command is clearForcedState or forceState, so
    // those rows act as one radio-like group; every other row, separators included, must report
    // false.
    for (const MenuRow& r : DebugMenuItems::rows({}, Host::statusItem)) {
        EXPECT_EQ(r.exclusive, r.command == Command::clearForcedState || r.command == Command::forceState)
            << r.title;
    }
}

TEST(DebugMenuItemsRowsTest, TicksAndEnabledStatesFollowTheSnapshot) {
    // Each case starts from a default MenuSnapshot and lets change alter one field before the rows
    // are built.
    struct Case {
        const char* name;
        std::function<void(MenuSnapshot&)> change;
        // Titles that are ticked; every other toggle is not.
        std::vector<std::string> ticked;
        bool clearChallengeEnabled;
        bool clearIgnoredEnabled;
    };
    // The interval cases show that the one-minute row compares for exactly 60 seconds: 60 ticks
    // it, while 120 and 59.5 leave it unticked and do not round.
    const Case cases[] = {
        {"nothing forced or set", [](MenuSnapshot&) {}, {"Automatic (real load)"}, false, false},
        {"meltdown forced",
         [](MenuSnapshot& s) { s.forcedState = HeatState::meltdown; },
         {"Force Meltdown"},
         false,
         false},
        {"chill forced is not automatic",
         [](MenuSnapshot& s) { s.forcedState = HeatState::chill; },
         {"Force Chill"},
         false,
         false},
        {"one-minute interval",
         [](MenuSnapshot& s) { s.debugRestInterval = 60; },
         {"Automatic (real load)", "Rest interval: 1 minute"},
         false,
         false},
        {"another interval from the environment",
         [](MenuSnapshot& s) { s.debugRestInterval = 120; },
         {"Automatic (real load)"},
         false,
         false},
        {"almost a minute",
         [](MenuSnapshot& s) { s.debugRestInterval = 59.5; },
         {"Automatic (real load)"},
         false,
         false},
        {"a challenge runs",
         [](MenuSnapshot& s) { s.activeChallenge = true; },
         {"Automatic (real load)"},
         true,
         false},
        {"apps ignored",
         [](MenuSnapshot& s) { s.ignoredApps = true; },
         {"Automatic (real load)"},
         false,
         true},
        {"sampler pretending",
         [](MenuSnapshot& s) { s.simulatingSamplerFailure = true; },
         {"Automatic (real load)", "Pretend the sampler is broken"},
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuSnapshot snapshot;
        c.change(snapshot);
        // Every case is checked on both hosts, because each host builds its rows from the same
        // snapshot.
        for (const Host host : {Host::statusItem, Host::popover}) {
            const std::vector<MenuRow> rows = DebugMenuItems::rows(snapshot, host);
            std::vector<std::string> ticked;
            for (const MenuRow& r : rows) {
                if (r.checked) {
                    // A ticked row must also be checkable, so no plain command row can show a
                    // tick.
                    EXPECT_TRUE(r.checkable) << r.title;
                    ticked.push_back(r.title);
                }
            }
            std::vector<std::string> expected = c.ticked;
            // The sampler row only exists on the popover, so the tray's expected ticks drop it;
            // std::erase removes every element equal to that title.
            if (host == Host::statusItem) {
                std::erase(expected, "Pretend the sampler is broken");
            }
            EXPECT_EQ(ticked, expected);
            EXPECT_EQ(row(rows, "Clear the active challenge").enabled, c.clearChallengeEnabled);
            EXPECT_EQ(row(rows, "Clear ignored apps").enabled, c.clearIgnoredEnabled);
            // Seeding a sample week stays enabled in every case, whatever the snapshot holds.
            EXPECT_TRUE(row(rows, "Seed a sample week").enabled);
        }
    }
}

class DebugMenuItemsTest : public MenuTest {
protected:
    // Builds a fresh DebugMenuItems on each call, bound to the shared model and the given host;
    // its popover callback only bumps popoversShown.
    DebugMenuItems items(Host host) {
        return DebugMenuItems(*model, host, [this] { ++popoversShown; });
    }

    void choose(Host host, Command command, std::optional<HeatState> state = std::nullopt) {
        // Rows are rebuilt from the model's current snapshot, so the row found reflects whatever
        // earlier steps changed; a row matches only if its state equals the one asked for, and the
        // default std::nullopt picks rows that carry no heat state.
        for (const MenuRow& r : DebugMenuItems::rows(MenuSnapshot::of(*model), host)) {
            if (r.command == command && r.state == state) {
                EXPECT_TRUE(items(host).perform(r));
                return;
            }
        }
        // When no row matches, the test is marked failed but keeps running.
        ADD_FAILURE() << "no such item";
    }

    int popoversShown = 0;
};

TEST_F(DebugMenuItemsTest, ForcingAStateAndGoingBackToTheRealLoad) {
    // A forced state wins over the real load: both forcedState and state report meltdown, and the
    // popover's Force Meltdown row is then ticked.
    choose(Host::popover, Command::forceState, HeatState::meltdown);
    EXPECT_EQ(model->forcedState(), HeatState::meltdown);
    EXPECT_EQ(model->state(), HeatState::meltdown);
    EXPECT_TRUE(row(DebugMenuItems::rows(MenuSnapshot::of(*model), Host::popover), "Force Meltdown").checked);

    // Clearing from the other host also works, since both hosts act on the same model; neither
    // force command opens the popover.
    choose(Host::statusItem, Command::clearForcedState);
    EXPECT_EQ(model->forcedState(), std::nullopt);
    EXPECT_EQ(model->state(), HeatState::chill) << "the real load is idle";
    EXPECT_EQ(popoversShown, 0);
}

TEST_F(DebugMenuItemsTest, TheOneMinuteIntervalTogglesTheOverride) {
    struct Case {
        const char* minutes;
        bool ticked;
        std::optional<double> after;
    };
    // Set from the environment: only exactly one minute counts as on, and toggling it off clears it.
    const Case cases[] = {{nullptr, false, 60}, {"2", false, 60}, {"1", true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes ? c.minutes : "unset");
        world.environment.clear();
        if (c.minutes) {
            world.environment["HALVRICK_REST_MINUTES"] = c.minutes;
        }
        // Rebuilds the model so it starts from the environment just written.
        remakeModel();
        EXPECT_EQ(
            row(DebugMenuItems::rows(MenuSnapshot::of(*model), Host::statusItem), "Rest interval: 1 minute")
                .checked,
            c.ticked);
        choose(Host::statusItem, Command::oneMinuteInterval);
        EXPECT_EQ(model->rest().debugRestInterval(), c.after);
        // The coach's interval follows the override at once, or falls back to 3600 seconds when
        // none is set.
        EXPECT_EQ(model->rest().coach().config().restInterval, c.after.value_or(3600)) << "applied at once";
    }
}

TEST_F(DebugMenuItemsTest, AskingForARestPromptsUnlessABreakRuns) {
    ASSERT_EQ(model->rest().restPhase(), RestPhase::idle);
    choose(Host::popover, Command::askForRestNow);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::prompting);

    // Accepting the coach's rest and passing its events to handleRestEvents puts the model into
    // the resting phase, so a second request can be checked against a running break.
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), false);
    ASSERT_EQ(model->rest().restPhase(), RestPhase::resting);
    choose(Host::popover, Command::askForRestNow);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::resting);
}

TEST_F(DebugMenuItemsTest, TheTrayItemsOpenThePopoverAfterSeedingAndTheEveningCheck) {
    // Counts the days the ledger holds totals for, up to the world's current time.
    const auto days = [this] {
        return model->stats().ledger().allDailyTotals(world.now, world.calendar).size();
    };
    // From the popover, seeding only adds at least seven days of data; from the tray it also runs
    // the evening check and opens the popover, so popoversShown goes 0, 1, 1, 2 over the four
    // choices.
    choose(Host::popover, Command::seedSampleWeek);
    EXPECT_GE(days(), 7U);
    EXPECT_FALSE(model->habits().eveningSummary()) << "the popover's item only seeds";
    EXPECT_EQ(popoversShown, 0);

    choose(Host::statusItem, Command::seedSampleWeek);
    EXPECT_TRUE(model->habits().eveningSummary()) << "the tray's item runs the evening check as well";
    EXPECT_EQ(popoversShown, 1);

    model->habits().dismissEvening();
    choose(Host::popover, Command::runEveningCheckNow);
    EXPECT_TRUE(model->habits().eveningSummary());
    EXPECT_EQ(popoversShown, 1);
    choose(Host::statusItem, Command::runEveningCheckNow);
    EXPECT_EQ(popoversShown, 2);
}

TEST_F(DebugMenuItemsTest, SeedingAndClearingAChallenge) {
    // Seeding from the tray opens the popover (count 1), and the challenge is running with no
    // result yet.
    choose(Host::statusItem, Command::seedNearWinChallenge);
    ASSERT_TRUE(model->habits().activeChallenge());
    EXPECT_FALSE(model->habits().challengeResult());
    EXPECT_EQ(popoversShown, 1);
    EXPECT_TRUE(
        row(DebugMenuItems::rows(MenuSnapshot::of(*model), Host::popover), "Clear the active challenge")
            .enabled);

    // Day 5 with no day met can no longer be won, whatever was seeded before: it ends at once.
    choose(Host::popover, Command::seedFailedChallenge);
    EXPECT_FALSE(model->habits().activeChallenge());
    ASSERT_TRUE(model->habits().challengeResult());
    EXPECT_EQ(model->habits().challengeResult()->outcome, ChallengeResult::Outcome::failed);
    EXPECT_EQ(popoversShown, 1);

    // Seeding from the popover never opens it, so the count stays at 1.
    choose(Host::popover, Command::seedNearWinChallenge);
    ASSERT_TRUE(model->habits().activeChallenge());

    // A completed result is stored and saved first, so that clearing can be shown to remove the
    // stored result as well as the active challenge.
    model->habits().challenges().setLastResult(ChallengeResult(
        ChallengeKind::coolHead, "2026-02-01", "2026-02-07", 5, ChallengeResult::Outcome::completed));
    model->habits().challenges().save();
    choose(Host::popover, Command::clearChallenge);
    EXPECT_FALSE(model->habits().activeChallenge());
    EXPECT_FALSE(model->habits().challengeResult());
    // A new ChallengeStore read from the same defaults shows that the clearing reached storage,
    // not just the in-memory model.
    const ChallengeStore reloaded(*world.defaults);
    EXPECT_FALSE(reloaded.active()) << "the cleared challenge is saved";
    EXPECT_FALSE(reloaded.lastResult()) << "the stored result goes too";
}

TEST_F(DebugMenuItemsTest, SwitchesAndClearing) {
    choose(Host::popover, Command::showTestHeadsUp);
    EXPECT_TRUE(model->headsUpMessage());

    // The same command turns pretend failure on and then off again, and samplingFailed follows it
    // each time.
    choose(Host::popover, Command::pretendSamplerBroken);
    EXPECT_TRUE(model->simulatingSamplerFailure());
    EXPECT_TRUE(model->samplingFailed());
    choose(Host::popover, Command::pretendSamplerBroken);
    EXPECT_FALSE(model->samplingFailed());

    // An ignored app is saved first so that clearing can be checked both in the model and in the
    // saved ignoredAppNames map.
    model->blame().setIgnoredNames({{fakes::app("Browser").id, "Browser"}});
    model->blame().saveIgnored();
    choose(Host::statusItem, Command::clearIgnoredApps);
    EXPECT_TRUE(model->blame().ignoredNames().empty());
    EXPECT_EQ(world.defaults->getStringMap("ignoredAppNames"), (std::map<std::string, std::string>{}));

    // Window items belong to the host.
    EXPECT_FALSE(items(Host::statusItem).perform(MenuRow::item(Command::artworkLab, "Artwork Lab")));
}

} // namespace
} // namespace halvrick::menutest
