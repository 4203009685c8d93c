#include "storage/SerialWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace halvrick {
namespace {

QCoreApplication& testApplication() {
    static int argc = 1;
    static char name[] = "halvrick_storage_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the main thread's events until `condition` holds, for at most five seconds.
bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer guard;
    guard.start();
    while (!condition() && guard.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return condition();
}

// What the writes did, seen from the writer's thread; read once the writes have ended.
struct Trace {
    std::mutex mutex;
    std::vector<int> ran;
    int active = 0;
    int mostActive = 0;
    bool anyOnCaller = false;

    SerialWriter::Write write(int id, bool result, std::thread::id caller) {
        return [this, id, result, caller] {
            {
                const std::lock_guard lock(mutex);
                mostActive = std::max(mostActive, ++active);
                anyOnCaller = anyOnCaller || std::this_thread::get_id() == caller;
            }
            std::this_thread::yield();
            const std::lock_guard lock(mutex);
            --active;
            ran.push_back(id);
            return result;
        };
    }
};

TEST(SerialWriterTest, RunsWritesOneAtATimeInOrderAndReportsOnTheCallersThread) {
    QCoreApplication& app = testApplication();
    Trace trace;
    std::vector<std::pair<int, bool>> outcomes;
    bool anyOutcomeElsewhere = false;
    {
        SerialWriter writer;
        for (int id = 0; id < 20; ++id) {
            writer.post(trace.write(id, id % 3 != 0, std::this_thread::get_id()), [&, id](bool written) {
                anyOutcomeElsewhere = anyOutcomeElsewhere || app.thread() != QThread::currentThread();
                outcomes.emplace_back(id, written);
            });
        }
        ASSERT_TRUE(waitUntil([&] { return outcomes.size() == 20; }));
    }
    std::vector<int> expected;
    std::vector<std::pair<int, bool>> expectedOutcomes;
    for (int id = 0; id < 20; ++id) {
        expected.push_back(id);
        expectedOutcomes.emplace_back(id, id % 3 != 0);
    }
    EXPECT_EQ(trace.ran, expected);
    EXPECT_EQ(trace.mostActive, 1);
    EXPECT_FALSE(trace.anyOnCaller);
    EXPECT_EQ(outcomes, expectedOutcomes);
    EXPECT_FALSE(anyOutcomeElsewhere);
}

// A stalled disk: posting returns at once, and finish() waits for the stalled write and every one behind
// it, then hands out their outcomes without the event loop (at exit there is none).
TEST(SerialWriterTest, PostingNeverWaitsAndFinishWaitsForEveryWritePosted) {
    testApplication();
    SerialWriter writer;
    std::latch stalled(1);
    std::atomic<bool> started = false;
    writer.post([&] {
        started = true;
        stalled.wait();
        return true;
    });
    Trace trace;
    std::vector<int> outcomes;
    for (int id = 0; id < 3; ++id) {
        writer.post(trace.write(id, true, std::this_thread::get_id()), [&, id](bool) { outcomes.push_back(id); });
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(outcomes.empty());

    std::thread disk([&] {
        while (!started) {
            std::this_thread::yield();
        }
        stalled.count_down();
    });
    writer.finish();
    disk.join();
    EXPECT_EQ(trace.ran, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(outcomes, (std::vector<int>{0, 1, 2}));

    // Delivered once only: the queued delivery finds nothing left.
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes.size(), 3U);
}

// The user's data goes to disk even when the writer goes first: every write posted runs, and outcomes
// that nobody waited for are dropped rather than delivered to whoever posted them.
TEST(SerialWriterTest, DestructionRunsEveryPostedWriteAndDropsTheirOutcomes) {
    testApplication();
    Trace trace;
    int outcomes = 0;
    {
        // Made before the writer, so that it outlives the write still waiting on it as the writer goes.
        std::latch stalled(1);
        SerialWriter writer;
        writer.post([&] {
            stalled.wait();
            return true;
        });
        for (int id = 0; id < 3; ++id) {
            writer.post(trace.write(id, true, std::this_thread::get_id()), [&](bool) { ++outcomes; });
        }
        stalled.count_down();
    }
    EXPECT_EQ(trace.ran, (std::vector<int>{0, 1, 2}));
    QCoreApplication::processEvents();
    EXPECT_EQ(outcomes, 0);
}

} // namespace
} // namespace halvrick
