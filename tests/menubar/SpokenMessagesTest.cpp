#include "menubar/SpokenMessages.h"

#include "CardTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvrick {
namespace {

using cardtest::RecordingAnnouncer;

// A message is said once by identity, whatever surface asks again and whatever its text; another
// message with the same words is said again.
TEST(SpokenMessagesTest, SaysEachMessageOnceByItsIdentity) {
    SpokenMessages spoken;
    RecordingAnnouncer bubble;
    RecordingAnnouncer popover;
    EXPECT_TRUE(spoken.say("reminder:A#1", QStringLiteral("You asked me to remind you: Stretch"), bubble));
    EXPECT_FALSE(spoken.say("reminder:A#1", QStringLiteral("You asked me to remind you: Stretch"), popover));
    EXPECT_FALSE(spoken.say("reminder:A#1", QStringLiteral("other words"), bubble));
    EXPECT_TRUE(spoken.say("reminder:A#2", QStringLiteral("You asked me to remind you: Stretch"), popover));
    EXPECT_EQ(bubble.said, std::vector<QString>{QStringLiteral("You asked me to remind you: Stretch")});
    EXPECT_EQ(popover.said, std::vector<QString>{QStringLiteral("You asked me to remind you: Stretch")});

    // Said elsewhere (a notification, the peek): not said here.
    spoken.markSaid("headsUp#3");
    EXPECT_FALSE(spoken.say("headsUp#3", QStringLiteral("Hot in here."), bubble));
    // Nothing to say leaves the message for a surface that has words for it.
    EXPECT_FALSE(spoken.say("evening:2026-03-05", QStringLiteral(" \n "), bubble));
    EXPECT_FALSE(spoken.wasSaid("evening:2026-03-05"));
    EXPECT_EQ(spoken.log().size(), 2U);
}

// While a notification of a message awaits the server's answer, a surface's words for it are held (the
// latest surface's); the server taking it leaves them unsaid, a refusal says them then, once.
TEST(SpokenMessagesTest, WordsWaitForTheNotificationsAnswer) {
    SpokenMessages spoken;
    RecordingAnnouncer bubble;
    RecordingAnnouncer card;
    spoken.awaitOtherSurface("restPrompt#1");
    EXPECT_FALSE(spoken.say("restPrompt#1", QStringLiteral("Time for a break?"), bubble));
    EXPECT_FALSE(spoken.say("restPrompt#1", QStringLiteral("Time for a break?"), card));
    spoken.otherSurfaceAnswered("restPrompt#1", false);
    EXPECT_TRUE(bubble.said.empty());
    EXPECT_EQ(card.said, std::vector<QString>{QStringLiteral("Time for a break?")});
    EXPECT_FALSE(spoken.say("restPrompt#1", QStringLiteral("Time for a break?"), bubble));
    spoken.otherSurfaceAnswered("restPrompt#1", false);
    EXPECT_EQ(card.said.size(), 1U) << "said once";

    spoken.awaitOtherSurface("reminder:A#1");
    EXPECT_FALSE(spoken.say("reminder:A#1", QStringLiteral("Stretch"), card));
    spoken.otherSurfaceAnswered("reminder:A#1", true);
    EXPECT_TRUE(spoken.wasSaid("reminder:A#1"));
    EXPECT_FALSE(spoken.say("reminder:A#1", QStringLiteral("Stretch"), card));

    // Refused before any surface showed it: the next surface says it at once.
    spoken.awaitOtherSurface("reminder:B#1");
    spoken.otherSurfaceAnswered("reminder:B#1", false);
    EXPECT_TRUE(spoken.say("reminder:B#1", QStringLiteral("Water the plants"), bubble));
    // A message already said waits for nothing.
    spoken.awaitOtherSurface("reminder:B#1");
    spoken.otherSurfaceAnswered("reminder:B#1", false);
    EXPECT_EQ(card.said.size(), 1U);
    EXPECT_EQ(bubble.said, std::vector<QString>{QStringLiteral("Water the plants")});
}

// A notification that said a message and left with its server unsays it: the words the latest surface here
// asked to say it with are said if the next answer is a refusal, and a surface that asks meanwhile gives its
// own; a new server taking it leaves it said. A message said here stays said whatever a notification does.
TEST(SpokenMessagesTest, AMessageItsNotificationTookAwayIsSaidAgainUnlessAnotherTakesIt) {
    SpokenMessages spoken;
    RecordingAnnouncer bubble;
    RecordingAnnouncer window;
    spoken.awaitOtherSurface("restPrompt#1");
    EXPECT_FALSE(spoken.say("restPrompt#1", QStringLiteral("Time for a break?"), bubble));
    spoken.otherSurfaceAnswered("restPrompt#1", true);
    EXPECT_FALSE(spoken.say("restPrompt#1", QStringLiteral("Time for a break?"), window)) << "said elsewhere";
    spoken.otherSurfaceLost("restPrompt#1");
    EXPECT_FALSE(spoken.wasSaid("restPrompt#1"));
    spoken.otherSurfaceAnswered("restPrompt#1", true);
    EXPECT_TRUE(spoken.wasSaid("restPrompt#1")) << "a new server took it";
    spoken.otherSurfaceLost("restPrompt#1");
    spoken.otherSurfaceAnswered("restPrompt#1", false);
    EXPECT_TRUE(bubble.said.empty());
    EXPECT_EQ(window.said, std::vector<QString>{QStringLiteral("Time for a break?")}) << "the latest surface's";

    // Lost, then shown anew by a window of ours before the answer: that window's words, once.
    spoken.awaitOtherSurface("reminder:A#1");
    spoken.otherSurfaceAnswered("reminder:A#1", true);
    spoken.otherSurfaceLost("reminder:A#1");
    EXPECT_FALSE(spoken.say("reminder:A#1", QStringLiteral("Stretch"), bubble));
    spoken.otherSurfaceAnswered("reminder:A#1", false);
    EXPECT_EQ(bubble.said, std::vector<QString>{QStringLiteral("Stretch")});

    // Said here first: a notification's coming and going changes nothing.
    EXPECT_TRUE(spoken.say("reminder:B#1", QStringLiteral("Water the plants"), window));
    spoken.otherSurfaceAnswered("reminder:B#1", true);
    spoken.otherSurfaceLost("reminder:B#1");
    spoken.otherSurfaceAnswered("reminder:B#1", false);
    EXPECT_TRUE(spoken.wasSaid("reminder:B#1"));
    EXPECT_EQ(window.said.size(), 2U);
    EXPECT_EQ(spoken.log().size(), 3U);
}

// Words from a reminder or another program reach the reader as plain text: markup as written, control and
// direction characters neutralised, a card's lines kept as lines.
TEST(SpokenMessagesTest, SpeaksPlainText) {
    struct Case {
        const char* name;
        QString text;
        QString said;
    };
    const std::vector<Case> cases{
        {"markup is read as written", QStringLiteral("<b>Stand</b> &amp; <a href=\"x\">stretch</a>"),
         QStringLiteral("<b>Stand</b> &amp; <a href=\"x\">stretch</a>")},
        {"bidi and zero-width dropped", QStringLiteral("Evil\u202Egnp.exe\u200B now"), QStringLiteral("Evilgnp.exe now")},
        {"control characters neutralised", QStringLiteral("Ring\u0007 bell\u001B[31m"),
         QStringLiteral("Ring\uFFFD bell\uFFFD[31m")},
        {"lines stay lines", QStringLiteral("Day's done.\n\nNo heat, 0 breaks."),
         QStringLiteral("Day's done.\nNo heat, 0 breaks.")},
    };
    SpokenMessages spoken;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RecordingAnnouncer announcer;
        ASSERT_TRUE(spoken.say("case#" + std::to_string(i), cases[i].text, announcer)) << cases[i].name;
        ASSERT_EQ(announcer.said.size(), 1U) << cases[i].name;
        EXPECT_EQ(announcer.said[0], cases[i].said) << cases[i].name;
    }
}

// It remembers the latest messages only; the oldest may be said again, never the recent ones.
TEST(SpokenMessagesTest, RemembersABoundedNumber) {
    SpokenMessages spoken;
    RecordingAnnouncer announcer;
    for (std::size_t i = 0; i <= SpokenMessages::remembered; ++i) {
        spoken.markSaid("headsUp#" + std::to_string(i));
    }
    EXPECT_FALSE(spoken.wasSaid("headsUp#0"));
    EXPECT_TRUE(spoken.wasSaid("headsUp#1"));
    EXPECT_TRUE(spoken.wasSaid("headsUp#" + std::to_string(SpokenMessages::remembered)));
    for (std::size_t i = 0; i < 2 * SpokenMessages::remembered; ++i) {
        spoken.say("line#" + std::to_string(i), QStringLiteral("Psst."), announcer);
    }
    EXPECT_EQ(spoken.log().size(), SpokenMessages::remembered);
}

} // namespace
} // namespace halvrick
