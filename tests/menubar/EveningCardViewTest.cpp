/*
 * Tests the evening card built from an EveningSummary and the habits model: its title and body
 * texts, which come from Copy, its still pea, its two buttons, and how it lays out when narrow.
 * The card helper passes a callback that counts look-back clicks, so tests can tell that the
 * look-back button only calls back, while goodnight dismisses the evening summary through the
 * model.
 */
#include "menubar/EveningCardView.h"

#include "ShellTestSupport.h"
#include "core/FaceState.h"
#include "model/Copy.h"
#include "pea/AnimatedPeaView.h"
#include "pea/PeaView.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace halvrick::shelltest {
namespace {

class EveningCardViewTest : public ShellTest {
protected:
    std::unique_ptr<EveningCardView> card(const EveningSummary& summary) {
        return std::make_unique<EveningCardView>(summary, model->habits(), [this] { ++historyShown; });
    }
};

// A summary without a grade gets a fixed title, and a body for zero heat, zero breaks and no
// culprit; setSummary on the same view then replaces both texts with Copy's wording for the grade,
// 1800 seconds, 1 break and the culprit.
TEST_F(EveningCardViewTest, TextsForADayWithAndWithoutAGrade) {
    EveningSummary plain;
    plain.dayKey = "2026-03-05";
    auto view = card(plain);
    EXPECT_EQ(view->titleLabel().text(), QStringLiteral("Day's done."));
    EXPECT_EQ(view->bodyLabel().text(), QStringLiteral("No heat, 0 breaks. Nobody in particular did it."));
    EXPECT_FALSE(view->goodnightButton().isHidden());
    EXPECT_FALSE(view->lookBackButton().isHidden());

    EveningSummary graded = plain;
    graded.grade = DailyGrade(91, DailyGrade::Letter::a, {});
    graded.heatSeconds = 1800;
    graded.breaksTaken = 1;
    graded.culprit = "Compiler";
    view->setSummary(graded);
    EXPECT_EQ(view->titleLabel().text().toStdString(), Copy::eveningTitle(graded.grade));
    EXPECT_EQ(view->bodyLabel().text().toStdString(), Copy::eveningBody(1800, 1, std::string("Compiler")));
}

TEST_F(EveningCardViewTest, ThePeaIsStillAndPlainWhateverTheDisplayOptions) {
    // The display options are changed before the card is built, yet the pea still shows the hello
    // face at chill with a plain style, and no child is animated.
    model->updateDisplayOptions(false, true);
    auto view = card(EveningSummary{});
    EXPECT_EQ(view->pea().face(), face(FaceState::hello, HeatState::chill));
    EXPECT_EQ(view->pea().style(), (PeaStyle{false, false}));
    for (const QWidget* child : view->findChildren<QWidget*>()) {
        EXPECT_EQ(dynamic_cast<const AnimatedPeaView*>(child), nullptr);
    }
}

TEST_F(EveningCardViewTest, GoodnightPutsTheCardAwayLookBackKeepsIt) {
    // The summary comes from a real evening check, so dismissing it can be seen in the model.
    model->habits().runEveningCheckNow();
    ASSERT_TRUE(model->habits().eveningSummary().has_value());
    auto view = card(*model->habits().eveningSummary());

    view->lookBackButton().click();
    EXPECT_EQ(historyShown, 1);
    EXPECT_TRUE(model->habits().eveningSummary().has_value());

    // Goodnight clears the model's summary and saves the card's day key under eveningDismissedDay.
    view->goodnightButton().click();
    EXPECT_FALSE(model->habits().eveningSummary().has_value());
    EXPECT_EQ(world.defaults->getString("eveningDismissedDay"), view->summary().dayKey);
}

TEST_F(EveningCardViewTest, LongTextsWrapAboveOneRowOfButtons) {
    EveningSummary summary;
    // Appended: g++ 12 at -O3 takes a temporary string + " " for a write out of bounds (-Warray-bounds).
    summary.culprit = std::string(30, 'x').append(" ").append(30, 'y').append(" ").append(30, 'z');
    auto view = card(summary);
    // Height for a given width is asked for directly: at 240 the texts wrap onto more lines than
    // at 600.
    const int wide = view->heightForWidth(600);
    const int narrow = view->heightForWidth(240);
    EXPECT_GT(narrow, wide) << "the card grows in height";
    view->resize(240, narrow);
    view->layout()->activate();
    const QRect goodnight = view->goodnightButton().geometry();
    const QRect lookBack = view->lookBackButton().geometry();
    // Both buttons share one row, and that row sits below the body text.
    EXPECT_EQ(goodnight.top(), lookBack.top());
    EXPECT_GE(goodnight.top(), view->bodyLabel().geometry().bottom());
}

} // namespace
} // namespace halvrick::shelltest
