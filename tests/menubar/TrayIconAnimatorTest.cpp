#include "menubar/TrayIconAnimator.h"

#include "QtTestApp.h"
#include "SamplingFakes.h"
#include "core/PeaAnimation.h"
#include "menubar/TrayIconComposer.h"

#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace halvrick {
namespace {

using fakes::ManualTimer;

QIcon plainIcon(const QColor& colour) {
    QPixmap pixmap(22, 22);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

class TrayIconAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        animator.setIcon = [this](const QIcon& icon) { shown.push_back(icon.cacheKey()); };
    }

    ManualTimer* timer = new ManualTimer;
    TrayIconAnimator animator{std::unique_ptr<RepeatingTimer>(timer)};
    std::vector<qint64> shown;
    const QIcon red = plainIcon(Qt::red);
    const QIcon green = plainIcon(Qt::green);
    const QIcon blue = plainIcon(Qt::blue);
};

TEST_F(TrayIconAnimatorTest, OneFrameIsShownStillWithoutATimer) {
    animator.show({red});
    EXPECT_EQ(shown, std::vector<qint64>{red.cacheKey()});
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(timer->starts, 0);
}

TEST_F(TrayIconAnimatorTest, ALoopStepsEightTimesASecondAndWraps) {
    animator.show({red, green, blue});
    ASSERT_TRUE(animator.isAnimating());
    EXPECT_DOUBLE_EQ(timer->interval, 0.125);
    timer->fire();
    timer->fire();
    EXPECT_EQ(animator.frameIndex(), 2u);
    timer->fire();
    EXPECT_EQ(animator.frameIndex(), 0u);
    EXPECT_EQ(shown,
              (std::vector<qint64>{red.cacheKey(), green.cacheKey(), blue.cacheKey(), red.cacheKey()}));
}

TEST_F(TrayIconAnimatorTest, ARunOfTheSameIconObjectIsOneWaitAndOneTrayUpdate) {
    // Copies share the icon object; a look-alike drawn anew is another object.
    const QIcon lookAlike = plainIcon(Qt::green);
    animator.show({red, red, QIcon(red), green, green, lookAlike});
    EXPECT_DOUBLE_EQ(timer->interval, 3 * 0.125);
    timer->fire();
    EXPECT_EQ(animator.frameIndex(), 3u);
    EXPECT_DOUBLE_EQ(timer->interval, 2 * 0.125);
    timer->fire();
    EXPECT_DOUBLE_EQ(timer->interval, 0.125);
    timer->fire();
    EXPECT_EQ(animator.frameIndex(), 0u);
    EXPECT_EQ(shown,
              (std::vector<qint64>{red.cacheKey(), green.cacheKey(), lookAlike.cacheKey(), red.cacheKey()}));
}

TEST_F(TrayIconAnimatorTest, ALoopOfOneIconAllRoundNeedsNoTimer) {
    animator.show({red, QIcon(red), red});
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(shown, std::vector<qint64>{red.cacheKey()});
}

TEST_F(TrayIconAnimatorTest, ARunThatWrapsPastTheLastFrameIsWaitedForWhole) {
    animator.show({red, green, red});
    timer->fire();
    timer->fire();
    ASSERT_EQ(animator.frameIndex(), 2u);
    // The last red and the first are one run.
    EXPECT_DOUBLE_EQ(timer->interval, 2 * 0.125);
    timer->fire();
    EXPECT_EQ(animator.frameIndex(), 1u);
    EXPECT_EQ(shown,
              (std::vector<qint64>{red.cacheKey(), green.cacheKey(), red.cacheKey(), green.cacheKey()}));
}

TEST_F(TrayIconAnimatorTest, ANewLoopStartsAtItsFirstFrameAndStopsTheTimerWhenStill) {
    animator.show({red, green});
    timer->fire();
    ASSERT_EQ(animator.frameIndex(), 1u);
    animator.show({blue, red});
    EXPECT_EQ(animator.frameIndex(), 0u);
    EXPECT_EQ(shown.back(), blue.cacheKey());
    EXPECT_EQ(timer->starts, 2);

    animator.show({green});
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(shown.back(), green.cacheKey());
    // The icon on show already: nothing to tell the tray.
    const std::size_t count = shown.size();
    animator.show({green});
    EXPECT_EQ(shown.size(), count);
}

