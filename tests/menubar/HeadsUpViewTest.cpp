/*
 * Tests the heads-up card: a bubble of fixed width holding a pea with the blaming face at sweating
 * heat and a message label, built by make with a callback that counts taps. CardHost from the test
 * support holds each card; its save takes a file name and returns the rendered image that the
 * drawing checks inspect. The tests cover long text growing the card's height only, a tap for
 * every primary click anywhere on the card, a still pea that is still drawn, emoji drawn in
 * colour, and a card that is no tab stop yet is read by its sentence.
 */
#include "menubar/HeadsUpView.h"

#include "CardTestSupport.h"
#include "core/FaceState.h"
#include "pea/AnimatedPeaView.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace halvrick::cardtest {
namespace {

class HeadsUpViewTest : public testing::Test {
protected:
    // Each test needs the Qt test application; the test stops here if it is not ready.
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }

    HeadsUpView* make(const QString& message, bool animate = true) {
        return new HeadsUpView(message, face(FaceState::blaming, HeatState::sweating), PeaStyle{}, animate,
                               [this] { ++taps; });
    }

    int taps = 0;
};

TEST_F(HeadsUpViewTest, LongMessagesWrapAndTheCardGrowsInHeightOnly) {
    auto* shortCard = make(QStringLiteral("Browser is making me sweat."));
    CardHost shortHost(shortCard, 0);
    shortHost.save(QStringLiteral("card-heads-up.png"));
    auto* longCard = make(QStringLiteral(
        "Browser, Compiler and a process called something-with-a-very-long-name are all making me sweat at "
        "once, and the fan has started to sound like a small aeroplane getting ready for take-off."));
    CardHost longHost(longCard, 0);
    longHost.save(QStringLiteral("card-heads-up-long.png"));

    EXPECT_EQ(shortCard->width(), HeadsUpView::cardWidth);
    EXPECT_EQ(longCard->width(), HeadsUpView::cardWidth);
    // The long card must gain more than two lines of its font's height, while the width stays at
    // cardWidth.
    EXPECT_GT(longCard->height(), shortCard->height() + 2 * longCard->messageLabel().fontMetrics().height());
    expectFits(shortCard->messageLabel());
    expectFits(longCard->messageLabel());
    // The pea keeps its peaSide square however tall the card grows.
    EXPECT_EQ(longCard->pea().size(), QSize(HeadsUpView::peaSide, HeadsUpView::peaSide));
}

TEST_F(HeadsUpViewTest, AClickAnywhereOnTheCardTaps) {
    auto* card = make(QStringLiteral("Short."));
    CardHost host(card, 0);
    host.layOut();
    const QRect pea = card->pea().geometry();
    struct Case {
        const char* name;
        QPoint point;
    };
    // Each of the five points, from padding to pea to text to blank space, must add exactly one
    // tap.
    for (const Case c :
         {Case{"top-left padding", {2, 2}},
          Case{"bottom-right padding", {card->width() - 2, card->height() - 2}},
          Case{"the pea", pea.center()},
          Case{"the text", card->messageLabel().geometry().topLeft() + QPoint(3, 3)},
          Case{"blank beside the text", {card->width() - HeadsUpView::padding - 4, card->height() / 2}}}) {
        SCOPED_TRACE(c.name);
        const int before = taps;
        click(*card, c.point);
        EXPECT_EQ(taps, before + 1);
    }
    // A right click adds nothing, so five taps remain.
    click(*card, {2, 2}, Qt::RightButton);
    EXPECT_EQ(taps, 5) << "only the primary button taps";
}

TEST_F(HeadsUpViewTest, WithoutAnimationThePeaIsStillDrawnButHoldsStill) {
    auto* card = make(QStringLiteral("Cooling down."), false);
    CardHost host(card, 0);
    const QImage image = host.save(QStringLiteral("card-heads-up-still.png"));
    EXPECT_FALSE(card->pea().isAnimating());
    EXPECT_EQ(card->pea().shownFace(), face(FaceState::blaming, HeatState::sweating));
    // The pea's rectangle is mapped into window coordinates so it can be found in the saved image,
    // and the check runs against the window's background colour.
    const QRect pea(card->pea().mapTo(card->window(), QPoint(0, 0)), card->pea().size());
    EXPECT_TRUE(drawsIn(image, pea, host.window().palette().color(QPalette::Window)));
}

} // namespace
} // namespace halvrick::cardtest

namespace halvrick::cardtest {
namespace {

// The pixels of `image` that are clearly coloured: text is drawn in greys, an emoji in colour.
int colourPixels(const QImage& image) {
    // Counts pixels with alpha above 128, HSV saturation above 120 and value above 80, all on Qt's
    // 0 to 255 scale; greys have saturation near 0, so white (255, 255, 255) or any grey text
    // never counts.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 128 && c.hsvSaturation() > 120 && c.value() > 80 ? 1 : 0;
        }
    }
    return count;
}

// Without a colour emoji font the voice lines' emoji draw as empty boxes.
TEST_F(HeadsUpViewTest, AVoiceLineDrawsItsEmojiInColour) {
    auto* card = make(QStringLiteral("Okay, I'm actually hot now, not just busy. Give me some air? \U0001F975"));
    CardHost host(card, 0);
    host.save(QStringLiteral("card-heads-up-emoji.png"));
    const QLabel& message = card->messageLabel();
    // The image is twice the label's size with a device pixel ratio of 2, so the label renders at
    // double resolution in its own logical size; it is filled white first because a new QImage
    // starts with uninitialised pixels.
    QImage text(message.size() * 2, QImage::Format_ARGB32_Premultiplied);
    text.setDevicePixelRatio(2);
    text.fill(Qt::white);
    const_cast<QLabel&>(message).render(&text);
    // More than 20 coloured pixels shows that the emoji drew in colour; the same sentence without
    // it must give none.
    EXPECT_GT(colourPixels(text), 20);

    auto* plain = make(QStringLiteral("Okay, I'm actually hot now, not just busy. Give me some air?"));
    CardHost plainHost(plain, 0);
    plainHost.layOut();
    QImage plainText(plain->messageLabel().size() * 2, QImage::Format_ARGB32_Premultiplied);
    plainText.setDevicePixelRatio(2);
    plainText.fill(Qt::white);
    const_cast<QLabel&>(plain->messageLabel()).render(&plainText);
    EXPECT_EQ(colourPixels(plainText), 0) << "the text itself is grey";
}

// The bubble never takes the keyboard focus: a card Tab stops on, with no frame and no key, would be a
// stop that shows nothing and does nothing. Tab passes it; a reader still finds it by its words.
TEST_F(HeadsUpViewTest, TheCardIsNoTabStopButReadsAsItsSentence) {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"));
    column->addWidget(before);
    HeadsUpView* card = make(QStringLiteral("Browser is making me sweat."));
    column->addWidget(card);
    auto* after = new QPushButton(QStringLiteral("After"));
    column->addWidget(after);
    // WA_DontShowOnScreen lets the window be shown, and so take focus, without appearing on the
    // screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::setActiveWindow(&window);
    before->setFocus();
    // Tab from Before must land on After, passing over the card.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    // The card's accessible name is its message, and it reports itself as not focusable.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    EXPECT_EQ(face->text(QAccessible::Name), "Browser is making me sweat.");
    EXPECT_FALSE(face->state().focusable);
}

} // namespace
} // namespace halvrick::cardtest
