/*
 * Tests the theme's text tones, tone and figure labels, and its contrast measure, each against the
 * shared test application. The increased-contrast setting is process-wide: tests switch it with
 * Theme::setIncreaseContrast, and TearDown turns it off so the next test starts from the usual
 * tones. Tone colours are judged as they land on a pixel, blended onto the window colour, because
 * a tone may be translucent. Figure labels are checked to hold one fixed size that grows to the
 * widest text shown in the current font.
 */
#include "ui/Theme.h"

#include "QtTestApp.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace halvrick {
namespace {

// Only Window and WindowText are set; every other role keeps QPalette's default.
QPalette palette(QColor window, QColor text) {
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    return p;
}

// What the text colour looks like drawn on the window colour.
QColor drawn(const QColor& text, const QColor& window) {
    // Filling with the window colour and then painting the text colour over it blends a
    // translucent tone as it would appear on screen.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(window);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1, 1, text);
    painter.end();
    return image.pixelColor(0, 0);
}

class ThemeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }
    // TearDown also runs after a failed expectation, so a failing test cannot leave increased
    // contrast on for the next one.
    void TearDown() override { Theme::setIncreaseContrast(false); }
};

TEST_F(ThemeTest, WithIncreasedContrastSecondaryTextReadsAtFourAndAHalfToOne) {
    // Two light and two dark windows, so the tones are checked against both backgrounds.
    const QPalette palettes[] = {
        palette(QColor(239, 239, 239), Qt::black),
        palette(Qt::white, QColor(30, 30, 30)),
        palette(QColor(49, 54, 59), QColor(239, 240, 241)),
        palette(QColor(30, 30, 30), Qt::white),
    };
    for (const QPalette& p : palettes) {
        const QColor window = p.color(QPalette::Window);
        SCOPED_TRACE(window.name().toStdString());
        // The secondary tone without increased contrast is the baseline that the increased tone
        // must not fall below.
        Theme::setIncreaseContrast(false);
        const QColor usual = drawn(Theme::text(Theme::Tone::secondary, p), window);
        Theme::setIncreaseContrast(true);
        for (const Theme::Tone tone : {Theme::Tone::secondary, Theme::Tone::tertiary}) {
            const QColor shown = drawn(Theme::text(tone, p), window);
            EXPECT_GE(Theme::contrast(shown, window), Theme::minimumContrast);
        }
        // Still a secondary tone, not the primary text.
        EXPECT_LT(Theme::text(Theme::Tone::secondary, p).alphaF(), 1.0f);
        EXPECT_GE(Theme::contrast(drawn(Theme::text(Theme::Tone::secondary, p), window), window),
                  Theme::contrast(usual, window));
    }
}

TEST_F(ThemeTest, ToneLabelsFollowTheContrastSetting) {
    std::unique_ptr<QLabel> label(Theme::label(nullptr, TextStyle::caption, Theme::Tone::secondary));
    const QColor before = label->palette().color(QPalette::WindowText);
    Theme::setIncreaseContrast(true);
    EXPECT_GT(label->palette().color(QPalette::WindowText).alphaF(), before.alphaF());
    Theme::setIncreaseContrast(false);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), before);
}

// A figure label holds the widest text it has shown, so figures that come back cost no layout, and it
// measures again in a new font.
TEST_F(ThemeTest, FigureLabelsGrowToTheirWidestTextInTheirCurrentFont) {
    std::unique_ptr<QLabel> label(Theme::figureLabel(nullptr, TextStyle::caption));
    // Each call sets the text, checks the label is fixed to one size at least as wide as the text,
    // and returns that size.
    const auto shown = [&label](const QString& text) {
        Theme::setFigureText(*label, text);
        EXPECT_EQ(label->minimumSize(), label->maximumSize()) << text.toStdString();
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(text)) << text.toStdString();
        return label->size();
    };
    const QSize narrow = shown(QStringLiteral("1%"));
    const QSize wide = shown(QStringLiteral("100%"));
    EXPECT_GT(wide.width(), narrow.width());
    // Going back to the shorter text keeps the wider size.
    EXPECT_EQ(shown(QStringLiteral("1%")), wide);
    EXPECT_EQ(shown(QStringLiteral("100%")), wide);

    QFont larger = label->font();
    larger.setPixelSize(larger.pixelSize() * 2);
    label->setFont(larger);
    QCoreApplication::processEvents();
    EXPECT_GE(label->width(), QFontMetrics(larger).horizontalAdvance(QStringLiteral("100%")))
        << "the text on show, measured again";
    shown(QStringLiteral("1%"));
    // The doubled font makes this wider than before, so a width remembered from the old font is
    // not reused.
    EXPECT_GT(shown(QStringLiteral("100%")).width(), wide.width()) << "a text shown before, measured again";
}

TEST_F(ThemeTest, ContrastRatios) {
    // The ratio is (lighter luminance + 0.05) / (darker + 0.05): black on white gives 1.05 / 0.05
    // = 21, and a colour on itself gives 1.
    EXPECT_NEAR(Theme::contrast(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(Theme::contrast(Qt::white, Qt::white), 1, 1e-9);
    EXPECT_NEAR(Theme::contrast(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
}

} // namespace
} // namespace halvrick
