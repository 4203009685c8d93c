/*
 * Tests the grade row, the challenge section and the copy they show. Plain checks cover tints by
 * letter and flags, chips around midnight and a clock change, which challenge card wins, and the
 * misses-left text. A model fixture then drives a live ChallengeSection through the habits store:
 * starting from a starter, the give-up question, dismissing a result, moving keyboard focus, what
 * a screen reader hears, and outcome glyphs. The last test saves light and dark pictures of each
 * challenge state from a HistoryWindowController.
 */
#include "reports/ChallengeSection.h"
#include "reports/GradeRow.h"

#include "Announced.h"
#include "DarkPalette.h"
#include "../model/AppModelFakes.h"
#include "QtTestApp.h"
#include "core/StatsLedger.h"
#include "model/ChallengeStore.h"
#include "model/Copy.h"
#include "reports/GradeCard.h"
#include "reports/HistoryWindowController.h"
#include "reports/HistoryView.h"
#include "ui/GlyphView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

const Calendar& berlin() {
    // A function-local static, so every test shares one Berlin calendar built on first use.
    static const Calendar calendar("Europe/Berlin");
    return calendar;
}

// A day that earns a grade: an hour at the computer, a little heat, the breaks it was asked for.
void gradedDay(StatsLedger& ledger, Date at, double heat = 120) {
    // All amounts are seconds: 3600 active, heat 120 by default and a 1800 stretch, plus one
    // prompt shown and one break taken on the same day.
    ledger.addActive(3600, at, berlin());
    ledger.addHeat(heat, HeatState::sweating, at, berlin());
    ledger.recordPromptShown(at, berlin());
    ledger.recordBreakTaken(at, berlin());
    ledger.recordStretch(1800, at, berlin());
}

TEST(GradeRowTest, EachLetterTakesItsTintForTheAppearanceAndContrast) {
    struct Row {
        std::vector<DailyGrade::Letter> letters;
        std::array<QRgb, 4> tints;
    };
    using L = DailyGrade::Letter;
    // Columns are both flags false, first flag only, second flag only, then both. A and B share a
    // row, as do D and F.
    const std::vector<Row> table{
        {{L::a, L::b}, {0x2E7D5B, 0x7BC9A2, 0x1E5C42, 0xA6E6C7}},
        {{L::c}, {0xB26A00, 0xE5A93F, 0x8A5200, 0xFFC46B}},
        {{L::d, L::f}, {0xB2402E, 0xE77B68, 0x8C2E1F, 0xFF9A85}},
    };
    for (const Row& row : table) {
        for (const L letter : row.letters) {
            EXPECT_EQ(GradeCard::tint(letter, false, false), QColor::fromRgb(row.tints[0]));
            EXPECT_EQ(GradeCard::tint(letter, true, false), QColor::fromRgb(row.tints[1]));
            EXPECT_EQ(GradeCard::tint(letter, false, true), QColor::fromRgb(row.tints[2]));
            EXPECT_EQ(GradeCard::tint(letter, true, true), QColor::fromRgb(row.tints[3]));
        }
    }
}

