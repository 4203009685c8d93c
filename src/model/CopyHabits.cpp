/*
 * Turns grades, evening totals, challenge progress, history and report settings into the English
 * text the user reads, each function building its result only from its arguments. Counts are
 * written with std::to_string, while amounts of time and dates go through duration, localizedDate
 * and timeFormatter from CopyFormat.cpp, so they share its rounding and locale handling. Grade
 * lines choose one of four phrasings through inVoice. No state is kept between calls, so the
 * functions can be called in any order.
 */
#include "model/Copy.h"

#include <algorithm>

namespace halvrick::Copy {

namespace {

// NaN is no heat either.
bool hadHeat(double heatSeconds) {
    // Zero and negative totals are no heat as well, since only a strictly positive value passes;
    // callers then print a fixed phrase instead of a duration.
    return heatSeconds > 0;
}

std::string breaksCount(std::int64_t breaks) {
    // Only exactly 1 is singular: 0 reads '0 breaks' and a negative count keeps its sign, as in
    // '-2 breaks'.
    return breaks == 1 ? "1 break" : std::to_string(breaks) + " breaks";
}

std::string letterAndValue(const DailyGrade& grade, std::string_view separator) {
    // Letter text, then the separator, then the number: with separator ' · ' and value 82 the
    // result ends in ' · 82'.
    return std::string(toString(grade.letter)) + std::string(separator) + std::to_string(grade.value);
}

} // namespace

std::string_view challengeTitle(ChallengeKind kind) {
    switch (kind) {
    case ChallengeKind::chillWeek:
        return "Chill week";
    case ChallengeKind::breakHabit:
        return "Break habit";
    case ChallengeKind::coolHead:
        return "Cool head";
    }
    // Only a kind value outside the three listed ones reaches here, and it gets an empty title;
    // challengeGoal does the same.
    return {};
}

std::string_view challengeGoal(ChallengeKind kind) {
    switch (kind) {
    case ChallengeKind::chillWeek:
        return "Keep meltdown time under 5 minutes.";
    case ChallengeKind::breakHabit:
        return "Take at least one break.";
    case ChallengeKind::coolHead:
        return "Keep hot time under an hour.";
    }
    return {};
}

std::string missesLeft(const ChallengeProgress& progress) {
    // Missed days are elapsed days not met, floored at zero: 5 elapsed with 3 met gives 2. The
    // allowance is total minus required, so a 7-day challenge needing 5 leaves 7 − 5 − 2 = 0,
    // shown as '0 misses left'; the second floor keeps an overspent allowance from going negative.
    const std::int64_t missed = std::max<std::int64_t>(0, progress.elapsedDays - progress.metDays);
    const std::int64_t left = std::max<std::int64_t>(0, progress.totalDays - progress.requiredDays - missed);
    return left == 1 ? "1 miss left" : std::to_string(left) + " misses left";
}

std::string gradeLine(const DailyGrade& grade, Personality personality) {
    using Letter = DailyGrade::Letter;
    const auto voiced = [personality](std::string_view mild, std::string_view dramatic,
                                      std::string_view deadpan, std::string_view gremlin) {
        // inVoice takes the lines in the order mild, dramatic, deadpan, gremlin, and the chosen
        // view is copied into an owned string.
        return std::string(inVoice(personality, mild, dramatic, deadpan, gremlin));
    };
    switch (grade.letter) {
    case Letter::a:
        return voiced("Immaculate. Barely a bead.", "A triumph. The pea remains pristine.",
                      "Fine. Nothing happened.", "Suspiciously cool. Did you even work?");
    case Letter::b:
        return voiced("A good day. A little warm, nothing dramatic.", "Nearly perfect. A single tragic bead.",
                      "Acceptable. Mostly.", "Nice. No soup today.");
    case Letter::c:
        return voiced("Warm, but we survived.", "We endured. Barely.", "It was warm. That's all.",
                      "Medium soup. Medium chaos.");
    case Letter::d:
        return voiced("My forehead is wet and I'm judging you.", "The mercury! The humanity!",
                      "You cooked the computer. Noted.", "The fans are screaming. Delicious.");
    case Letter::f:
        // F shares the fallback lines below with any letter value the switch does not list.
        break;
    }
    return voiced("Today was a sauna with a keyboard.", "I have melted. Send help. And a fan.",
                  "The computer is a radiator. Logged.",
                  "You turned the computer into a panini press. Iconic.");
}

std::string gradeAccessibility(const DailyGrade& grade) {
    // A comma separator and a spelled-out scale, so value 82 gives a sentence ending ', 82 out of
    // 100.'
    return "Today's grade: " + letterAndValue(grade, ", ") + " out of 100.";
}

std::string eveningTitle(const std::optional<DailyGrade>& grade) {
    // Without a grade there is no score to show, so the title becomes a fixed sign-off.
    return grade ? "Today: " + letterAndValue(*grade, " · ") : "Day's done.";
}

std::string eveningBody(double heatSeconds, std::int64_t breaksTaken,
                        const std::optional<std::string>& culprit) {
    // duration picks the unit: 5400 seconds gives '1 h 30 min', making '1 h 30 min of heat, 2
    // breaks.' followed by the culprit sentence.
    const std::string heat = hadHeat(heatSeconds) ? duration(heatSeconds) + " of heat" : "No heat";
    const std::string blame = culprit ? *culprit + " did the most." : "Nobody in particular did it.";
    return heat + ", " + breaksCount(breaksTaken) + ". " + blame;
}

std::string eveningNotification(const EveningSummary& summary) {
    const std::string heat = hadHeat(summary.heatSeconds) ? duration(summary.heatSeconds) : "no heat";
    return "Today's check: " + heat + ", " + breaksCount(summary.breaksTaken) + ".";
}

std::string challengeAnnouncement(const ChallengeResult& result) {
    const std::string_view lead =
        result.outcome == ChallengeResult::Outcome::completed ? "Challenge complete: " : "Challenge over: ";
    // The count is met days against the fixed challengeRequiredDays, not the progress's own
    // totals.
    return std::string(lead) + std::string(challengeTitle(result.kind)) + ". " +
           std::to_string(result.metOfRequired()) + " of " + std::to_string(challengeRequiredDays) + " days.";
}

std::string challengeDay(const ChallengeProgress& progress) {
    // While today falls in the window it is the day in progress, so 2 elapsed days read as day 3;
    // 7 elapsed with today in a 7-day window gives 8, clamped to 'Day 7 of 7'.
    const std::int64_t day = progress.todayInWindow ? progress.elapsedDays + 1 : progress.elapsedDays;
    // At least day 1 even when the total is broken, rather than an empty range to clamp into.
    const std::int64_t shown = std::max<std::int64_t>(1, std::min(day, progress.totalDays));
    return "Day " + std::to_string(shown) + " of " + std::to_string(progress.totalDays);
}

std::string challengeMet(std::int64_t met, std::int64_t total) {
    return std::to_string(met) + " of " + std::to_string(total) + " days met";
}

std::string challengeResultBody(const ChallengeResult& result) {
    // Both outcomes share this count; completion wraps it in 'You met …' and any other outcome
    // follows it with a fresh-start line.
    const std::string met =
        std::to_string(result.metOfRequired()) + " of " + std::to_string(challengeRequiredDays) + " days.";
    return result.outcome == ChallengeResult::Outcome::completed
               ? "You met " + met + " The pea is doing a little dance."
               : met + " The next one starts fresh.";
}

std::string historyBlameLead(std::string_view name, std::int64_t topDays, std::int64_t days) {
    // Only a single day is spelled out; other counts, 0 included, stay digits.
    const std::string count = topDays == 1 ? "one" : std::to_string(topDays);
    return std::string(name) + " was the top culprit on " + count + " of the last " + std::to_string(days) +
           " days.";
}

std::string historyCalendarLegendLevel(int level) {
    // Levels 0 to 4 name the legend's heat buckets; any other value, negative ones too, reads as
    // the top bucket.
    switch (level) {
    case 0:
        return "No sweat";
    case 1:
        return "Under 10 minutes";
    case 2:
        return "10 to 30 minutes";
    case 3:
        return "30 minutes to an hour";
    case 4:
        return "1 to 2 hours";
    default:
        return "2 hours or more";
    }
}

std::string reportTitle(ReportPeriod period, Date now, const Calendar& calendar) {
    switch (period) {
    case ReportPeriod::week:
        return "Sweat Report";
    case ReportPeriod::month:
        return "Monthly Sweat Report";
    case ReportPeriod::year:
        // Only the year title depends on now: it appends the year of now as the given calendar
        // reads it.
        return "Zurez Erazuri " + std::to_string(calendar.components(now).year);
    case ReportPeriod::allTime:
        return "The All-Time Sweat Report";
    }
    return {};
}

std::string scheduleSummary(const Reminder::Schedule& schedule, std::string_view locale) {
    // An interval schedule reads its minute count; every other case is shown as a fixed daily
    // time.
    if (schedule.scheduleCase() == Reminder::Schedule::Case::every) {
        return "Every " + std::to_string(schedule.minutes()) + " min while you're at the computer";
    }
    const std::int64_t hour = schedule.hour();
    const std::int64_t minute = schedule.minute();
    // A time out of clock range cannot be turned into a date, so it is printed raw, padding only
    // minutes 0 to 9: hour 25, minute 5 gives 'Every day at 25:05'.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return "Every day at " + std::to_string(hour) + ":" + (minute >= 0 && minute < 10 ? "0" : "") +
               std::to_string(minute);
    }
    // A day without a clock change, so that a time skipped by daylight saving today still reads as set.
    static const Calendar utc("UTC");
    // The fixed day only carries hour and minute; timeFormatter writes them in the caller's locale
    // without seconds. The static calendar is built once, on the first daily schedule.
    return "Every day at " +
           timeFormatter(utc.date(2001, 1, 1, static_cast<int>(hour), static_cast<int>(minute)), utc, locale);
}

