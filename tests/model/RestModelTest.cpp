#include "model/RestModel.h"

#include "SamplingFakes.h"
#include "TestApplication.h"
#include "core/CoolDownPattern.h"
#include "model/Copy.h"
#include "model/Defaults.h"
#include "model/SettingsStore.h"
#include "sampling/PresenceTracker.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halvrick {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The break coach alone: a fixed clock, delayed tasks run by hand, a person who just typed, and a hub
// that only records what it is asked.
class RestModelTest : public testing::Test {
protected:
    class Typing : public IdleReader {
    public:
        std::optional<double> idleSeconds() override { return 0; }
    };

    RestModelTest() {
        testApplication();
        settings.setNotificationsEnabled(true);
        settings.setSoundsEnabled(true);
        PresenceTracker::Facilities facilities;
        facilities.idleReaders.push_back(std::make_unique<Typing>());
        facilities.monotonicNow = [this] { return seconds; };
        facilities.wallNow = [this] { return now; };
        facilities.calendar = [] { return Calendar("Europe/Berlin"); };
        model = std::make_unique<RestModel>(
            Config::defaults(), settings, notifier, std::make_shared<PresenceTracker>(std::move(facilities)),
            RestModel::Services{
                .now = [this] { return now; },
                .monotonic =
                    [this] {
                        return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(seconds));
                    },
                .random = [](std::size_t) { return std::size_t(0); },
                .after = [this](double delay,
                                std::function<void()> task) { tasks.emplace_back(seconds + delay, task); },
                .playSound = [this] { ++sounds; },
                .canNotify = true,
                .debugRestInterval = std::nullopt},
            RestModel::Hub{.announce = [this](const std::string& text, const std::optional<PeaFace>&,
                                              std::optional<double>) { said.push_back(text); },
                           .showMomentary = [this](FaceState face, double) { faces.push_back(face); },
                           .faceChanged = [this] { ++faceChanges; },
                           .book = [this](const auto&) { ++booked; },
                           .heat = [] { return HeatState::chill; },
                           .log = [](const std::string&) {}});
        model->onRestPhaseChange = [this](RestPhase phase) { phases.push_back(phase); };
    }

    // Moves both clocks on, running each task as its time comes.
    void advance(double by) {
        const double until = seconds + by;
        while (true) {
            const auto due = std::min_element(tasks.begin(), tasks.end(),
                                              [](const auto& a, const auto& b) { return a.first < b.first; });
            if (due == tasks.end() || due->first > until) {
                break;
            }
            now += due->first - seconds;
            seconds = due->first;
            const std::function<void()> task = std::move(due->second);
            tasks.erase(due);
            task();
        }
        now += until - seconds;
        seconds = until;
    }

    Date now = Calendar("Europe/Berlin").date(2026, 3, 5, 10, 0, 0);
    double seconds = 1000;
    std::chrono::steady_clock::time_point start;
    std::vector<std::pair<double, std::function<void()>>> tasks;
    Defaults defaults{std::nullopt};
    SettingsStore settings{defaults};
    fakes::FakeNotifier notifier;
    std::vector<std::string> said;
    std::vector<FaceState> faces;
    std::vector<RestPhase> phases;
    int faceChanges = 0;
    int booked = 0;
    int sounds = 0;
    std::unique_ptr<RestModel> model;
};