TEST_F(TrayIconAnimatorTest, RedrawnFramesKeepThePlaceInTheLoop) {
    animator.show({red, green, blue});
    timer->fire();
    ASSERT_EQ(animator.frameIndex(), 1u);
    const QIcon redrawn = plainIcon(Qt::yellow);
    animator.replaceFrames({red, redrawn, blue});
    EXPECT_EQ(animator.frameIndex(), 1u);
    EXPECT_EQ(shown.back(), redrawn.cacheKey());
    EXPECT_EQ(timer->starts, 1) << "the timer keeps its beat";

    animator.replaceFrames({red, redrawn, blue});
    EXPECT_EQ(shown.back(), redrawn.cacheKey());
    EXPECT_EQ(shown.size(), 3u) << "nothing new";

    animator.replaceFrames({blue});
    EXPECT_EQ(animator.frameIndex(), 0u) << "another loop starts over";
    EXPECT_FALSE(animator.isAnimating());
}

TEST_F(TrayIconAnimatorTest, EveryLoopWakesAndTellsTheTrayOnlyAtChangesAndKeepsItsLength) {
    MenuBarIcons icons;
    TrayIconComposer composer(icons);
    for (const HeatState state : {HeatState::warm, HeatState::sweating, HeatState::meltdown}) {
        SCOPED_TRACE(static_cast<int>(state));
        const std::vector<QIcon> loop = composer.frames(
            PeaAnimation::menuBarFrames(state), MenuBarDisplay::faceAndCPU, 48, PeaStyle{}, Qt::black);
        ASSERT_GE(loop.size(), 2u);
        std::size_t changes = 0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            changes += loop[i].cacheKey() != loop[(i + loop.size() - 1) % loop.size()].cacheKey() ? 1 : 0;
        }
        animator.show(loop);
        // Once round from the first change on.
        timer->fire();
        const std::size_t start = animator.frameIndex();
        shown.clear();
        std::size_t wakes = 0;
        double elapsed = 0;
        do {
            elapsed += timer->interval;
            timer->fire();
            ++wakes;
        } while (animator.frameIndex() != start && wakes <= loop.size());
        EXPECT_EQ(wakes, changes);
        EXPECT_EQ(shown.size(), changes);
        EXPECT_NEAR(elapsed, static_cast<double>(loop.size()) * 0.125, 1e-9);
    }
}

