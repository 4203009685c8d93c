/*
 * Reads Linux /proc to measure processes: names and parents from stat, CPU nanoseconds from each
 * thread's schedstat, voluntary context switches from status, machine-wide ticks from /proc/stat,
 * and VmRSS. treeTime takes one snapshot of every process through allProcesses, builds a
 * parent-to-children map, and sums threadTimes over the root and each descendant reached from it.
 * The readers return nothing rather than throwing when a file vanishes or is malformed, since
 * processes and threads can end between listing a directory and reading it. treeTime throws when
 * the root itself is missing.
 */
#include "ProcTimes.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace halvrick {

namespace {

// Accepts only names of 1 to 9 digits, so entries such as "self" are skipped and stol stays within
// pid_t. "1234" gives 1234; "12a" gives nothing.
std::optional<pid_t> numericName(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name.size() > 9) {
        return std::nullopt;
    }
    for (const char c : name) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
    }
    return static_cast<pid_t>(std::stol(name));
}

// The error_code form turns an unreadable /proc into an empty map instead of an exception.
// Processes whose stat cannot be read are left out.
std::map<pid_t, ProcStat> allProcesses() {
    std::map<pid_t, ProcStat> result;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        if (const auto pid = numericName(entry.path())) {
            if (auto stat = readStat(entry.path().string() + "/stat")) {
                result.emplace(*pid, std::move(*stat));
            }
        }
    }
    return result;
}

} // namespace

// A missing file reads as empty text, fails the parenthesis search and gives nothing.
std::optional<ProcStat> readStat(const std::string& path) {
    std::ifstream file(path);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The name sits in parentheses and may hold spaces and parentheses itself.
    const std::size_t open = text.find('(');
    // Searching from the end keeps a name holding ")" whole: "42 (a) b) S 1 ..." gives the name
    // "a) b" and the fields "S", "1".
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(close + 1));
    std::vector<std::string> fields{std::istream_iterator<std::string>(rest),
                                    std::istream_iterator<std::string>()};
    // After the name: state, ppid, ...
    if (fields.size() < 2) {
        return std::nullopt;
    }
    try {
        ProcStat stat;
        stat.name = text.substr(open + 1, close - open - 1);
        // stol throws on a non-number, which the catch below turns into nothing.
        stat.parent = static_cast<pid_t>(std::stol(fields[1]));
        return stat;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Only the first number of schedstat, the time on CPU, is read.
std::optional<long long> readNanosecondsOnCpu(const std::string& path) {
    std::ifstream file(path);
    long long nanoseconds = 0;
    if (!(file >> nanoseconds)) {
        return std::nullopt;
    }
    return nanoseconds;
}

// A line reads like "voluntary_ctxt_switches:\t57"; stoll skips the tab.
std::optional<long long> readWakes(const std::string& path) {
    std::ifstream file(path);
    constexpr std::string_view key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with(key)) {
            try {
                return std::stoll(line.substr(key.size()));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// Children started after this one snapshot are not counted, even if they run during the walk.
TreeTime treeTime(pid_t root) {
    const auto processes = allProcesses();
    const auto rootStat = processes.find(root);
    if (rootStat == processes.end()) {
        throw std::runtime_error("process " + std::to_string(root) + " is gone");
    }
    std::multimap<pid_t, pid_t> children;
    for (const auto& [pid, stat] : processes) {
        // Each process is filed under its parent. Every pid appears once, so the walk below
        // reaches each descendant through a single parent.
        children.emplace(stat.parent, pid);
    }
    TreeTime result;
    std::vector<pid_t> pending{root};
    // Stack-based walk. A root with two children, each with one child of its own, gives
    // descendants 4; the root itself is not counted.
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        for (const auto& [tid, thread] : threadTimes(pid)) {
            result.nanoseconds += thread.nanoseconds;
            result.wakes += thread.wakes;
        }
        const auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            pending.push_back(it->second);
            ++result.descendants;
        }
    }
    return result;
}

std::map<pid_t, ThreadTime> threadTimes(pid_t pid) {
    std::map<pid_t, ThreadTime> result;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        if (const auto tid = numericName(entry.path())) {
            const auto stat = readStat(entry.path().string() + "/stat");
            const auto nanoseconds = readNanosecondsOnCpu(entry.path().string() + "/schedstat");
            const auto wakes = readWakes(entry.path().string() + "/status");
            // A thread is kept only when all three reads succeed, so a thread ending between them
            // is left out instead of half counted.
            if (stat && nanoseconds && wakes) {
                result[*tid] = {stat->name, *nanoseconds, *wakes};
            }
        }
    }
    return result;
}

MachineTicks machineTicks() {
    std::ifstream file("/proc/stat");
    std::string label;
    file >> label;
    if (label != "cpu") {
        return {};
    }
    // user nice system idle iowait irq softirq steal; guest time is already inside user and nice.
    MachineTicks ticks;
    // Reads at most eight numbers. Fields 3 and 4, idle and iowait, count in total but not in
    // busy: 100 50 30 800 20 0 0 0 gives total 1000 and busy 180.
    for (int field = 0; field < 8; ++field) {
        long long value = 0;
        if (!(file >> value)) {
            break;
        }
        ticks.total += value;
        if (field != 3 && field != 4) {
            ticks.busy += value;
        }
    }
    return ticks;
}

// Before 180/1000 and after 380/2000 gives 200 / 1000 * 100 = 20. A zero or negative total gives 0
// instead of a division.
double busyPercent(const MachineTicks& before, const MachineTicks& after) {
    const long long total = after.total - before.total;
    return total > 0 ? static_cast<double>(after.busy - before.busy) / static_cast<double>(total) * 100.0
                     : 0.0;
}

// rfind at position 0 tests for the prefix. substr(6) drops "VmRSS:", and stoll skips the spaces
// and stops at " kB". A process with no VmRSS line gives nothing.
std::optional<long long> residentKiB(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            try {
                return std::stoll(line.substr(6));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// Counts only processes whose stat could be read.
std::size_t processCount() {
    return allProcesses().size();
}

} // namespace halvrick
