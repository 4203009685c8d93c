/*
 * Exercises QtRepeatingTimer in two ways. The live tests start it on the test application's event
 * loop and pump events until the callback stops the timer or a time guard runs out, then check how
 * many beats fired. The table test calls the static firstBeat directly, with an interval, an
 * offset into the current second and a phase, and checks the delay before the first beat.
 */
#include "sampling/RepeatingTimer.h"

#include "QtTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace halvrick {
namespace {

TEST(QtRepeatingTimerTest, FiresRepeatedlyUntilStopped) {
    testApplication();
    QtRepeatingTimer timer;
    int fired = 0;
    timer.start(0.001, [&] {
        if (++fired == 3) {
            // Stopping from inside the callback must end the repetition, so the count stays at
            // exactly 3 rather than running on.
            timer.stop();
        }
    });
    EXPECT_TRUE(timer.isActive());
    QElapsedTimer guard;
    guard.start();
    // The five-second guard keeps a timer that never stops from hanging the test; each
    // processEvents call waits at most 50 ms for an event.
    while (timer.isActive() && guard.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST(QtRepeatingTimerTest, AWholeSecondScheduleFirstBeatsOnTheNearestWholeSecond) {
    using Phase = QtRepeatingTimer::Phase;
    struct Case {
        int intervalMs;
        int sinceSecondMs;
        Phase phase;
        int firstMs;
    };
    // In the whole-seconds rows, an offset under half a second counts back to the second already
    // begun (300 gives 1000 - 300 = 700), and half or more moves to the next one (720 with 5000
    // gives 5000 + 1000 - 720 = 5280).
    const Case cases[] = {
        {1000, 0, Phase::wholeSeconds, 1000},    // on the beat already
        {1000, 300, Phase::wholeSeconds, 700},   // back to the second it started in
        {1000, 499, Phase::wholeSeconds, 501},
        {1000, 500, Phase::wholeSeconds, 1500},  // on to the next
        {1000, 999, Phase::wholeSeconds, 1001},
        {5000, 720, Phase::wholeSeconds, 5280},
        {2000, 1300, Phase::wholeSeconds, 1700}, // whatever the caller counted from
        {1500, 300, Phase::wholeSeconds, 1500},  // not whole seconds: from the start
        {125, 300, Phase::wholeSeconds, 125},
        {1000, 300, Phase::free, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QtRepeatingTimer::firstBeat(c.intervalMs, c.sinceSecondMs, c.phase), c.firstMs)
            << c.intervalMs << " ms started " << c.sinceSecondMs << " ms past a second";
    }
}

TEST(QtRepeatingTimerTest, AWholeSecondScheduleGoesOnRepeatingAfterItsFirstBeat) {
    testApplication();
    QtRepeatingTimer timer(QtRepeatingTimer::Phase::wholeSeconds);
    int fired = 0;
    // A whole-seconds first beat can be up to about one and a half intervals away, so the guard is
    // ten seconds.
    timer.start(1, [&] {
        if (++fired == 2) {
            timer.stop();
        }
    });
    QElapsedTimer guard;
    guard.start();
    while (timer.isActive() && guard.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace halvrick