// The frame of `face` drawn afresh at `pixels`, as the tray would show it with no cache at all: the pea
// rendered and tinted by hand, the badge painted over it, or the figure alone.
QImage drawnAfresh(const PeaFace& face, MenuBarDisplay display, int percent, const PeaStyle& style,
                   const QColor& tint, int pixels) {
    const auto pea = [&](int side) {
        QImage image = MenuBarIcons::drawFrame(face.simplifiedForMenuBar(), style, side)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (style.monochrome) {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), tint);
        }
        return image;
    };
    if (display == MenuBarDisplay::face) {
        return pea(pixels).convertToFormat(QImage::Format_ARGB32);
    }
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double k = pixels / MenuBarIcons::pointSize;
    if (display == MenuBarDisplay::faceAndCPU) {
        const QRectF place = TrayIconComposer::badgedPeaRect();
        painter.drawImage(QPointF(std::round(place.left() * k), 0),
                          pea(static_cast<int>(std::lround(place.width() * k))));
    }
    painter.scale(k, k);
    if (display == MenuBarDisplay::faceAndCPU) {
        TrayIconComposer::paintBadge(painter, percent, style, tint);
    } else {
        TrayIconComposer::paintDigits(painter, percent, tint);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage imageOf(const QIcon& icon, int pixels) {
    return icon.pixmap(QSize(pixels, pixels), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Beside a badge the pea of the 22- and 44-pixel icons is scaled down from a larger render, which no
// direct drawing matches pixel for pixel; at 32 and 64 pixels it is the 22- and 44-pixel frame as it is.
bool smallPeaIsScaled(MenuBarDisplay display, int pixels) {
    return display == MenuBarDisplay::faceAndCPU && (pixels == 22 || pixels == 44);
}

// What the tray holds at every tick of two rounds of each loop, in every display, style and tint, is the
// frame of that tick composed from nothing and, where drawing can match it, drawn directly: the cache,
// the reused badges and the waits over runs of one icon change nothing the user sees.
TEST_F(TrayIconAnimatorTest, WhatTheTrayHoldsAtEveryTickIsTheFrameOfThatTickDrawnAfresh) {
    MenuBarIcons icons;
    TrayIconComposer composer(icons);
    std::map<qint64, QIcon> handed;
    animator.setIcon = [&](const QIcon& icon) {
        shown.push_back(icon.cacheKey());
        handed[icon.cacheKey()] = icon;
    };
    const std::vector<std::pair<PeaStyle, QColor>> looks{
        {PeaStyle{}, Qt::black}, {PeaStyle{false, true}, Qt::black}, {PeaStyle{true, false}, Qt::white}};
    constexpr int percent = 63;
    for (const MenuBarDisplay display :
         {MenuBarDisplay::face, MenuBarDisplay::faceAndCPU, MenuBarDisplay::cpu}) {
        for (const auto& [style, tint] : looks) {
            for (const HeatState state :
                 {HeatState::chill, HeatState::warm, HeatState::sweating, HeatState::meltdown}) {
                SCOPED_TRACE(::testing::Message()
                             << "display " << static_cast<int>(display) << " style " << style.monochrome
                             << style.highContrast << " state " << static_cast<int>(state));
                const std::vector<PeaFace> faces = PeaAnimation::menuBarFrames(state);
                animator.show(composer.frames(faces, display, percent, style, tint));
                const std::size_t ticks = display == MenuBarDisplay::cpu ? 1 : 2 * faces.size();
                std::size_t tick = 0;
                while (tick < ticks) {
                    const QIcon& onShow = handed.at(shown.back());
                    const std::size_t held = animator.isAnimating() ? animator.framesHeld() : ticks - tick;
                    for (std::size_t i = 0; i < held && tick < ticks; ++i, ++tick) {
                        const PeaFace& face = faces[tick % faces.size()];
                        // The same frame composed from nothing: a cold cache, a new composer.
                        MenuBarIcons coldIcons;
                        TrayIconComposer cold(coldIcons);
                        const QIcon composedAfresh =
                            cold.frames({face}, display, percent, style, tint).front();
                        for (const int pixels : MenuBarIcons::pixelSizes) {
                            SCOPED_TRACE(::testing::Message()
                                         << "tick " << tick << " at " << pixels << " px");
                            const QImage actual = imageOf(onShow, pixels);
                            ASSERT_EQ(actual, imageOf(composedAfresh, pixels));
                            if (!smallPeaIsScaled(display, pixels)) {
                                ASSERT_EQ(actual, drawnAfresh(face, display, percent, style, tint, pixels));
                            }
                        }
                    }
                    if (animator.isAnimating()) {
                        timer->fire();
                    }
                }
            }
        }
    }
}

// A tray that shows icons at their times, on a clock the test moves by hand.
class TrayIconAheadTest : public ::testing::Test {
protected:
    using Clock = TrayIconAnimator::Clock;
    using Handed = std::pair<long long, qint64>;

    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        animator.setIcon = [this](const QIcon& icon) { shown.push_back(icon.cacheKey()); };
        animator.setIconsAhead = [this](const std::vector<TimedIcon>& icons) {
            ++offers;
            if (!takesAhead) {
                return false;
            }
            batches.emplace_back();
            for (const TimedIcon& icon : icons) {
                batches.back().emplace_back(milliseconds(icon.at), icon.icon.cacheKey());
            }
            return true;
        };
    }

    static long long milliseconds(Clock::time_point at) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    }
    void wait(double seconds) {
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }

    Clock::time_point now{};
    ManualTimer* timer = new ManualTimer;
    TrayIconAnimator animator{std::unique_ptr<RepeatingTimer>(timer), [this] { return now; }};
    bool takesAhead = true;
    int offers = 0;
    std::vector<qint64> shown;
    std::vector<std::vector<Handed>> batches;
    const QIcon red = plainIcon(Qt::red);
    const QIcon green = plainIcon(Qt::green);
    const QIcon blue = plainIcon(Qt::blue);
};

TEST_F(TrayIconAheadTest, TheTrayGetsTheLoopsChangesForSixSecondsInOneGoAndMoreBeforeTheyRunOut) {
    animator.show({red, red, green});
    EXPECT_EQ(shown, std::vector<qint64>{red.cacheKey()});
    ASSERT_EQ(batches.size(), 1u);
    // Red holds two frames, green one: changes at 250 ms, 375 ms, 625 ms...
    const std::vector<Handed>& first = batches.front();
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first[0], Handed(250, green.cacheKey()));
    EXPECT_EQ(first[1], Handed(375, red.cacheKey()));
    EXPECT_EQ(first[2], Handed(625, green.cacheKey()));
    EXPECT_EQ(first.back(), Handed(6000, red.cacheKey()));
    EXPECT_DOUBLE_EQ(timer->interval, 5) << "woken a second before the tray runs out";
    EXPECT_TRUE(animator.playsAhead());

    wait(0.3);
    EXPECT_EQ(animator.frameIndex(), 2u);
    wait(0.1);
    EXPECT_EQ(animator.frameIndex(), 0u);

    wait(4.6);
    timer->fire();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].front(), Handed(6250, green.cacheKey())) << "the beat goes on where it was";
    EXPECT_GE(batches[1].back().first, 11000);
    EXPECT_EQ(shown.size(), 1u) << "the tray showed every change itself";

    // A wake an hour late (a machine that slept): the beat starts again now, with no hour of changes.
    wait(3600);
    timer->fire();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[2].front().first, milliseconds(now));
    EXPECT_LE(batches[2].size(), batches[0].size() + 1);
}