// Today is the chip whose day the calendar calls today, around midnight and on the night the clocks
// go forward; the labels read the weekday with the grade or without one.
TEST(GradeRowTest, ChipsMarkTheCalendarsTodayAndSayTheirGrade) {
    ASSERT_TRUE(qtTestAppReady());
    StatsLedger ledger;
    // Grades noon on 22 to 29 March, so every chip in either seven-day window has a graded day.
    for (int day = 22; day <= 29; ++day) {
        gradedDay(ledger, berlin().date(2026, 3, day, 12));
    }
    struct Moment {
        const char* name;
        Date now;
        const char* today;
    };
    // Berlin's clocks jump from 2:00 to 3:00 on 29 March 2026, so 3:30 falls just after the
    // change.
    for (const Moment& m : {Moment{"BeforeMidnight", berlin().date(2026, 3, 28, 23, 59), "2026-03-28"},
                            Moment{"AfterMidnight", berlin().date(2026, 3, 29, 0, 1), "2026-03-29"},
                            Moment{"AfterTheClocksWentForward", berlin().date(2026, 3, 29, 3, 30), "2026-03-29"}}) {
        SCOPED_TRACE(m.name);
        const std::vector<DailyTotals> days = ledger.dailyTotals(7, m.now, berlin());
        // Totals and chips use the same now, so the seventh chip is today, and chips keep the
        // totals' order and day strings.
        const std::vector<GradeRow::Chip> chips = GradeRow::chips(days, m.now, berlin());
        ASSERT_EQ(chips.size(), 7u);
        for (std::size_t i = 0; i < chips.size(); ++i) {
            EXPECT_EQ(chips[i].isToday, i == 6);
            EXPECT_EQ(chips[i].day, days[i].day);
        }
        EXPECT_EQ(chips.back().day, m.today);
    }
    // Built before midnight and read after it: the badge still grades the last day, no chip is today.
    const std::vector<DailyTotals> lateBuilt = ledger.dailyTotals(7, berlin().date(2026, 3, 28, 23, 59), berlin());
    for (const GradeRow::Chip& chip : GradeRow::chips(lateBuilt, berlin().date(2026, 3, 29, 0, 1), berlin())) {
        EXPECT_FALSE(chip.isToday);
    }
    // todayGrade still finds a grade in these totals even though no chip is today.
    EXPECT_TRUE(GradeRow::todayGrade(lateBuilt).has_value());

    StatsLedger thin;
    // The 5th has only 600 active seconds and ends up without a grade, while the 4th is a full
    // graded day.
    thin.addActive(600, berlin().date(2026, 3, 5, 10), berlin());
    gradedDay(thin, berlin().date(2026, 3, 4, 10));
    const std::vector<GradeRow::Chip> chips =
        GradeRow::chips(thin.dailyTotals(2, berlin().date(2026, 3, 5, 18), berlin()), berlin().date(2026, 3, 5, 18),
                        berlin());
    ASSERT_EQ(chips.size(), 2u);
    // Evaluating the first day's totals gives the grade the first chip must describe.
    const DailyGrade grade = *DailyGrade::evaluate(thin.dailyTotals(2, berlin().date(2026, 3, 5, 18), berlin())[0]);
    // 4 March 2026 is a Wednesday. The label takes one byte of the letter's string and then the
    // numeric value.
    EXPECT_EQ(chips[0].accessibleLabel, QStringLiteral("Wed: %1, %2 out of 100")
                                            .arg(QString::fromUtf8(toString(grade.letter).data(), 1))
                                            .arg(grade.value));
    // A day without a grade shows an en dash and says so in its label.
    EXPECT_EQ(chips[1].letter, QStringLiteral("–"));
    EXPECT_FALSE(chips[1].hasGrade);
    EXPECT_EQ(chips[1].accessibleLabel, QStringLiteral("Thu: no grade"));
}

TEST(GradeRowTest, WithoutAGradeThePeaDozesAndNothingIsShared) {
    ASSERT_TRUE(qtTestAppReady());
    GradeRow row([] { return std::optional<QString>(); });
    const Date now = berlin().date(2026, 3, 5, 18);
    // Empty totals give no grade: the share button hides, no chips show, and the line falls back
    // to noGradeLine.
    row.set({}, Personality::mild, now, berlin(), false);
    EXPECT_FALSE(row.grade());
    EXPECT_TRUE(row.shareButton().isHidden());
    EXPECT_TRUE(row.shownChips().empty());
    EXPECT_EQ(row.line().text(), QString::fromUtf8(GradeRow::noGradeLine));

    StatsLedger ledger;
    gradedDay(ledger, now);
    const std::vector<DailyTotals> days = ledger.dailyTotals(7, now, berlin());
    row.set(days, Personality::gremlin, now, berlin(), false);
    ASSERT_TRUE(row.grade());
    EXPECT_FALSE(row.shareButton().isHidden());
    EXPECT_EQ(row.shareButton().text(), QStringLiteral("Share grade…"));
    // Line and badge text come from Copy for the chosen grade and personality.
    EXPECT_EQ(row.line().text(), QString::fromStdString(Copy::gradeLine(*row.grade(), Personality::gremlin)));
    EXPECT_EQ(row.badge().accessibleName(), QString::fromStdString(Copy::gradeAccessibility(*row.grade())));
    EXPECT_EQ(row.tint(), GradeCard::tint(row.grade()->letter, false, false));
    // The last argument switches the tint to its increased-contrast form for the same letter.
    row.set(days, Personality::gremlin, now, berlin(), true);
    EXPECT_EQ(row.tint(), GradeCard::tint(row.grade()->letter, false, true)) << "increased contrast";
}

