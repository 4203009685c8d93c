/*
 * Tests HabitsModel's evening summary and its challenge results against a fixed Berlin clock, a
 * ledger in memory, a fake notifier and a hub that records each announcement. The fixture seeds
 * the ledger first and then calls make(), so the model is built over data already in place.
 * Calling make() again builds a new model over the same settings, defaults and stats, which is how
 * the tests stand in for a restart. Because the lambdas read `now`, `calendar` and `free` at each
 * call, a test moves the model's clock or the person's availability just by assigning to them.
 */
#include "model/HabitsModel.h"

#include "SamplingFakes.h"
#include "TestApplication.h"
#include "core/FaceState.h"
#include "core/StatsLedger.h"
#include "model/Copy.h"
#include "model/Defaults.h"
#include "model/SettingsStore.h"
#include "model/StatsStore.h"

#include <functional>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

namespace halvrick {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The habits alone: a fixed clock in Berlin, a ledger in memory, and a hub that records what it is asked
// to say and answers whether the person may be interrupted as told.
class HabitsModelTest : public testing::Test {
protected:
    // The end-of-day check and notifications are switched on before any model is built, so every
    // test starts with the evening able to fire.
    HabitsModelTest() {
        testApplication();
        settings.setEndOfDayEnabled(true);
        settings.setNotificationsEnabled(true);
    }

    // The lambdas capture `this`, so the model always sees the fixture's current `now`, `calendar`
    // and `free`. A second call replaces the model but leaves the stores alone.
    void make() {
        model = std::make_unique<HabitsModel>(
            settings, notifier, defaults, stats,
            HabitsModel::Services{
                .now = [this] { return now; }, .calendar = [this] { return calendar; }, .canNotify = true},
            HabitsModel::Hub{.announce =
                                 [this](const std::string& text, const std::optional<PeaFace>& face,
                                        std::optional<double>) {
                                     // Only the text and the face are kept; the third argument is
                                     // ignored, so no test can check it.
                                     said.push_back({text, face});
                                 },
                             .heat = [] { return HeatState::warm; },
                             .mayInterrupt = [this] { return free; }});
    }

    // An hour at the computer on the fixture's day.
    void worked() { stats.ledger().addActive(3600, calendar.date(2026, 3, 5, 15, 0, 0), calendar); }

    struct Said {
        std::string text;
        std::optional<PeaFace> face;
    };

    Calendar calendar{"Europe/Berlin"};
    // 18:45 Berlin time on 2026-03-05, the day the evening tests expect as their day key.
    Date now = calendar.date(2026, 3, 5, 18, 45, 0);
    Defaults defaults{std::nullopt};
    SettingsStore settings{defaults};
    fakes::FakeNotifier notifier;
    // The ledger's clocks read the fixture's `now` and `calendar`, so the ledger and the model
    // agree on the current day; the monotonic clock always returns the same default value.
    StatsStore stats{30,
                     LedgerFile::Clocks{[this] { return now; }, [this] { return calendar; },
                                        [] { return LedgerFile::MonotonicTime(); }},
                     std::nullopt};
    // Answered by mayInterrupt. While it is false the evening must not fire.
    bool free = true;
    std::vector<Said> said;
    std::unique_ptr<HabitsModel> model;
};

// Trace: at 18:45 the person is busy, so nothing fires. Thirty seconds later nothing fires either,
// because the model checks at most once a minute. At 18:46 the evening fires once. An hour later
// there is no second announcement, and a dismissal survives a rebuilt model.
TEST_F(HabitsModelTest, TheEveningFiresOnceInItsWindowAndOnlyWhenThePersonIsFree) {
    worked();
    make();
    free = false;
    model->check(now);
    EXPECT_EQ(model->eveningSummary(), std::nullopt);
    EXPECT_THAT(said, IsEmpty());

    free = true;
    now += 30;
    model->check(now);
    EXPECT_EQ(model->eveningSummary(), std::nullopt) << "checked at most once a minute";

    now += 30;
    model->check(now);
    ASSERT_TRUE(model->eveningSummary());
    EXPECT_EQ(model->eveningSummary()->dayKey, "2026-03-05");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, Copy::eveningAnnouncement);
    EXPECT_EQ(said[0].face, face(FaceState::hello, HeatState::warm));
    EXPECT_THAT(notifier.sent,
                ElementsAre(Pair("evening-check", Copy::eveningNotification(*model->eveningSummary()))));

    now += 3600;
    model->check(now);
    EXPECT_EQ(said.size(), 1u);

    model->dismissEvening();
    EXPECT_EQ(model->eveningSummary(), std::nullopt);
    EXPECT_EQ(said.back().text, Copy::eveningGoodnight);
    EXPECT_THAT(notifier.removed, ElementsAre("evening-check"));
    // The rebuilt model reads the same defaults, so the dismissed day recorded there keeps the
    // restored evening away.
    make();
    model->restoreEvening(now);
    EXPECT_EQ(model->eveningSummary(), std::nullopt) << "a dismissed evening stays away after a restart";
}

TEST_F(HabitsModelTest, AShortDayHasNoEvening) {
    // 299 seconds of activity is expected to give no summary, while the hour recorded by worked()
    // does.
    stats.ledger().addActive(299, calendar.date(2026, 3, 5, 15, 0, 0), calendar);
    make();
    model->check(now);
    EXPECT_EQ(model->eveningSummary(), std::nullopt);
    EXPECT_THAT(notifier.sent, IsEmpty());
}

