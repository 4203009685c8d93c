/*
 * Tests the habit strip in two layers: the static content function, which turns an optional grade,
 * challenge kind and progress into the optional Content the strip shows, and a live HabitStripView
 * on the habits model, which builds its text from that content when refreshed. The view gets an
 * open callback, counted in opened, and a clock that returns the world's time, so tests decide
 * what "today" is. The tests check when the strip hides, how it fits one line, that a click
 * anywhere opens it, and that its accessible name holds while it has the focus.
 */
#include "ShellTestSupport.h"

#include "menubar/HabitStripView.h"
#include "ui/GlyphView.h"

#include <QCoreApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

namespace halvrick::shelltest {
namespace {

// metDays counts the days met before today; todayMet and todayInWindow say whether today also
// counts.
ChallengeProgress progress(std::int64_t metBefore, bool todayMet, bool todayInWindow) {
    ChallengeProgress p;
    p.metDays = metBefore;
    p.todayMet = todayMet;
    p.todayInWindow = todayInWindow;
    return p;
}

TEST(HabitStripContentTest, ShownWithAGradeOrAChallengeInProgress) {
    const DailyGrade b82(82, DailyGrade::Letter::b, {});
    struct Case {
        const char* name;
        std::optional<DailyGrade> grade;
        std::optional<ChallengeKind> kind;
        std::optional<ChallengeProgress> progress;
        std::optional<HabitStripView::Content> content;
    };
    using Content = HabitStripView::Content;
    // No content without a grade and without progress, even with a kind set. Today adds one only
    // when met inside the window: 2 met plus today gives 3/5, while today outside the window
    // leaves 2/5. Five met plus today stays 5/5. Without a grade the left text becomes "Today ·
    // warming up" and hasGrade is false.
    for (const Case& c : {
             Case{"nothing to say", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
             Case{"a challenge without progress", std::nullopt, ChallengeKind::coolHead, std::nullopt, std::nullopt},
             Case{"grade only", b82, std::nullopt, std::nullopt, Content{"Today's grade · B 82", true, std::nullopt}},
             Case{"challenge only", std::nullopt, ChallengeKind::chillWeek, progress(2, true, true),
                  Content{"Today · warming up", false, "Chill week · 3/5"}},
             Case{"both", b82, ChallengeKind::breakHabit, progress(1, false, true),
                  Content{"Today's grade · B 82", true, "Break habit · 1/5"}},
             Case{"today met outside the window", b82, ChallengeKind::coolHead, progress(2, true, false),
                  Content{"Today's grade · B 82", true, "Cool head · 2/5"}},
             Case{"more days met than required", b82, ChallengeKind::breakHabit, progress(5, true, true),
                  Content{"Today's grade · B 82", true, "Break habit · 5/5"}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HabitStripView::content(c.grade, c.kind, c.progress), c.content);
    }
}

class HabitStripViewTest : public ShellTest {
protected:
    void SetUp() override {
        // The base SetUp runs first, since it makes the model the strip is built on.
        ShellTest::SetUp();
        strip = std::make_unique<HabitStripView>(
            model->habits(), [this] { ++opened; }, [this] { return world.now; });
    }

    std::unique_ptr<HabitStripView> strip;
    int opened = 0;
};

TEST_F(HabitStripViewTest, AppearsWhenTodayEarnsAGradeAndFollowsTheChallenge) {
    // A fresh model has neither a grade nor a challenge, so the strip has no content and stays
    // hidden.
    EXPECT_FALSE(strip->shown().has_value());
    EXPECT_TRUE(strip->isHidden()) << "no empty box";

    model->habits().seedSampleWeek();
    strip->refresh();
    ASSERT_TRUE(strip->shown().has_value());
    EXPECT_TRUE(strip->shown()->hasGrade);
    EXPECT_EQ(strip->shown()->challengeText, std::nullopt);
    EXPECT_FALSE(strip->isHidden());

    // Starting today, the chill week already counts today as met, hence 1/5.
    model->habits().startChallenge(ChallengeKind::chillWeek, world.now);
    strip->refresh();
    ASSERT_TRUE(strip->shown().has_value());
    EXPECT_EQ(strip->shown()->challengeText, "Chill week · 1/5") << "today is already cool";

    // Hidden by its host, it comes back on the next refresh with nothing changed.
    strip->hide();
    strip->refresh();
    EXPECT_FALSE(strip->isHidden());
}

TEST_F(HabitStripViewTest, OneLineWhoseWholeBackgroundIsTheButton) {
    model->habits().seedSampleWeek();
    model->habits().startChallenge(ChallengeKind::breakHabit, world.now);
    strip->refresh();
    // Sized to exactly one line at 300 wide, which the narrow check below is measured against.
    strip->resize(300, strip->sizeHint().height());
    strip->layout()->activate();
    const int oneLine = strip->height();
    EXPECT_EQ(strip->toolTip(), QStringLiteral("Today's grade and this week's challenge."));

    // Narrower than its texts: they shorten on one line, the chevron stays at the trailing edge.
    strip->resize(120, oneLine);
    strip->layout()->activate();
    // Without height for width, narrowing to 120 keeps the single-line height instead of wrapping.
    EXPECT_FALSE(strip->hasHeightForWidth());
    EXPECT_EQ(strip->sizeHint().height(), oneLine);
    const GlyphView* chevron = nullptr;
    for (const QWidget* child : strip->findChildren<QWidget*>()) {
        chevron = chevron ? chevron : dynamic_cast<const GlyphView*>(child);
    }
    ASSERT_NE(chevron, nullptr);
    // The chevron ends 9 pixels inside the strip's right edge; geometry right() is inclusive,
    // hence the extra -1 (at width 120, right() is 110).
    EXPECT_EQ(chevron->geometry().right(), strip->width() - 9 - 1);

    // A click on the padding next to the chevron, away from every text.
    const QPointF corner(strip->width() - 2, 2);
    // Press and release are sent straight to the strip at the same point, and together they must
    // open it exactly once.
    QMouseEvent press(QEvent::MouseButtonPress, corner, strip->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, strip->mapToGlobal(corner), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.get(), &press);
    QCoreApplication::sendEvent(strip.get(), &release);
    EXPECT_EQ(opened, 1);
}

// A screen reader resting on the strip heard the grade again at every change, every 20 s on a busy
// machine: the name waits for the focus to leave.
TEST_F(HabitStripViewTest, ItsNameHoldsWhileItHasTheFocus) {
    // A real window is shown and activated, because keyboard focus only goes to widgets in an
    // active window.
    model->habits().seedSampleWeek();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* focused = new HabitStripView(
        model->habits(), [] {}, [this] { return world.now; }, &window);
    column->addWidget(focused);
    auto* other = new QLineEdit(&window);
    column->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focused->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    const QString before = focused->accessibleName();
    ASSERT_TRUE(before.startsWith(QStringLiteral("Today's grade · ")));

    model->habits().startChallenge(ChallengeKind::chillWeek, world.now);
    // The refresh changes the challenge text, but the name read while focused must stay as before.
    focused->refresh();
    ASSERT_EQ(focused->shown()->challengeText, "Chill week · 1/5");
    EXPECT_EQ(focused->accessibleName(), before);

    // Moving the focus away applies the held name, which appends the challenge text after a comma.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focused->accessibleName(), before + QStringLiteral(", Chill week · 1/5"));
    window.hide();
}

} // namespace
} // namespace halvrick::shelltest
