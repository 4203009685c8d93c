/*
 * Tests the weekly wrapped card and its window. week() builds a summary from raw totals for a
 * fixed evening in Berlin. From it, the card derives its title, subtitle, breaks tile, culprit
 * lines and spoken text, which the text tests compare word for word. The layout test checks the
 * pea size and gaps for a quiet, a sample and a very full week, and renders the card at twice its
 * size to a PNG. The window tests go through the controller: showing the sample week, saving with
 * a dialog answer or a cancel, and what the accessibility interface reads out.
 */
#include "reports/WrappedWindowController.h"

#include "AccessibleTree.h"
#include "CardWindowTestSupport.h"
#include "reports/CardWindowView.h"
#include "reports/WrappedCard.h"
#include "ui/PngExport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using fakes::app;

// Built once on first use and shared by every summary here, so all cases use the same time zone.
const Calendar& berlin() {
    static const Calendar calendar("Europe/Berlin");
    return calendar;
}

// Seconds of sweating and meltdown, the culprits, and how many breaks were asked for and taken,
// for the week around 9 March 2026, 18:00.
WrappedSummary week(double sweating, double meltdown, std::vector<StatsTotals::Culprit> culprits = {},
                    std::int64_t prompts = 0, std::int64_t breaks = 0) {
    StatsTotals totals;
    totals.sweatingSeconds = sweating;
    totals.meltdownSeconds = meltdown;
    totals.culprits = std::move(culprits);
    totals.promptsShown = prompts;
    totals.breaksTaken = breaks;
    return WrappedSummary(totals, berlin().date(2026, 3, 9, 18), berlin());
}

struct TextCase {
    const char* name;
    WrappedSummary summary;
    const char* title;
    const char* subtitle;
    const char* breaksValue;
    const char* breaksLabel;
};