TEST(ChallengeSectionTest, TheFirstCardThatAppliesIsShown) {
    const ActiveChallenge active(ChallengeKind::coolHead, "2026-03-02", berlin().date(2026, 3, 2, 9));
    const ChallengeResult result(ChallengeKind::chillWeek, "2026-02-20", "2026-02-26", 5,
                                 ChallengeResult::Outcome::completed);
    const ChallengeProgress progress;
    using Card = ChallengeSection::Card;
    // A result outranks a running challenge. A running challenge shows only when progress is
    // present too, as the starters case with no progress shows.
    EXPECT_EQ(ChallengeSection::choose(result, active, progress), Card::result);
    EXPECT_EQ(ChallengeSection::choose(std::nullopt, active, progress), Card::active);
    EXPECT_EQ(ChallengeSection::choose(std::nullopt, active, std::nullopt), Card::starters);
    EXPECT_EQ(ChallengeSection::choose(std::nullopt, std::nullopt, std::nullopt), Card::starters);
}

TEST(ChallengeSectionTest, MissesLeftNeverGoBelowZeroAndOnlyOneIsSingular) {
    struct Case {
        std::int64_t elapsed;
        std::int64_t met;
        const char* text;
    };
    // Misses are elapsed minus met days against an allowance of two. So 3 and 2 leave 1, 4 and 2
    // leave 0, and 6 and 1 stop at 0 instead of -3. Only a count of exactly one is singular.
    for (const Case& c : {Case{0, 0, "2 misses left"}, Case{3, 2, "1 miss left"}, Case{4, 2, "0 misses left"},
                          Case{6, 1, "0 misses left"}, Case{5, 5, "2 misses left"}}) {
        ChallengeProgress progress;
        progress.elapsedDays = c.elapsed;
        progress.metDays = c.met;
        EXPECT_EQ(Copy::missesLeft(progress), c.text) << c.elapsed << " " << c.met;
    }
}

class ChallengeSectionModelTest : public fakes::ModelTest {
protected:
    // The model starts before the section is built, and the section reads time and calendar from
    // the fake world through callbacks.
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        make();
        model->start();
        section = std::make_unique<ChallengeSection>(
            model->habits(), [this] { return world.now; }, [this] { return world.calendar; });
    }

    // Returns the first button with this title that is not hidden and whose parent shows within
    // the section, which skips buttons on cards not in view. Returns null if none matches.
    QPushButton* button(const QString& title) {
        for (QPushButton* candidate : section->findChildren<QPushButton*>()) {
            if (candidate->text() == title && !candidate->isHidden() && candidate->parentWidget()->isVisibleTo(section.get())) {
                return candidate;
            }
        }
        return nullptr;
    }

    std::unique_ptr<ChallengeSection> section;
};

TEST_F(ChallengeSectionModelTest, StartingFromAStarterReachesTheStoreAndGivingUpAsksFirst) {
    EXPECT_EQ(section->card(), ChallengeSection::Card::starters);
    // Starters are found by object name, which matches their challenge's title.
    QPushButton* start = section->findChild<QPushButton*>(QStringLiteral("Break habit"));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(model->habits().challenges().active());
    EXPECT_EQ(model->habits().challenges().active()->kind, ChallengeKind::breakHabit);
    // The habits model and its store report the same running challenge.
    EXPECT_EQ(model->habits().activeChallenge(), model->habits().challenges().active());
    EXPECT_EQ(section->card(), ChallengeSection::Card::active);

    ASSERT_NE(button(QStringLiteral("Give up")), nullptr);
    button(QStringLiteral("Give up"))->click();
    EXPECT_TRUE(section->confirmingGiveUp());
    ASSERT_NE(button(QStringLiteral("Keep going")), nullptr);
    button(QStringLiteral("Keep going"))->click();
    EXPECT_FALSE(section->confirmingGiveUp());

    // A different running challenge ends a pending question.
    button(QStringLiteral("Give up"))->click();
    ASSERT_TRUE(section->confirmingGiveUp());
    model->habits().startChallenge(ChallengeKind::coolHead, world.now);
    EXPECT_FALSE(section->confirmingGiveUp());

    button(QStringLiteral("Give up"))->click();
    // The first press asks. The second finds the Give up button the question shows and confirms.
    button(QStringLiteral("Give up"))->click();
    EXPECT_EQ(model->habits().challenges().active(), std::nullopt);
    EXPECT_EQ(model->habits().challengeResult(), std::nullopt) << "giving up records no result";
    EXPECT_EQ(section->card(), ChallengeSection::Card::starters);
}