TEST_F(RestModelTest, TheAnswersToAPromptReachTheCoachAndTakeItsNotificationDown) {
    int answers = 0;
    QObject::connect(model.get(), &RestModel::promptNotificationAnswered, [&] { ++answers; });
    model->promptNow();
    EXPECT_EQ(model->restPhase(), RestPhase::prompting);
    ASSERT_EQ(notifier.sent.size(), 1u);
    EXPECT_EQ(notifier.sent.front().first, "rest-prompt");
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::awaited);
    notifier.answerPosts(true);
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::shown);
    EXPECT_EQ(answers, 1);
    // Still on the screen: nothing to bring back. Once closed, it comes up again.
    model->repostRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 1u);
    notifier.close("rest-prompt");
    model->repostRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 2u);
    notifier.answerPosts(false);
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::shown) << "the first said it";

    model->snooze();
    EXPECT_EQ(model->restPhase(), RestPhase::snoozed);
    EXPECT_THAT(notifier.removed, ElementsAre("rest-prompt"));
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::notSent);
    EXPECT_THAT(said, ElementsAre(Copy::restSnoozed(Personality::mild)));
    EXPECT_THAT(faces, ElementsAre(FaceState::snoozed));
    EXPECT_THAT(phases, ElementsAre(RestPhase::prompting, RestPhase::snoozed));
    // Only a prompt on show comes back.
    model->repostRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 2u);

    // Refused, it said nothing; an answer for a prompt already answered changes nothing.
    model->promptNow();
    notifier.answerPosts(false);
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::refused);
    model->notNow();
    model->promptNow();
    ASSERT_EQ(notifier.awaiting.size(), 1u);
    model->notNow();
    answers = 0;
    notifier.answerPosts(true);
    EXPECT_EQ(answers, 0);

    settings.setNotificationsEnabled(false);
    model->promptNow();
    ASSERT_EQ(model->restPhase(), RestPhase::prompting);
    EXPECT_EQ(notifier.sent.size(), 4u);
    EXPECT_EQ(model->promptNotification(), NotificationAnswer::notSent) << "nothing went out to say it";
}

// A prompt whose notification leaves with its server is posted again at once, and the surfaces hear that
// it is unsaid; a new server taking it says it there, none (or the switch turned off since) makes the prompt
// due again on the app's own surfaces, told before the refusal. In the window the person is at, none goes
// out for it as it arrives, nor after a loss; closed unanswered, it goes out.
TEST_F(RestModelTest, APromptWhoseNotificationLeftWithItsServerIsShownAgain) {
    using enum NotificationAnswer;
    std::vector<std::pair<std::size_t, NotificationAnswer>> seen;
    int dueAgain = 0;
    QObject::connect(model.get(), &RestModel::promptNotificationAnswered,
                     [&] { seen.emplace_back(notifier.sent.size(), model->promptNotification()); });
    QObject::connect(model.get(), &RestModel::promptDueAgain, [&] {
        ++dueAgain;
        EXPECT_EQ(seen.back().second, lost) << "before the refusal is told";
    });
    model->promptNow();
    notifier.answerPosts(true);
    notifier.serverLeaves();
    notifier.answerPosts(true);
    notifier.serverLeaves();
    notifier.answerPosts(false);
    settings.setNotificationsEnabled(false);
    model->repostRestPrompt();
    notifier.answerPosts(true);
    notifier.serverLeaves();
    EXPECT_THAT(seen, ElementsAre(testing::Pair(1, shown), testing::Pair(1, lost), testing::Pair(2, shown),
                                  testing::Pair(2, lost), testing::Pair(3, refused)))
        << "each loss is told before the post that follows it";
    EXPECT_EQ(dueAgain, 1);
    settings.setNotificationsEnabled(true);
    model->repostRestPrompt();
    notifier.answerPosts(true);
    seen.clear();
    settings.setNotificationsEnabled(false);
    notifier.serverLeaves();
    EXPECT_THAT(seen, ElementsAre(testing::Pair(4, lost), testing::Pair(4, refused))) << "the switch is off";
    EXPECT_EQ(dueAgain, 2);
    settings.setNotificationsEnabled(true);
    model->notNow();
    notifier.serverLeaves();
    EXPECT_EQ(notifier.sent.size(), 4u) << "a prompt answered is not posted again";

    bool inWindow = true;
    model->promptInActiveWindow = [&] { return inWindow; };
    model->promptNow();
    EXPECT_EQ(notifier.sent.size(), 4u) << "arriving in the window the person is at";
    EXPECT_EQ(model->promptNotification(), notSent);
    inWindow = false;
    model->repostRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 5u) << "the window closed on it";
    notifier.answerPosts(true);
    inWindow = true;
    seen.clear();
    notifier.serverLeaves();
    EXPECT_EQ(notifier.sent.size(), 5u) << "the person is back at the window that shows it";
    EXPECT_THAT(seen, ElementsAre(testing::Pair(5, notSent)));
    EXPECT_EQ(dueAgain, 2);
    inWindow = false;
    model->sendHeldRestPrompt();
    EXPECT_EQ(notifier.sent.size(), 6u) << "the person left the window";
}

