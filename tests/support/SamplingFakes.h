#pragma once

// Stand-ins for what the samplers read and start, for the tests of the samplers and of the model.

#include "core/PSOutput.h"
#include "sampling/HostCPU.h"
#include "sampling/MachineReadings.h"
#include "sampling/NotificationService.h"
#include "sampling/ProcListing.h"
#include "sampling/ProcessList.h"
#include "sampling/ProcessReader.h"
#include "sampling/RepeatingTimer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvrick::fakes {

// A timer that fires only when the test says so; firing it while stopped fails the test.
class ManualTimer : public RepeatingTimer {
public:
    void start(double seconds, std::function<void()> onFire) override {
        interval = seconds;
        callback_ = std::move(onFire);
        ++starts;
    }
    void stop() override {
        callback_ = nullptr;
        ++stops;
    }
    bool isActive() const override { return static_cast<bool>(callback_); }

    void fire() {
        if (!callback_) {
            ADD_FAILURE() << "a stopped timer fired";
            return;
        }
        callback_();
    }

    double interval = 0;
    int starts = 0;
    int stops = 0;

private:
    std::function<void()> callback_;
};

class FakeTicks : public TickReader {
public:
    std::optional<HostCPU::Ticks> readTicks() override { return HostCPU::Ticks{100, 1000}; }
};

// Only this process, which the process sampler never blames on anyone.
class FakeLister : public ProcessLister {
public:
    std::vector<std::int32_t> allPIDs() override { return {ownPID}; }
    static constexpr std::int32_t ownPID = 10;
};

class FakeProcessReader : public ProcessReader {
public:
    std::optional<ProcessStat> readStat(std::int32_t) override { return ProcessStat{1, 1, 0}; }
    std::optional<std::uint64_t> readFootprint(std::int32_t) override { return 0; }
    std::optional<std::string> readPath(std::int32_t) override { return "/opt/halvrick/halvrick"; }
    std::optional<std::string> readName(std::int32_t) override { return "halvrick"; }
    std::string readCgroup(std::int32_t) override { return {}; }
    double ticksPerSecond() const override { return 100; }
};

// Answers what it holds; none is a failed reading.
class FakeReadings : public MachineReadings {
public:
    std::optional<MemoryReading> readMemory() override { return memory; }
    std::optional<std::uint64_t> readSwapUsed() override { return swap; }
    std::optional<std::int32_t> readPressureLevel() override { return pressure; }
    std::optional<StorageReading> readStorage() override {
        ++storageReads;
        return storage;
    }

    std::optional<MemoryReading> memory = MemoryReading{16'000, 4'000, 2'000};
    std::optional<std::uint64_t> swap = 300;
    std::optional<std::int32_t> pressure = 1;
    std::optional<StorageReading> storage = StorageReading{1'000'000, 250'000};
    int storageReads = 0;
};

class FakeListing : public ListingRunner {
public:
    std::optional<std::vector<PSRow>> list() override { return std::vector<PSRow>{}; }
};

// Keeps what is sent and asked; its server answers only when the test says so, as the bus answers later.
class FakeNotifier : public NotificationService {
public:
    void send(const std::string& id, const std::string& body, std::function<void(bool)> answered,
              std::function<void()> lost) override {
        sent.emplace_back(id, body);
        awaiting.push_back({id, std::move(answered)});
        losses[id] = std::move(lost);
    }
    void remove(const std::string& id) override {
        removed.push_back(id);
        losses.erase(id);
        close(id);
    }
    bool showing(const std::string& id) const override {
        return std::find(onScreen.begin(), onScreen.end(), id) != onScreen.end();
    }
    void requestPermission(std::function<void(bool)> completion) override { pending.push_back(completion); }
    void refreshPermission(std::function<void(bool)> completion) override { pending.push_back(completion); }

    // The server answers everything asked so far: it shows every post and is there, or it is not.
    void answer(bool serverAnswers) {
        auto questions = std::move(pending);
        pending.clear();
        for (auto& completion : questions) {
            completion(serverAnswers);
        }
        answerPosts(serverAnswers);
    }
    // The server shows every post so far, or refuses them.
    void answerPosts(bool shown) {
        auto posts = std::move(awaiting);
        awaiting.clear();
        for (auto& [id, answered] : posts) {
            if (shown && !showing(id)) {
                onScreen.push_back(id);
            }
            if (answered) {
                answered(shown);
            }
        }
    }
    // The person or the server closed it.
    void close(const std::string& id) {
        onScreen.erase(std::remove(onScreen.begin(), onScreen.end(), id), onScreen.end());
    }
    // The server left: every notification on the screen goes with it, and each sender hears it once.
    void serverLeaves() {
        const std::vector<std::string> gone = std::exchange(onScreen, {});
        for (const std::string& id : gone) {
            if (auto lost = std::exchange(losses[id], nullptr)) {
                lost();
            }
        }
    }

    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::string> removed;
    std::vector<std::pair<std::string, std::function<void(bool)>>> awaiting;
    std::vector<std::function<void(bool)>> pending;
    std::vector<std::string> onScreen;
    // The latest send's, by id.
    std::map<std::string, std::function<void()>> losses;
};

} // namespace halvrick::fakes