// The focus moves to "Give up" as a challenge starts and to "Keep going" as the question comes, and neither
// names what changed: a reader hears the challenge begin as its card shows it, and the question. Answering
// it, or a challenge started elsewhere, brings nothing more.
TEST_F(ChallengeSectionModelTest, AReaderHearsAChallengeStartAndTheGiveUpQuestion) {
    // Each call returns what the section has announced since the previous call and clears it.
    const auto said = [this] { return testing_support::takeAnnounced(*section); };
    section->findChild<QPushButton*>(QStringLiteral("Chill week"))->click();
    ASSERT_EQ(section->card(), ChallengeSection::Card::active);
    // Starting from a starter announces the challenge's name, day count and goal.
    EXPECT_EQ(said(), "Chill week. Day 1 of 7. Keep meltdown time under 5 minutes.");

    button(QStringLiteral("Give up"))->click();
    EXPECT_EQ(said(), ChallengeSection::giveUpQuestion);
    button(QStringLiteral("Keep going"))->click();
    EXPECT_EQ(said(), QString());
    button(QStringLiteral("Give up"))->click();
    EXPECT_EQ(said(), ChallengeSection::giveUpQuestion) << "asked again";
    button(QStringLiteral("Give up"))->click();
    ASSERT_EQ(section->card(), ChallengeSection::Card::starters);
    model->habits().startChallenge(ChallengeKind::coolHead, world.now);
    ASSERT_EQ(section->card(), ChallengeSection::Card::active);
    // A challenge started through the model rather than the section's buttons is not announced.
    EXPECT_EQ(said(), QString());
}

TEST_F(ChallengeSectionModelTest, AResultIsShownUntilDismissed) {
    model->habits().startChallenge(ChallengeKind::chillWeek, world.now);
    // The store is changed directly, then synced into the habits model that the section follows.
    model->habits().challenges().setLastResult(ChallengeResult(
        ChallengeKind::chillWeek, "2026-02-20", "2026-02-26", 3, ChallengeResult::Outcome::failed));
    model->habits().syncChallengeStore();
    EXPECT_EQ(section->card(), ChallengeSection::Card::result) << "a result beats the running challenge";
    ASSERT_NE(button(QStringLiteral("Dismiss")), nullptr);
    button(QStringLiteral("Dismiss"))->click();
    // Dismiss clears the store's last result, so the section goes back to another card.
    EXPECT_EQ(model->habits().challenges().lastResult(), std::nullopt);
    EXPECT_NE(section->card(), ChallengeSection::Card::result);
}

// In a window with "Week" above it, as in History, a press from the keyboard leaves the focus on the button
// that takes the pressed one's place, never at the top; a second Space does what that button says.
TEST_F(ChallengeSectionModelTest, TheFocusGoesToTheButtonThatTakesThePressedOnesPlace) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QPushButton(QStringLiteral("Week"), &window));
    // release passes ownership to the window through setParent and leaves the fixture's pointer
    // empty, so the section is deleted only once.
    ChallengeSection* shown = section.release();
    shown->setParent(&window);
    column->addWidget(shown);
    window.show();
    // A real active window is needed for keyboard focus to exist and to fall back to the Week
    // button.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->isVisible() ? focus->objectName().toStdString() : std::string("nothing shown");
    };
    const auto key = [](Qt::Key which) {
        QTest::keyClick(QApplication::focusWidget(), which);
        // Flushes deferred deletes so buttons the press replaced are gone before focus is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    shown->findChild<QPushButton*>(QStringLiteral("Break habit"))->setFocus(Qt::TabFocusReason);

    key(Qt::Key_Space);
    ASSERT_EQ(shown->card(), ChallengeSection::Card::active);
    EXPECT_EQ(focusName(), ChallengeSection::giveUpName) << "the start gives way to the challenge's Give up";
    key(Qt::Key_Space);
    ASSERT_TRUE(shown->confirmingGiveUp());
    EXPECT_EQ(focusName(), ChallengeSection::keepGoingName) << "the question is answered from its safe side";
    key(Qt::Key_Space);
    EXPECT_FALSE(shown->confirmingGiveUp());
    EXPECT_EQ(focusName(), ChallengeSection::giveUpName);
    // Space opens the question again with focus on Keep going, and Tab then reaches the confirming
    // button.
    key(Qt::Key_Space);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusName(), ChallengeSection::confirmGiveUpName);
    key(Qt::Key_Space);
    ASSERT_EQ(shown->card(), ChallengeSection::Card::starters);
    EXPECT_EQ(focusName(), "Break habit") << "the given-up challenge's own starter";
    key(Qt::Key_Space);
    ASSERT_TRUE(model->habits().challenges().active());
    EXPECT_EQ(model->habits().challenges().active()->kind, ChallengeKind::breakHabit);

    // A result dismissed leaves the focus on its challenge's starter.
    model->habits().challenges().giveUp();
    model->habits().challenges().setLastResult(ChallengeResult(
        ChallengeKind::coolHead, "2026-02-20", "2026-02-26", 3, ChallengeResult::Outcome::failed));
    model->habits().syncChallengeStore();
    ASSERT_EQ(shown->card(), ChallengeSection::Card::result);
    QPushButton* dismiss = nullptr;
    // The last visible Dismiss found wins, because the loop does not stop at a match.
    for (QPushButton* candidate : shown->findChildren<QPushButton*>()) {
        if (candidate->text() == QStringLiteral("Dismiss") && candidate->isVisible()) {
            dismiss = candidate;
        }
    }
    ASSERT_NE(dismiss, nullptr);
    dismiss->setFocus(Qt::TabFocusReason);
    key(Qt::Key_Space);
    EXPECT_EQ(focusName(), "Cool head");
}