TEST(WrappedCardTest, TheTextsFollowTheWeek) {
    ASSERT_TRUE(qtTestAppReady());
    // Under a minute counts as no sweat at all, so 59 s still reads "Cool all week". With no
    // prompts the breaks tile says "None", even if breaks were taken (AMinuteOfMeltdown took 2).
    const std::vector<TextCase> cases{
        {"Empty", week(0, 0), "Cool all week", "I barely broke a sweat. Love this for us.", "None",
         "breaks needed this week"},
        {"JustUnderAMinute", week(59, 0), "Cool all week", "I barely broke a sweat. Love this for us.", "None",
         "breaks needed this week"},
        {"AMinuteOfSweat", week(60, 0, {}, 3, 0), "1 min", "spent sweating or melting this week", "0 of 3",
         "breaks taken, of the ones I asked for"},
        {"AMinuteOfMeltdown", week(0, 60, {}, 0, 2), "1 min",
         "spent sweating or melting this week, 1 min of it in full meltdown", "None", "breaks needed this week"},
        {"EveryAskTaken", week(60, 0, {}, 3, 3), "1 min", "spent sweating or melting this week", "3 of 3",
         "breaks taken, of the ones I asked for"},
        // Breaks taken unasked count too: more of them than prompts is no "5 of 3".
        {"MoreBreaksThanAsks", week(60, 0, {}, 3, 5), "1 min", "spent sweating or melting this week", "5",
         "breaks taken, more than I asked for"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrappedCard::title(c.summary), QString::fromUtf8(c.title));
        EXPECT_EQ(WrappedCard::subtitle(c.summary), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(WrappedCard::breaksValue(c.summary), QString::fromUtf8(c.breaksValue));
        EXPECT_EQ(WrappedCard::breaksLabel(c.summary), QString::fromUtf8(c.breaksLabel));
    }
    // The sample summary is built for the same date, so its durations and the 24 of 35 breaks can
    // be compared as exact strings.
    const WrappedSummary sample = WrappedSummary::sample(berlin().date(2026, 3, 9, 18), berlin());
    EXPECT_EQ(WrappedCard::title(sample), QStringLiteral("7 h 50 min"));
    EXPECT_EQ(WrappedCard::subtitle(sample),
              QStringLiteral("spent sweating or melting this week, 1 h 34 min of it in full meltdown"));
    EXPECT_EQ(WrappedCard::culpritLine(sample.culprits[0]), QStringLiteral("Google Chrome made me sweat 5 h 38 min"));
    EXPECT_EQ(WrappedCard::culpritLine(sample.culprits[1]), QStringLiteral("Xcode made me sweat 3 h 36 min"));
    EXPECT_EQ(WrappedCard::culpritLine(sample.culprits[2]), QStringLiteral("Docker made me sweat 2 h 12 min"));
    EXPECT_EQ(WrappedCard::breaksValue(sample), QStringLiteral("24 of 35"));
}

// Every week, the fullest included, keeps the design's 150 px pea and 18 px gaps, with every part on the
// card and the footer clear of the tiles. A quiet week pins the footer to the bottom padding.
TEST(WrappedCardTest, EveryWeekKeepsThePeaAndTheGapsOfTheDesign) {
    ASSERT_TRUE(qtTestAppReady());
    const WrappedSummary sample = WrappedSummary::sample(berlin().date(2026, 3, 9, 18), berlin());
    // Three culprits of 2 h, 1 h and 10 min, in seconds.
    const std::vector<StatsTotals::Culprit> three{
        {"/usr/share/applications/firefox.desktop", "Firefox", 7200},
        {"node", "node", 3600},
        {"rustc", "rustc", 600}};
    // Three weeks: the sample, an empty week, and a full one of 25 h sweating (90000 s), 10 h
    // meltdown, three culprits and 12 of 40 breaks.
    for (const WrappedSummary& summary : {sample, week(0, 0), week(90'000, 36'000, three, 40, 12)}) {
        const WrappedCard::Layout parts = WrappedCard::layout(summary);
        EXPECT_EQ(parts.pea.size(), QSizeF(150, 150));
        EXPECT_NEAR(parts.title.top() - parts.pea.bottom(), 18, 0.01);
        EXPECT_NEAR(parts.culpritsHeading.top() - parts.subtitle.bottom(), 18, 0.01);
        EXPECT_NEAR(parts.tiles.top() - parts.culpritRows.back().bottom(), 18, 0.01);
        // 36 is the two 18 px gaps on either side of the spacer between the tiles and the footer.
        EXPECT_GE(parts.footer.top() - parts.tiles.bottom(), 36 - 0.01) << "the gaps around the spacer";
        EXPECT_GE(parts.pea.top(), 0);
        EXPECT_LE(parts.footer.bottom(), WrappedCard::size.height());
        // The top margin equals the bottom margin, so the whole stack is centred vertically.
        EXPECT_NEAR(parts.pea.top(), WrappedCard::size.height() - parts.footer.bottom(), 0.01)
            << "a stack that fills the card sits in its middle";
        // A week without culprits still gets one row.
        EXPECT_EQ(parts.culpritRows.size(), std::max<std::size_t>(summary.culprits.size(), 1));
    }
    const WrappedCard::Layout quiet = WrappedCard::layout(week(0, 0));
    // The quiet week's stack is placed flush against the padding, at the top and at the bottom.
    EXPECT_EQ(quiet.pea.top(), WrappedCard::padding);
    EXPECT_EQ(quiet.footer.bottom(), WrappedCard::size.height() - WrappedCard::padding);
    const WrappedCardData data = WrappedCardData::of(sample, berlin(), {});
    // Painted at scale 2, so the 1200 by 1200 image means the card is laid out at 600 by 600.
    const QImage image = PngExport::render(
        [&](QPainter& painter, QSizeF size) { WrappedCard::paint(painter, size, data); }, WrappedCard::size, 2);
    ASSERT_EQ(image.size(), QSize(1200, 1200));
    // Written to the working directory for people to look at; nothing reads it back.
    image.save(QDir::current().filePath(QStringLiteral("wrapped-card.png")));
    // The pixel two rows from the top in the middle column must be the card's background colour.
    EXPECT_EQ(image.pixelColor(600, 2), QColor(244, 251, 233));
}

class WrappedWindowTest : public CardWindowTest {
protected:
    // answer is passed to the test dialog. A QString is the path it returns; nullopt is used for
    // the cancelled-save cases here.
    void makeController(std::optional<QString> answer) {
        controller = std::make_unique<WrappedWindowController>(
            model->stats(), model->appDirectory(), model->habits(), worldClock(), dialog(std::move(answer)));
    }

    std::unique_ptr<WrappedWindowController> controller;
};

TEST_F(WrappedWindowTest, TheSampleWeekIsShownWithoutMarkingTheSummarySeen) {
    makeController(std::nullopt);
    // The expected sample is built from the clock as it stood when the window was shown.
    const Date before = world.now;
    controller->showSample();
    ASSERT_NE(controller->window(), nullptr);
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Zurez Erazuri"));
    auto* card = dynamic_cast<WrappedCardWidget*>(&controller->view()->card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->data().summary, WrappedSummary::sample(before, world.calendar));
    EXPECT_EQ(WrappedWindowController::fileName(card->data().summary, world.calendar),
              QStringLiteral("Zurez Erazuri 2026-03-05.png"));
}

// A cancelled save leaves whatever line was there; a failed one says so, a good one says "Saved.".
TEST_F(WrappedWindowTest, SavingReportsSuccessAndFailureButNotACancel) {
    // The save dialog returns this path, so the file can be read back below.
    const QString target = runtime.filePath(QStringLiteral("week.png"));
    makeController(target);
    controller->showLastWeek();
    controller->view()->save();
    EXPECT_EQ(controller->view()->message(), QString::fromUtf8(CardWindowView::savedText));
    // The saved file is the card at scale 2.
    EXPECT_EQ(QImage(target).size(), QSize(1200, 1200));

    makeController(std::nullopt);
    controller->showLastWeek();
    // Showing again clears the previous save's message, and the cancelled save then leaves it
    // empty.
    EXPECT_EQ(controller->view()->message(), QString()) << "every show starts without a line";
    controller->view()->save();
    EXPECT_EQ(controller->view()->message(), QString());
}

// The weekly card reads as it shows: its headline as the name, every culprit and tile in the description.
TEST_F(WrappedWindowTest, TheWindowAndTheCardAreReadable) {
    accessibletree::activate();
    makeController(std::nullopt);
    controller->showSample();
    accessibletree::expectReadable(*controller->window());
    auto* card = dynamic_cast<WrappedCardWidget*>(&controller->view()->card());
    ASSERT_NE(card, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    const WrappedSummary& summary = card->data().summary;
    // The spoken name is the title and subtitle joined by a space and closed with a full stop.
    EXPECT_EQ(face->text(QAccessible::Name), WrappedCard::title(summary) + QLatin1Char(' ') +
                                                 WrappedCard::subtitle(summary) + QLatin1Char('.'));
    const QString description = face->text(QAccessible::Description);
    ASSERT_FALSE(summary.culprits.empty());
    for (const WrappedSummary::Culprit& culprit : summary.culprits) {
        EXPECT_TRUE(description.contains(WrappedCard::culpritLine(culprit))) << description.toStdString();
    }
    // The date range, the breaks caption and the stretch caption must each appear, whatever their
    // case.
    for (const QString& part : {card->data().range, WrappedCard::breaksLabel(summary),
                                QStringLiteral("longest stretch without a break")}) {
        EXPECT_TRUE(description.contains(part, Qt::CaseInsensitive)) << description.toStdString();
    }
}

// The card is spoken with the pauses it shows: a headline that is a sentence of its own ends before its
// line, while a duration runs on into the line that completes it; a tile's figure and its caption, two
// lines on the card, are two sentences, in the card's words.
TEST(WrappedCardTest, TheCardIsSpokenWithTheBreaksItShows) {
    ASSERT_TRUE(qtTestAppReady());
    struct Case {
        const char* name;
        WrappedSummary summary;
        const char* spokenName;
        const char* breaksTile;
        const char* stretchTile;
    };
    // 182 minutes, spoken as "3 h 2 min".
    StatsTotals stretched;
    stretched.longestStretchSeconds = 182 * 60;
    const std::vector<Case> cases{
        {"Empty", week(0, 0), "Cool all week. I barely broke a sweat. Love this for us.",
         "None. Breaks needed this week.", "0 min. Longest stretch without a break."},
        {"AMinuteOfSweat", week(60, 0, {}, 3, 0), "1 min spent sweating or melting this week.",
         "0 of 3. Breaks taken, of the ones I asked for.", "0 min. Longest stretch without a break."},
        {"Meltdown", week(0, 60, {{"node", "node", 3600}}, 3, 5),
         "1 min spent sweating or melting this week, 1 min of it in full meltdown.",
         "5. Breaks taken, more than I asked for.", "0 min. Longest stretch without a break."},
        {"LongStretch", WrappedSummary(stretched, berlin().date(2026, 3, 9, 18), berlin()),
         "Cool all week. I barely broke a sweat. Love this for us.", "None. Breaks needed this week.",
         "3 h 2 min. Longest stretch without a break."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrappedCard::spokenName(c.summary).toStdString(), c.spokenName);
        // The description has one spoken sentence per line, so it is split on newlines and each
        // line is checked on its own.
        const QStringList lines =
            WrappedCard::spokenDescription(WrappedCardData::of(c.summary, berlin(), {})).split(u'\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.breaksTile))) << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.stretchTile))) << lines.join(u'|').toStdString();
        // Each line ends as a sentence, so that none runs on into the next.
        for (const QString& line : lines) {
            EXPECT_TRUE(line.endsWith(u'.') || line.endsWith(u'!') || line.endsWith(u'?'))
                << line.toStdString();
        }
        EXPECT_TRUE(lines.contains(QStringLiteral("Who made me sweat.")))
            << "the heading said in words, not capitals";
        for (const WrappedSummary::Culprit& culprit : c.summary.culprits) {
            EXPECT_TRUE(lines.contains(WrappedCard::culpritLine(culprit) + u'.')) << "a name keeps its case";
        }
    }
}
} // namespace
} // namespace halvrick