std::string ignoringHeader(std::int64_t count) {
    return count == 1 ? "Ignoring 1 app" : "Ignoring " + std::to_string(count) + " apps";
}

std::string quitAlreadyGone(const std::string& name) { return name + " has already left."; }

std::string quitAppLabel(std::string_view name) { return std::string("Quit ").append(name); }

std::string ignoreAppLabel(std::string_view name) { return std::string("Ignore ").append(name); }

std::string showAgainAppLabel(std::string_view name) {
    return std::string("Show again ").append(name);
}

std::string ignoredAppNotice(std::string_view name) { return std::string("Ignoring ").append(name).append("."); }

std::string shownAgainAppNotice(std::string_view name) {
    return std::string("Showing ").append(name).append(" again.");
}

std::string_view disclosureState(bool expanded) { return expanded ? "expanded" : "collapsed"; }

std::string startChallengeLabel(ChallengeKind kind) { return std::string("Start ").append(challengeTitle(kind)); }

namespace {

// NaN and negative amounts are no heat.
double heatAmount(double seconds) { return seconds > 0 ? seconds : 0; }

} // namespace

std::string historyChartSummary(const std::vector<DailyTotals>& days, const Calendar& calendar,
                                std::string_view locale) {
    // Zero days still yields '0 days shown.', followed by 'No hot time.' since no day can be
    // hottest.
    std::string text =
        days.size() == 1 ? std::string("1 day shown.") : std::to_string(days.size()).append(" days shown.");
    double sweating = 0;
    double meltdown = 0;
    const DailyTotals* hottest = nullptr;
    // Starting at zero means only a day with positive heat can be hottest, and only a strictly
    // larger total replaces it, so among equal days the earliest wins.
    double hottestSeconds = 0;
    for (const DailyTotals& day : days) {
        // Each part is clamped on its own, so a negative meltdown cannot cancel a day's sweating.
        const double dayHeat = heatAmount(day.sweatingSeconds) + heatAmount(day.meltdownSeconds);
        sweating += heatAmount(day.sweatingSeconds);
        meltdown += heatAmount(day.meltdownSeconds);
        if (dayHeat > hottestSeconds) {
            hottest = &day;
            hottestSeconds = dayHeat;
        }
    }
    // With no positive heat on any day both totals are zero, so the duration sentences are left
    // out.
    if (!hottest) {
        return text + " No hot time.";
    }
    // Appended piece by piece: g++ 12 misreads a literal prepended to a temporary string as an overlap.
    // Sweating alone, as the caption names the yellow: the tiles' "Hot time" counts meltdown in too.
    text.append(" Sweating ").append(duration(sweating));
    text.append(", meltdown ").append(duration(meltdown)).append(".");
    // The hottest day's figure combines both parts: 600 s sweating and 1200 s meltdown read as ':
    // 30 min.'
    text.append(" Hottest day ").append(localizedDate(hottest->date, calendar, "MMM d", locale));
    return text.append(": ").append(duration(hottestSeconds)).append(".");
}

} // namespace halvrick::Copy