TEST_F(TrayIconAheadTest, ANewLoopOrARedrawnFrameIsToldAfreshAndTheSameFramesAreNot) {
    animator.show({red, green});
    wait(0.3);
    ASSERT_EQ(animator.frameIndex(), 0u) << "red again since 250 ms";

    animator.replaceFrames({red, green});
    EXPECT_EQ(batches.size(), 1u);
    EXPECT_EQ(shown.size(), 1u);

    // Red redrawn as blue: the frame on show is redrawn and the run it is in ends when it would have.
    animator.replaceFrames({blue, green});
    EXPECT_EQ(shown.back(), blue.cacheKey());
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].front(), Handed(375, green.cacheKey()));

    // A loop that starts with the icon told last is still told: what the tray holds goes.
    animator.show({blue, red});
    EXPECT_EQ(shown, (std::vector<qint64>{red.cacheKey(), blue.cacheKey(), blue.cacheKey()}));
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[2].front(), Handed(425, red.cacheKey()));

    animator.show({green});
    EXPECT_EQ(shown.back(), green.cacheKey());
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_FALSE(animator.playsAhead());
}

TEST_F(TrayIconAheadTest, ATrayThatCannotTakeIconsAheadIsHandedEachAtItsTime) {
    takesAhead = false;
    animator.show({red, green});
    EXPECT_FALSE(animator.playsAhead());
    EXPECT_DOUBLE_EQ(timer->interval, 0.125);
    wait(0.125);
    timer->fire();
    EXPECT_EQ(shown.back(), green.cacheKey());
    EXPECT_EQ(offers, 1) << "asked again only once a loop";

    // Its window has come: from the loop's next start on, the tray holds the loop.
    takesAhead = true;
    wait(0.125);
    timer->fire();
    EXPECT_EQ(offers, 2);
    EXPECT_EQ(shown.back(), red.cacheKey());
    EXPECT_TRUE(animator.playsAhead());
    EXPECT_DOUBLE_EQ(timer->interval, 5);

    // It takes no more: frame by frame again, from the one on show.
    takesAhead = false;
    wait(5.06);
    timer->fire();
    EXPECT_FALSE(animator.playsAhead());
    EXPECT_EQ(shown.back(), red.cacheKey()) << "red since 5.25 s, told afresh";
    EXPECT_DOUBLE_EQ(timer->interval, 0.125);
    EXPECT_EQ(shown.size(), 4u);
}

} // namespace
} // namespace halvrick
