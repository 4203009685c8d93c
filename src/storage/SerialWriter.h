#pragma once

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace halvrick {

// Runs the writes of the user's files one at a time, in the order they were posted, on a thread of its
// own: a slow or stalled disk then holds up neither the main thread nor the sampling worker. Each write's
// outcome goes back, in posting order, to the thread that made the writer (the main thread), from its
// event loop or from finish(). Post and finish from that thread only.
//
// A write once posted always runs: destruction waits for every write posted, then drops the outcomes
// not yet delivered.
class SerialWriter {
public:
    // Writes one file; true once its bytes are on disk. Must not throw.
    using Write = std::function<bool()>;
    using Done = std::function<void(bool written)>;

    explicit SerialWriter(std::string threadName = "halvrick.saves");
    ~SerialWriter();
    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    // Runs `write` after every write posted before it; then `done`, when set, receives what it returned.
    void post(Write write, Done done = {});

    // Waits until every write posted so far has ended, then delivers the outcomes still undelivered.
    // This blocks: it is meant for quitting, so that the process ends with the user's data on disk.
    void finish();

private:
    struct Job {
        Write write;
        Done done;
    };

    void run();
    void deliver();

    const std::string threadName_;
    // Lives on the thread that made the writer; outcomes reach it as queued calls.
    QObject receiver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> pending_;
    // A write taken from pending_ and still running.
    bool busy_ = false;
    bool stopping_ = false;
    std::deque<std::function<void()>> outcomes_;
    std::thread thread_;
};

} // namespace halvrick