// A prompt the window the person is at said as it came goes out as they leave it unanswered, once, and
// nowhere when they answered it there or when the switch kept it back as it came or keeps it back as they
// leave. Whatever brings it up again waits for the answer of the post on its way.
TEST_F(RestModelTest, APromptTheWindowSaidGoesOutOnceAsThePersonLeavesItUnanswered) {
    model->promptInActiveWindow = [] { return true; };
    struct Case {
        const char* what;
        bool onAsItCame;
        bool onAsTheyLeave;
        bool answered;
    };
    const Case cases[] = {
        {"left unanswered", true, true, false},
        {"answered in the window", true, true, true},
        {"the switch off as it came", false, true, false},
        {"the switch off as they leave", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        notifier.sent.clear();
        settings.setNotificationsEnabled(c.onAsItCame);
        model->promptNow();
        ASSERT_EQ(model->restPhase(), RestPhase::prompting);
        EXPECT_TRUE(notifier.sent.empty()) << "said by the window";
        settings.setNotificationsEnabled(c.onAsTheyLeave);
        if (c.answered) {
            model->notNow();
        }
        model->sendHeldRestPrompt();
        model->sendHeldRestPrompt();
        const bool goesOut = c.onAsItCame && c.onAsTheyLeave && !c.answered;
        EXPECT_EQ(notifier.sent.size(), goesOut ? 1u : 0u);
        if (goesOut) {
            model->repostRestPrompt();
            EXPECT_EQ(notifier.sent.size(), 1u) << "its answer is on its way";
            notifier.answerPosts(true);
            notifier.close("rest-prompt");
            model->sendHeldRestPrompt();
            EXPECT_EQ(notifier.sent.size(), 1u) << "closed by the person, it is not held again";
        }
        model->notNow();
        notifier.answerPosts(false);
    }
}

TEST_F(RestModelTest, EndingABreakWorksOnlyDuringOneAndSaysNothing) {
    EXPECT_FALSE(model->endBreak());
    EXPECT_THAT(phases, IsEmpty());

    model->promptNow();
    model->acceptRest();
    ASSERT_EQ(model->restPhase(), RestPhase::resting);
    said.clear();
    EXPECT_TRUE(model->endBreak());
    EXPECT_NE(model->restPhase(), RestPhase::resting);
    EXPECT_THAT(said, IsEmpty());
    EXPECT_FALSE(model->endBreak());
}

TEST_F(RestModelTest, TheCoolDownAnswersThePromptSilentlyRunsItsMinuteAndCountsAsABreak) {
    model->promptNow();
    const int bookedBefore = booked;
    model->startCoolDown();
    ASSERT_TRUE(model->coolDown());
    EXPECT_NE(model->restPhase(), RestPhase::prompting);
    EXPECT_THAT(said, IsEmpty());
    // A second start does not restart it.
    advance(10);
    model->startCoolDown();
    EXPECT_GE(model->coolDown()->elapsed, 9.0);

    // A second past its end it lingers, finished.
    advance(CoolDownPattern::totalSeconds - 10 + 1);
    ASSERT_TRUE(model->coolDown());
    EXPECT_TRUE(model->coolDown()->isFinished);
    EXPECT_THAT(said, ElementsAre(std::string(Copy::coolDownDone)));
    EXPECT_GT(booked, bookedBefore);
    EXPECT_EQ(sounds, 1);
    advance(5);
    EXPECT_FALSE(model->coolDown());
}

TEST_F(RestModelTest, AStoppedCoolDownBooksNothingAndStopsTicking) {
    model->startCoolDown();
    advance(1);
    model->stopCoolDown();
    EXPECT_FALSE(model->coolDown());
    advance(CoolDownPattern::totalSeconds + 10);
    EXPECT_FALSE(model->coolDown());
    EXPECT_EQ(booked, 0);
    EXPECT_THAT(said, IsEmpty());
}

} // namespace
} // namespace halvrick
