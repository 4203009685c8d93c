/*
 * Maps challenge kinds and outcomes to and from their raw string names and reads and writes active
 * challenges and results as JSON, requiring every key. ChallengePolicy::progress walks the seven
 * days from a challenge's first day and matches each day with its DailyTotals row. It counts past
 * days and met days, and it keeps today's result apart because today is still open.
 * ChallengeProgress then derives completion, failure and the days remaining from those counts
 * alone.
 */
#include "core/Challenges.h"

#include "core/StatsLedger.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace halvrick {

namespace {

ChallengeKind requiredKind(const json::Json& obj) {
    // A string that matches no kind throws Error, so a misspelled kind fails the whole object
    // instead of defaulting.
    const auto kind = challengeKindFromString(json::required<std::string>(obj, "kind"));
    if (!kind) {
        throw Error("\"kind\" names no challenge");
    }
    return *kind;
}

} // namespace

std::string_view toString(ChallengeKind kind) {
    switch (kind) {
    case ChallengeKind::chillWeek:
        return "chillWeek";
    case ChallengeKind::breakHabit:
        return "breakHabit";
    case ChallengeKind::coolHead:
        return "coolHead";
    }
    // Reached only for a value outside the enumerators, which yields an empty name.
    return {};
}

std::optional<ChallengeKind> challengeKindFromString(std::string_view raw) {
    // Matching is exact and case-sensitive against each kind's toString name.
    for (const ChallengeKind kind : allChallengeKinds) {
        if (toString(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

bool dayMet(ChallengeKind kind, const DailyTotals& day) {
    // Checking for data first keeps an empty day from passing coolHead, whose heat would read as
    // 0.
    if (!day.hasData()) {
        return false;
    }
    switch (kind) {
    case ChallengeKind::chillWeek:
        // Met means less than 300 seconds in meltdown for chillWeek, at least one break for
        // breakHabit, or under 3600 seconds of heat for coolHead.
        return day.meltdownSeconds < 300;
    case ChallengeKind::breakHabit:
        return day.breaksTaken > 0;
    case ChallengeKind::coolHead:
        return day.heatSeconds() < 3600;
    }
    return false;
}

json::Json ActiveChallenge::toJson() const {
    if (!std::isfinite(startedAt.timeIntervalSince1970())) {
        throw Error("the challenge's start time is not a finite number");
    }
    return {{"kind", toString(kind)}, {"startedDay", startedDay}, {"startedAt", json::fromDate(startedAt)}};
}

ActiveChallenge ActiveChallenge::fromJson(const json::Json& value) {
    const json::Json& obj = json::object(value, "active challenge");
    const ChallengeKind kind = requiredKind(obj);
    std::string startedDay = json::required<std::string>(obj, "startedDay");
    const Date startedAt = json::requiredDate(obj, "startedAt");
    if (!std::isfinite(startedAt.timeIntervalSince1970())) {
        throw Error("\"startedAt\" must be a finite number");
    }
    return {kind, std::move(startedDay), startedAt};
}

std::string_view toString(ChallengeResult::Outcome outcome) {
    switch (outcome) {
    case ChallengeResult::Outcome::completed:
        return "completed";
    case ChallengeResult::Outcome::failed:
        return "failed";
    }
    return {};
}

std::optional<ChallengeResult::Outcome> outcomeFromString(std::string_view raw) {
    for (const auto outcome : {ChallengeResult::Outcome::completed, ChallengeResult::Outcome::failed}) {
        if (toString(outcome) == raw) {
            return outcome;
        }
    }
    return std::nullopt;
}

std::int64_t ChallengeResult::metOfRequired() const {
    // A stored count of 7 reads as 5 and a count of -2 reads as 0.
    return std::clamp<std::int64_t>(metDays, 0, challengeRequiredDays);
}

json::Json ChallengeResult::toJson() const {
    return {{"kind", toString(kind)},
            {"startedDay", startedDay},
            {"endedDay", endedDay},
            {"metDays", metDays},
            {"outcome", toString(outcome)}};
}

ChallengeResult ChallengeResult::fromJson(const json::Json& value) {
    const json::Json& obj = json::object(value, "challenge result");
    const ChallengeKind kind = requiredKind(obj);
    std::string startedDay = json::required<std::string>(obj, "startedDay");
    std::string endedDay = json::required<std::string>(obj, "endedDay");
    const std::int64_t metDays = json::required<std::int64_t>(obj, "metDays");
    const auto outcome = outcomeFromString(json::required<std::string>(obj, "outcome"));
    if (!outcome) {
        throw Error("\"outcome\" must be \"completed\" or \"failed\"");
    }
    return {kind, std::move(startedDay), std::move(endedDay), metDays, *outcome};
}

std::int64_t ChallengeProgress::metOfRequired() const {
    // The upper bound is kept at or above zero because std::clamp requires lo <= hi.
    return std::clamp<std::int64_t>(metIncludingToday(), 0, std::max<std::int64_t>(0, requiredDays));
}

bool ChallengeProgress::isComplete() const {
    // Complete needs today counted: with 6 elapsed days and 4 met, a met today gives 6+1 == 7 and
    // 4+1 >= 5, but an unmet today stays open.
    return elapsedDays + todayCount() == totalDays && metDays + todayCount() >= requiredDays;
}

bool ChallengeProgress::isFailed() const {
    if (isComplete()) {
        return false;
    }
    // Every day not yet elapsed, today included, is assumed met: 1 met with 4 elapsed gives 1+3 =
    // 4 < 5, so the challenge has failed.
    return metDays + (totalDays - elapsedDays) < requiredDays;
}

std::int64_t ChallengeProgress::daysRemaining() const {
    // With 3 elapsed days, a met today leaves 7-3-1 = 3 days and an unmet today leaves 4.
    return std::max<std::int64_t>(0, totalDays - elapsedDays - todayCount());
}

namespace ChallengePolicy {

ChallengeProgress progress(const ActiveChallenge& challenge, const std::vector<DailyTotals>& days, Date now,
                           const Calendar& calendar) {
    ChallengeProgress result;
    if (!std::isfinite(now.timeIntervalSince1970())) {
        // The default progress has no days and zero counts, so it is neither complete (0 != 7) nor
        // failed (0+7 >= 5).
        return result;
    }
    const auto start = StatsLedger::dateForDay(challenge.startedDay, calendar);
    if (!start) {
        return result;
    }
    // The map holds pointers into `days`, and a later row with the same key overwrites an earlier
    // one.
    std::map<std::string, const DailyTotals*> rows;
    for (const DailyTotals& row : days) {
        rows[row.day] = &row;
    }
    const Date todayStart = calendar.startOfDay(now);
    for (int i = 0; i < challengeTotalDays; ++i) {
        const Date date = calendar.addingDays(i, *start);
        const auto found = rows.find(StatsLedger::dayKey(date, calendar));
        const DailyTotals* row = found == rows.end() ? nullptr : found->second;
        const bool isToday = calendar.isSameDay(date, now);
        // Comparing starts of days keeps an earlier hour on a later day from counting as past.
        const bool isFuture = calendar.startOfDay(date) > todayStart;
        const bool hasData = row && row->hasData();
        const bool isMet = !isFuture && row && dayMet(challenge.kind, *row);
        // Today is recorded only in the today fields; future days add to neither count.
        if (isToday) {
            result.todayInWindow = true;
            result.todayMet = isMet;
        } else if (!isFuture) {
            result.elapsedDays += 1;
            result.metDays += isMet ? 1 : 0;
        }
        // Every day of the window gets a cell, future ones included, so `days` holds
        // challengeTotalDays entries in date order.
        result.days.emplace_back(date, isMet, isToday, isFuture, hasData);
    }
    return result;
}

} // namespace ChallengePolicy

} // namespace halvrick
