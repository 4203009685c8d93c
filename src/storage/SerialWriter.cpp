/*
 * Runs posted writes one at a time on a single worker thread, in posting order, with one mutex
 * guarding pending_, busy_, stopping_ and outcomes_. run() takes a job, runs its write unlocked,
 * queues the outcome, and sends deliver() to receiver_'s thread when that outcome is the first in
 * line. finish() blocks on idle_ and then drains the outcomes itself.
 */
#include "storage/SerialWriter.h"

#include <pthread.h>
#include <utility>

namespace halvrick {

SerialWriter::SerialWriter(std::string threadName)
    : threadName_(std::move(threadName)), thread_([this] { run(); }) {}

SerialWriter::~SerialWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialWriter::post(Write write, Done done) {
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back({std::move(write), std::move(done)});
    }
    wake_.notify_one();
}

void SerialWriter::finish() {
    {
        std::unique_lock lock(mutex_);
        // busy_ is needed because pending_ is already empty while the last write still runs.
        idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
    }
    // A deliver() queued earlier finds nothing left afterwards and returns at once.
    deliver();
}

void SerialWriter::run() {
    // Linux thread names hold at most 15 bytes.
    ::pthread_setname_np(::pthread_self(), threadName_.substr(0, 15).c_str());
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            // Only an empty queue ends the thread: with stopping_ set, writes still pending run
            // first.
            if (pending_.empty()) {
                return;
            }
            job = std::move(pending_.front());
            pending_.pop_front();
            busy_ = true;
        }
        // Unlocked, so post() and finish() are not held up by a slow disk.
        const bool written = job.write();
        bool first = false;
        {
            const std::lock_guard lock(mutex_);
            busy_ = false;
            if (job.done) {
                outcomes_.push_back([done = std::move(job.done), written] { done(written); });
                // With outcomes already waiting, a deliver() is already queued and will take this
                // one too.
                first = outcomes_.size() == 1;
            }
        }
        idle_.notify_all();
        // One queued call drains every outcome that arrived before it ran.
        if (first) {
            QMetaObject::invokeMethod(&receiver_, [this] { deliver(); }, Qt::QueuedConnection);
        }
    }
}

void SerialWriter::deliver() {
    for (;;) {
        std::function<void()> outcome;
        {
            const std::lock_guard lock(mutex_);
            if (outcomes_.empty()) {
                return;
            }
            outcome = std::move(outcomes_.front());
            outcomes_.pop_front();
        }
        outcome();
    }
}

} // namespace halvrick