// A met challenge earns the seal in green, a missed one the flag in orange.
TEST_F(ChallengeSectionModelTest, AResultCarriesTheSymbolOfItsOutcome) {
    struct Case {
        ChallengeResult::Outcome outcome;
        Glyph glyph;
        Theme::Colour colour;
    };
    for (const Case& c : {Case{ChallengeResult::Outcome::completed, Glyph::checkmarkSeal, Theme::Colour::green},
                          Case{ChallengeResult::Outcome::failed, Glyph::flag, Theme::Colour::orange}}) {
        model->habits().challenges().setLastResult(
            ChallengeResult(ChallengeKind::chillWeek, "2026-02-20", "2026-02-26", 5, c.outcome));
        model->habits().syncChallengeStore();
        std::vector<GlyphView*> shown;
        // Not a QObject class of its own: found by its C++ type.
        for (QWidget* widget : section->findChildren<QWidget*>()) {
            auto* glyph = dynamic_cast<GlyphView*>(widget);
            // Counts only glyphs visible within the section, so one per shown card is expected.
            if (glyph && glyph->isVisibleTo(section.get())) {
                shown.push_back(glyph);
            }
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front()->glyph(), c.glyph);
        // The glyph's text colour must match the theme colour resolved from the section's palette.
        EXPECT_EQ(shown.front()->palette().color(QPalette::WindowText),
                  Theme::colour(c.colour, section->palette()));
        // Clears the result so the next case starts without one.
        model->habits().challenges().dismissResult();
        model->habits().syncChallengeStore();
    }
}

// The top of the window in each state, light and dark, for looking at.
TEST_F(ChallengeSectionModelTest, TheHabitSectionInEachState) {
    // Grades today and the six days before it, so the row shows seven chips.
    for (int day = 6; day >= 0; --day) {
        gradedDay(model->stats().ledger(), world.calendar.addingDays(-day, world.now));
    }
    HistoryWindowController history(*model, [this] { return world.now; }, [this] { return world.calendar; },
                                    nullptr);
    struct State {
        const char* name;
        std::function<void()> set;
    };
    const std::vector<State> states{
        {"none", [] {}},
        {"active",
         [this] {
             model->habits().startChallenge(ChallengeKind::breakHabit,
                                            world.calendar.addingDays(-3, world.now));
         }},
        {"won",
         [this] {
             model->habits().challenges().setLastResult(ChallengeResult(ChallengeKind::breakHabit,
                                                                        "2026-02-26", "2026-03-04", 5,
                                                                        ChallengeResult::Outcome::completed));
             model->habits().syncChallengeStore();
         }},
        {"lost",
         [this] {
             model->habits().challenges().setLastResult(ChallengeResult(
                 ChallengeKind::coolHead, "2026-02-26", "2026-03-04", 2, ChallengeResult::Outcome::failed));
             model->habits().syncChallengeStore();
         }},
    };
    // States build on each other: each setter runs on top of the previous state, so won and lost
    // are set while the challenge started in active is still running.
    for (const State& state : states) {
        state.set();
        for (const bool dark : {false, true}) {
            // Applies the palette application-wide before showing, so the window paints in this
            // appearance.
            QApplication::setPalette(dark ? darkPalette() : QPalette());
            history.show();
            QWidget& window = *history.window();
            window.resize(760, 760);
            // The scroll area sizes its new column over a few rounds of posted layout requests.
            for (int round = 0; round < 3; ++round) {
                QCoreApplication::processEvents();
            }
            // Saves the top 460 pixels to the working folder as habits-<state>-<light or
            // dark>.png.
            window.grab(QRect(0, 0, 760, 460))
                .save(QDir::current().filePath(QStringLiteral("habits-%1-%2.png")
                                                   .arg(QString::fromLatin1(state.name),
                                                        dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
    }
    // Restores the default palette so later tests do not run dark.
    QApplication::setPalette(QPalette());
    EXPECT_EQ(history.view()->gradeRow().shownChips().size(), 7u);
}

} // namespace
} // namespace halvrick
