/*
 * Turns live machine samples and their compact history snapshots into JSON and back, derives free
 * and used memory and storage shares from a sample, and measures the signed change between a
 * stored snapshot and a live sample. Decoding first requires a JSON object, then reads each key
 * with a strict reader, so a missing key or a wrong type throws halvrick::Error. Pressure is read
 * by requiredMemoryPressure. No value is clamped on the way in.
 */
#include "core/MachineVitals.h"

#include "core/JsonCoding.h"

#include <algorithm>

namespace halvrick {

namespace {

// Modular subtraction read as two's complement: exact whenever the true difference fits in 64 signed bits.
std::int64_t signedDifference(std::uint64_t now, std::uint64_t earlier) {
    // Example: now 5, earlier 7 gives 5 - 7, which wraps to 2^64 - 2 and reads back as -2.
    return static_cast<std::int64_t>(now - earlier);
}

} // namespace

MemoryPressure json::requiredMemoryPressure(const Json& object, std::string_view key) {
    const std::int64_t raw = required<std::int64_t>(object, key);
    // The range check comes before the narrowing cast, so a value such as 2^32 + 1 cannot wrap
    // into range. Within range, memoryPressureFromRaw decides which values name a pressure, and
    // any it refuses is an error.
    const auto pressure = raw >= 1 && raw <= 4 ? memoryPressureFromRaw(static_cast<int>(raw)) : std::nullopt;
    if (!pressure) {
        throw Error("\"" + std::string(key) + "\" must be 1, 2 or 4");
    }
    return *pressure;
}

// Pressure is written as its raw value, which requiredMemoryPressure reads back.
json::Json VitalsSnapshot::toJson() const {
    return {{"date", json::fromDate(date)},
            {"memoryUsed", memoryUsed},
            {"swapUsed", swapUsed},
            {"pressure", rawValue(pressure)},
            {"storageFree", storageFree}};
}

VitalsSnapshot VitalsSnapshot::fromJson(const json::Json& value) {
    const auto& obj = json::object(value, "snapshot");
    // A braced list is evaluated left to right, so with several faults the error names the first
    // key in this order.
    return {json::requiredDate(obj, "date"), json::required<std::uint64_t>(obj, "memoryUsed"),
            json::required<std::uint64_t>(obj, "swapUsed"), json::requiredMemoryPressure(obj, "pressure"),
            json::required<std::uint64_t>(obj, "storageFree")};
}

// Example: 9 GB used against an 8 GB total comes out as 8 GB used.
MachineVitals MachineVitals::clamped() const {
    MachineVitals within = *this;
    within.memoryUsed = std::min(memoryUsed, memoryTotal);
    within.memoryCached = std::min(memoryCached, memoryTotal);
    within.storageFree = std::min(storageFree, storageTotal);
    return within;
}

std::uint64_t MachineVitals::memoryFree() const {
    // Without this guard, 9 used against 8 total would wrap to nearly 2^64 free.
    return memoryUsed > memoryTotal ? 0 : memoryTotal - memoryUsed;
}

double MachineVitals::memoryFraction() const {
    // A zero total reads as 0 instead of dividing by zero. An unclamped sample can exceed 1: 9 / 8
    // gives 1.125.
    return memoryTotal == 0 ? 0 : static_cast<double>(memoryUsed) / static_cast<double>(memoryTotal);
}

// A decoded sample may hold more free than total storage; it then reads as nothing used.
std::uint64_t MachineVitals::storageUsed() const {
    return storageFree >= storageTotal ? 0 : storageTotal - storageFree;
}

double MachineVitals::storageFraction() const {
    // Goes through storageUsed, so the share stays within 0 to 1. Example: 100 total and 5 free
    // gives 0.95, which isStorageTight counts as tight.
    return storageTotal == 0 ? 0 : static_cast<double>(storageUsed()) / static_cast<double>(storageTotal);
}

json::Json MachineVitals::toJson() const {
    return {{"date", json::fromDate(date)}, {"memoryTotal", memoryTotal}, {"memoryUsed", memoryUsed},
            {"memoryCached", memoryCached}, {"swapUsed", swapUsed},       {"pressure", rawValue(pressure)},
            {"storageTotal", storageTotal}, {"storageFree", storageFree}};
}

MachineVitals MachineVitals::fromJson(const json::Json& value) {
    const auto& obj = json::object(value, "machine vitals");
    MachineVitals v;
    v.date = json::requiredDate(obj, "date");
    v.memoryTotal = json::required<std::uint64_t>(obj, "memoryTotal");
    v.memoryUsed = json::required<std::uint64_t>(obj, "memoryUsed");
    v.memoryCached = json::required<std::uint64_t>(obj, "memoryCached");
    v.swapUsed = json::required<std::uint64_t>(obj, "swapUsed");
    v.pressure = json::requiredMemoryPressure(obj, "pressure");
    v.storageTotal = json::required<std::uint64_t>(obj, "storageTotal");
    v.storageFree = json::required<std::uint64_t>(obj, "storageFree");
    return v;
}

// A positive storageFree means more storage came free since the snapshot, not that more was used.
VitalsChange VitalsChange::between(const VitalsSnapshot& snapshot, const MachineVitals& vitals) {
    return {signedDifference(vitals.memoryUsed, snapshot.memoryUsed),
            signedDifference(vitals.swapUsed, snapshot.swapUsed),
            signedDifference(vitals.storageFree, snapshot.storageFree)};
}

} // namespace halvrick