TEST_F(HabitsModelTest, AWonChallengeIsSpokenAndNotifiedOnlyWhenAnnounced) {
    // A break on each of the seven days, today's included.
    for (int day = 0; day <= 6; ++day) {
        // Days 0 to 6 back from now make seven days, each with ten active minutes and one break,
        // so a challenge started six days ago has every day met.
        const Date date = calendar.addingDays(-day, now);
        stats.ledger().addActive(600, date, calendar);
        stats.ledger().recordBreakTaken(date, calendar);
    }
    make();
    model->startChallenge(ChallengeKind::breakHabit, calendar.addingDays(-6, now));
    ASSERT_TRUE(model->activeChallenge());
    // Passing true asks for the result to be announced: one spoken line with the celebrating face
    // and one "challenge" notification carrying the same text.
    model->evaluateChallenges(now, true);
    EXPECT_EQ(model->activeChallenge(), std::nullopt);
    ASSERT_TRUE(model->challengeResult());
    EXPECT_EQ(model->challengeResult()->outcome, ChallengeResult::Outcome::completed);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, Copy::challengeAnnouncement(*model->challengeResult()));
    EXPECT_EQ(said[0].face, face(FaceState::celebrating, HeatState::warm));
    EXPECT_THAT(notifier.sent, ElementsAre(Pair("challenge", said[0].text)));

    said.clear();
    notifier.sent.clear();
    model->startChallenge(ChallengeKind::breakHabit, calendar.addingDays(-6, now));
    // Passing false still settles the challenge but stays silent.
    model->evaluateChallenges(now, false);
    EXPECT_TRUE(model->challengeResult());
    EXPECT_THAT(said, IsEmpty());
    EXPECT_THAT(notifier.sent, IsEmpty());
}

// The debug item's card is there to be looked at: with the evening check off, or turned off and moved
// while it shows, it stays through the minutes' checks until it is dismissed.
TEST_F(HabitsModelTest, AnEveningRunByHandStaysUntilDismissedWhateverTheCheck) {
    const struct {
        const char* name;
        bool checkOn;
    } cases[] = {{"check off", false}, {"check on, then off", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys survive make() in the shared defaults, so they are cleared to keep one case's
        // evening from showing up in the next.
        defaults.remove("eveningFiredDay");
        defaults.remove("eveningDismissedDay");
        settings.setEndOfDayEnabled(c.checkOn);
        make();
        said.clear();
        model->runEveningCheckNow();
        ASSERT_TRUE(model->eveningSummary());
        EXPECT_EQ(model->eveningSummary()->dayKey, "2026-03-05");
        EXPECT_EQ(said.size(), 1u);

        // The check is turned off while the card shows. The five minute checks, the end-of-day
        // minute moved to 20:00 and the restore must all leave the card in place.
        settings.setEndOfDayEnabled(false);
        for (int minute = 1; minute <= 5; ++minute) {
            model->check(now + 60 * minute);
        }
        settings.setEndOfDayMinute(20 * 60);
        model->check(now + 360);
        model->restoreEvening(now + 420);
        EXPECT_TRUE(model->eveningSummary()) << "still on show";

        model->dismissEvening();
        EXPECT_EQ(model->eveningSummary(), std::nullopt);
        model->check(now + 480);
        model->restoreEvening(now + 480);
        EXPECT_EQ(model->eveningSummary(), std::nullopt) << "dismissed, it stays away";
        // The minute is set back to 18:30 so that the next case starts from it.
        settings.setEndOfDayMinute(18 * 60 + 30);
    }
}

// However the ledger stood, the failed challenge seeds as one: started four days ago, none of them met,
// and so lost on its fifth day.
TEST_F(HabitsModelTest, AFailedChallengeSeedsAsFailedWhateverWasSeededBefore) {
    const struct {
        const char* name;
        std::function<void(HabitsModel&)> before;
    } cases[] = {
        {"an empty ledger", [](HabitsModel&) {}},
        {"a sample week", [](HabitsModel& m) { m.seedSampleWeek(); }},
        {"the nearly won challenge", [](HabitsModel& m) { m.seedChallengeForDebug(6, 4); }},
        {"a break on each past day",
         [this](HabitsModel&) {
             for (int day = 1; day <= 6; ++day) {
                 stats.ledger().recordBreakTaken(calendar.addingDays(-day, now), calendar);
                 // Each past day gets two breaks, a ledger that would help a challenge as much as
                 // possible.
                 stats.ledger().recordBreakTaken(calendar.addingDays(-day, now), calendar);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty ledger and a fresh model before its own seeding runs.
        stats.ledger().reset();
        make();
        c.before(*model);
        said.clear();

        // Seeding (4, 0) is expected to give a failed challenge from 2026-03-01, four days before
        // now, to today with none met, whatever the ledger held before.
        model->seedChallengeForDebug(4, 0);
        EXPECT_EQ(model->activeChallenge(), std::nullopt);
        ASSERT_TRUE(model->challengeResult());
        EXPECT_EQ(*model->challengeResult(),
                  ChallengeResult(ChallengeKind::breakHabit, "2026-03-01", "2026-03-05", 0,
                                  ChallengeResult::Outcome::failed));
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.back().text, Copy::challengeAnnouncement(*model->challengeResult()));
    }
}

} // namespace
} // namespace halvrick
