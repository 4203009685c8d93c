/*
 * Tests the rest-prompt card against the model. Each answer case builds a fresh model and card
 * already in the prompting phase, presses one answer by click, Return or Enter, and checks three
 * things: the coach's phase, the heads-up line spoken, and whether a cool-down began. The other
 * tests check that the request text and the tired face follow the personality and the forced heat,
 * that reduce-motion stops the pea, and that the buttons sit in one row at both card widths.
 */
#include "menubar/RestPromptView.h"

#include "CardTestSupport.h"
#include "core/FaceState.h"
#include "model/Copy.h"
#include "pea/AnimatedPeaView.h"

namespace halvrick::cardtest {
namespace {

class RestPromptViewTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        prompt();
    }

    // A new model and card, with the pea asking for a break.
    void prompt() {
        // The old card goes before the model it was built from is replaced.
        view.reset();
        model = std::make_unique<AppModel>(Config::defaults(), *settings, notifier, world.services());
        tick();
        // The coach's prompt events are handled at once, so the card opens in the prompting phase
        // without waiting out the rest interval.
        model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
        // A case that did not reach prompting stops here, since pressing an answer would then test
        // nothing.
        ASSERT_EQ(model->rest().restPhase(), RestPhase::prompting);
        view = std::make_unique<RestPromptView>(*model);
        showOffscreen(*view);
    }

    std::unique_ptr<RestPromptView> view;
};

TEST_F(RestPromptViewTest, EachAnswerGoesToTheCoach) {
    struct Case {
        const char* name;
        std::function<void(RestPromptView&)> answer;
        RestPhase phase;
        std::optional<std::string> spoken;
        bool coolingDown;
    };
    const std::vector<Case> cases{
        {"not now", [](RestPromptView& v) { v.notNowButton().click(); }, RestPhase::active,
         "Okay. I'll ask again later.", false},
        {"snooze", [](RestPromptView& v) { v.snoozeButton().click(); }, RestPhase::snoozed,
         "Fine. 15 more minutes. I'm counting.", false},
        {"rest", [](RestPromptView& v) { v.restButton().click(); }, RestPhase::resting, std::nullopt, false},
        // The cool-down answers the prompt itself, without a word about it.
        {"breathe", [](RestPromptView& v) { v.breatheButton().click(); }, RestPhase::active, std::nullopt,
         true},
        // Return and Enter press the answer with the focus, as everywhere on the desktop.
        {"Return on not now", [](RestPromptView& v) { returnOn(v.notNowButton()); }, RestPhase::active,
         "Okay. I'll ask again later.", false},
        {"Return on snooze", [](RestPromptView& v) { returnOn(v.snoozeButton()); }, RestPhase::snoozed,
         "Fine. 15 more minutes. I'm counting.", false},
        {"Enter on snooze", [](RestPromptView& v) { returnOn(v.snoozeButton(), Qt::Key_Enter); },
         RestPhase::snoozed, "Fine. 15 more minutes. I'm counting.", false},
        {"Return on rest", [](RestPromptView& v) { returnOn(v.restButton()); }, RestPhase::resting, std::nullopt,
         false},
        {"Return on breathe", [](RestPromptView& v) { returnOn(v.breatheButton()); }, RestPhase::active,
         std::nullopt, true},
        // Where no answer has the focus, Return is the rest button's.
        {"Return on the card", [](RestPromptView& v) { pressReturn(v); }, RestPhase::resting, std::nullopt,
         false},
        {"Enter on the card", [](RestPromptView& v) { returnOn(v, Qt::Key_Enter); }, RestPhase::resting,
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs a new prompt because the previous answer moved the phase away from
        // prompting.
        prompt();
        c.answer(*view);
        EXPECT_EQ(model->rest().restPhase(), c.phase);
        // The no-word cases expect no heads-up message at all, not an empty one.
        EXPECT_EQ(model->headsUpMessage(), c.spoken);
        EXPECT_EQ(model->rest().coolDown().has_value(), c.coolingDown);
    }
}

TEST_F(RestPromptViewTest, TheRequestAndTheTiredPeaFollowTheModel) {
    // The expected text comes from the same copy function with the coach's configured interval, so
    // the test does not restate the wording; the personality starts as mild.
    EXPECT_EQ(view->requestLabel().text().toStdString(),
              Copy::restPrompt(model->rest().coach().config().restInterval, Personality::mild));
    EXPECT_EQ(view->pea().face(), face(FaceState::tired, HeatState::chill));

    settings->setPersonality(Personality::gremlin);
    model->setForcedState(HeatState::meltdown);
    // Lets the card take in the personality and forced-heat changes before they are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->requestLabel().text().toStdString(),
              Copy::restPrompt(model->rest().coach().config().restInterval, Personality::gremlin));
    // The expression stays tired while the heat follows the forced meltdown.
    EXPECT_EQ(view->pea().face(), face(FaceState::tired, HeatState::meltdown));
}

TEST_F(RestPromptViewTest, ThePeaMovesWhenTheBubbleShowsItAndStopsForReduceMotion) {
    // The popover is closed, so the pea is shown in the bubble, where it animates.
    ASSERT_FALSE(model->isPopoverOpen());
    EXPECT_TRUE(view->pea().isAnimating());
    model->updateDisplayOptions(true, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->pea().isAnimating());
    EXPECT_EQ(view->pea().style(), (PeaStyle{false, true}));
}

TEST_F(RestPromptViewTest, FitsTheBubbleAndThePopover) {
    settings->setPersonality(Personality::dramatic);
    struct Case {
        const char* file;
        int width;
    };
    // The 320 width is the bubble's and the 340 width is the popover's, each with 16 of padding.
    for (const Case c :
         {Case{"card-rest-prompt-bubble.png", 320}, Case{"card-rest-prompt-popover.png", 340}}) {
        SCOPED_TRACE(c.file);
        auto* card = new RestPromptView(*model);
        CardHost host(card, 16, c.width);
        host.save(QString::fromUtf8(c.file));
        expectFits(card->requestLabel());
        EXPECT_GE(card->notNowButton().x(), 0);
        // Strict comparisons require a gap between neighbours, so not now, snooze and rest run
        // left to right without overlap.
        EXPECT_LT(card->notNowButton().geometry().right(), card->snoozeButton().x());
        EXPECT_LT(card->snoozeButton().geometry().right(), card->restButton().x());
        EXPECT_LE(card->restButton().geometry().right(), card->width());
        for (const QPushButton* button :
             {&card->notNowButton(), &card->snoozeButton(), &card->restButton(), &card->breatheButton()}) {
            // The check covers all four buttons, breathe included, so no label is squeezed below
            // its natural width.
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        }
    }
}

} // namespace
} // namespace halvrick::cardtest
