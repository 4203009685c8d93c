/*
 * Pins the exact English text that Copy builds for daily grades, evening cards and notifications,
 * challenges, counts, history lines, report titles, reminder schedules and the history chart
 * summary. Each test fills a table of inputs with their expected strings and loops over it, so a
 * new case is a new row, and the values streamed after EXPECT_EQ name the failing row. The grade
 * and result helpers build DailyGrade and ChallengeResult values with their other fields fixed, so
 * a row varies only what it checks. Rounding, plurals, clamping and how negative, NaN or
 * out-of-range input is shown are all fixed by these rows.
 */
#include "model/Copy.h"

#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace halvrick {
namespace {

// Quiet NaN feeds the heat and chart cases, where Copy is expected to read it as no heat instead
// of printing a number.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Builds a grade from a letter and a value with an empty third argument; the value need not fit
// the letter, which lets the grade-line test show that only the letter matters.
DailyGrade grade(DailyGrade::Letter letter, std::int64_t value) {
    return DailyGrade(value, letter, {});
}

// Every result shares the same seven-day date range, so rows differ only in kind, days met and
// outcome.
ChallengeResult result(ChallengeKind kind, std::int64_t metDays, ChallengeResult::Outcome outcome) {
    return ChallengeResult(kind, "2026-03-01", "2026-03-07", metDays, outcome);
}

TEST(CopyHabitsTest, GradeLinesInEveryVoice) {
    using L = DailyGrade::Letter;
    using P = Personality;
    // Twenty rows: five letters times four personalities, each pair with one fixed line.
    const std::tuple<L, P, const char*> cases[] = {
        {L::a, P::mild, "Immaculate. Barely a bead."},
        {L::a, P::dramatic, "A triumph. The pea remains pristine."},
        {L::a, P::deadpan, "Fine. Nothing happened."},
        {L::a, P::gremlin, "Suspiciously cool. Did you even work?"},
        {L::b, P::mild, "A good day. A little warm, nothing dramatic."},
        {L::b, P::dramatic, "Nearly perfect. A single tragic bead."},
        {L::b, P::deadpan, "Acceptable. Mostly."},
        {L::b, P::gremlin, "Nice. No soup today."},
        {L::c, P::mild, "Warm, but we survived."},
        {L::c, P::dramatic, "We endured. Barely."},
        {L::c, P::deadpan, "It was warm. That's all."},
        {L::c, P::gremlin, "Medium soup. Medium chaos."},
        {L::d, P::mild, "My forehead is wet and I'm judging you."},
        {L::d, P::dramatic, "The mercury! The humanity!"},
        {L::d, P::deadpan, "You cooked the computer. Noted."},
        {L::d, P::gremlin, "The fans are screaming. Delicious."},
        {L::f, P::mild, "Today was a sauna with a keyboard."},
        {L::f, P::dramatic, "I have melted. Send help. And a fan."},
        {L::f, P::deadpan, "The computer is a radiator. Logged."},
        {L::f, P::gremlin, "You turned the computer into a panini press. Iconic."},
    };
    for (const auto& [letter, personality, text] : cases) {
        // The line depends on the letter only, never on the value within its band.
        for (const std::int64_t value : {0, 59, 100}) {
            // The same text is expected for three values, so letter, personality and value are
            // streamed to tell the failing call apart.
            EXPECT_EQ(Copy::gradeLine(grade(letter, value), personality), text)
                << toString(letter) << " " << toString(personality) << " " << value;
        }
    }
}

TEST(CopyHabitsTest, GradeBadgeAndEveningTitle) {
    using L = DailyGrade::Letter;
    // Both texts echo the grade's own value: B with 84 gives '84 out of 100' in the spoken badge
    // and 'B · 84' in the shorter title.
    const std::tuple<L, std::int64_t, const char*, const char*> cases[] = {
        {L::a, 100, "Today's grade: A, 100 out of 100.", "Today: A · 100"},
        {L::b, 84, "Today's grade: B, 84 out of 100.", "Today: B · 84"},
        {L::c, 70, "Today's grade: C, 70 out of 100.", "Today: C · 70"},
        {L::d, 61, "Today's grade: D, 61 out of 100.", "Today: D · 61"},
        {L::f, 0, "Today's grade: F, 0 out of 100.", "Today: F · 0"},
    };
    for (const auto& [letter, value, badge, title] : cases) {
        EXPECT_EQ(Copy::gradeAccessibility(grade(letter, value)), badge);
        EXPECT_EQ(Copy::eveningTitle(grade(letter, value)), title);
    }
    // With no grade at all the title falls back to one fixed line.
    EXPECT_EQ(Copy::eveningTitle(std::nullopt), "Day's done.");
}

TEST(CopyHabitsTest, EveningCardBody) {
    // Columns are heat seconds, break count, optional top app and expected body. Zero, negative
    // and NaN heat all read as 'No heat'; 10 s shows as '<1 min'; 5400 s shows as '1 h 30 min'. A
    // missing culprit reads 'Nobody in particular did it.', and only a count of 1 takes the
    // singular 'break'.
    const std::tuple<double, std::int64_t, std::optional<std::string>, const char*> cases[] = {
        {0, 0, std::nullopt, "No heat, 0 breaks. Nobody in particular did it."},
        {-30, 1, std::nullopt, "No heat, 1 break. Nobody in particular did it."},
        {nan, 2, std::nullopt, "No heat, 2 breaks. Nobody in particular did it."},
        {10, 1, "Firefox", "<1 min of heat, 1 break. Firefox did the most."},
        // 1.5 and 2.5 minutes round away from zero, never to even.
        {90, 2, "Linux itself", "2 min of heat, 2 breaks. Linux itself did the most."},
        {150, 3, std::nullopt, "3 min of heat, 3 breaks. Nobody in particular did it."},
        {5400, 11, "Firefox", "1 h 30 min of heat, 11 breaks. Firefox did the most."},
    };
    for (const auto& [heat, breaks, culprit, text] : cases) {
        EXPECT_EQ(Copy::eveningBody(heat, breaks, culprit), text) << heat;
    }
}

TEST(CopyHabitsTest, EveningNotification) {
    // The same heat rules in a shorter form: 29 s is '<1 min', 90 s is '2 min', and 3570 s is 59.5
    // min, which rounds to 60 and shows as '1 h' with no minutes part.
    const std::tuple<double, std::int64_t, const char*> cases[] = {
        {0, 0, "Today's check: no heat, 0 breaks."},  {-1, 1, "Today's check: no heat, 1 break."},
        {nan, 1, "Today's check: no heat, 1 break."}, {29, 2, "Today's check: <1 min, 2 breaks."},
        {90, 1, "Today's check: 2 min, 1 break."},    {3570, 4, "Today's check: 1 h, 4 breaks."},
    };
    for (const auto& [heat, breaks, text] : cases) {
        // Only heat and breaks vary; the date, grade and culprit are fixed and do not show up in
        // any expected text.
        const EveningSummary summary{"2026-03-05", grade(DailyGrade::Letter::b, 80), heat, breaks, "Firefox"};
        EXPECT_EQ(Copy::eveningNotification(summary), text) << heat;
    }
}

TEST(CopyHabitsTest, ChallengeOutcomes) {
    using K = ChallengeKind;
    using O = ChallengeResult::Outcome;
    // Days met are reported out of five and held to 0..5, so -2 shows as 0 of 5. A completed
    // outcome and a failed one each choose their own opening and closing lines.
    const std::tuple<K, std::int64_t, O, const char*, const char*> cases[] = {
        {K::chillWeek, 5, O::completed, "Challenge complete: Chill week. 5 of 5 days.",
         "You met 5 of 5 days. The pea is doing a little dance."},
        // Days met beyond the five needed are no part of "of 5", nor is a count a stored file made up.
        {K::breakHabit, 7, O::completed, "Challenge complete: Break habit. 5 of 5 days.",
         "You met 5 of 5 days. The pea is doing a little dance."},
        {K::coolHead, -2, O::failed, "Challenge over: Cool head. 0 of 5 days.",
         "0 of 5 days. The next one starts fresh."},
        {K::coolHead, 2, O::failed, "Challenge over: Cool head. 2 of 5 days.",
         "2 of 5 days. The next one starts fresh."},
        {K::chillWeek, 0, O::failed, "Challenge over: Chill week. 0 of 5 days.",
         "0 of 5 days. The next one starts fresh."},
        {K::breakHabit, 1, O::failed, "Challenge over: Break habit. 1 of 5 days.",
         "1 of 5 days. The next one starts fresh."},
    };
    for (const auto& [kind, met, outcome, announcement, body] : cases) {
        EXPECT_EQ(Copy::challengeAnnouncement(result(kind, met, outcome)), announcement);
        EXPECT_EQ(Copy::challengeResultBody(result(kind, met, outcome)), body);
    }
}

TEST(CopyHabitsTest, ChallengeDayStaysWithinTheWeek) {
    // The shown day is elapsedDays plus one when today is in the window and elapsedDays alone when
    // it is not, then held between 1 and the total: 3 outside gives Day 3, 1 inside gives Day 2, 9
    // inside gives Day 7, and -2 inside gives Day 1.
    const std::tuple<std::int64_t, bool, const char*> cases[] = {
        {0, false, "Day 1 of 7"}, // before the first day
        {0, true, "Day 1 of 7"},  {1, true, "Day 2 of 7"},  {3, false, "Day 3 of 7"},
        {6, true, "Day 7 of 7"},  {7, false, "Day 7 of 7"}, // after the last day
        {9, true, "Day 7 of 7"},  {-2, true, "Day 1 of 7"},
    };
    for (const auto& [elapsed, inWindow, text] : cases) {
        // These rows rely on the default total of seven days, since each expected text ends in 'of
        // 7'.
        ChallengeProgress progress;
        progress.elapsedDays = elapsed;
        progress.todayInWindow = inWindow;
        EXPECT_EQ(Copy::challengeDay(progress), text) << elapsed << " " << inWindow;
    }
    ChallengeProgress broken;
    // With zero total days, the lower bound of 1 wins over the upper bound of 0, so three elapsed
    // days still read 'Day 1 of 0'.
    broken.totalDays = 0;
    broken.elapsedDays = 3;
    EXPECT_EQ(Copy::challengeDay(broken), "Day 1 of 0");
}

TEST(CopyHabitsTest, CountsOfDaysAndApps) {
    // Count and total are printed as given, and 'days' stays plural even for a count of one.
    const std::tuple<std::int64_t, std::int64_t, const char*> met[] = {
        {0, 5, "0 of 5 days met"}, {1, 5, "1 of 5 days met"}, {5, 7, "5 of 7 days met"}};
    for (const auto& [count, total, text] : met) {
        EXPECT_EQ(Copy::challengeMet(count, total), text);
    }
    // Here the noun follows the count: only 1 takes the singular 'app'.
    const std::pair<std::int64_t, const char*> ignoring[] = {
        {0, "Ignoring 0 apps"}, {1, "Ignoring 1 app"}, {2, "Ignoring 2 apps"}, {12, "Ignoring 12 apps"}};
    for (const auto& [count, text] : ignoring) {
        EXPECT_EQ(Copy::ignoringHeader(count), text);
    }
}

TEST(CopyHabitsTest, HistoryBlameLead) {
    // A count of exactly one is spelled out as 'one' and every other count is a numeral; the day
    // total is printed as is, so a one-day window reads 'the last 1 days'.
    const std::tuple<std::int64_t, std::int64_t, const char*> cases[] = {
        {1, 7, "Firefox was the top culprit on one of the last 7 days."},
        {0, 7, "Firefox was the top culprit on 0 of the last 7 days."},
        {2, 7, "Firefox was the top culprit on 2 of the last 7 days."},
        {30, 30, "Firefox was the top culprit on 30 of the last 30 days."},
        {1, 1, "Firefox was the top culprit on one of the last 1 days."},
    };
    for (const auto& [top, days, text] : cases) {
        EXPECT_EQ(Copy::historyBlameLead("Firefox", top, days), text);
    }
}

TEST(CopyHabitsTest, CalendarLegendLevels) {
    // Levels 0 to 4 each have their own band; 5 and every other value, including negatives and the
    // int minimum, fall into the top band.
    const std::pair<int, const char*> cases[] = {
        {0, "No sweat"},
        {1, "Under 10 minutes"},
        {2, "10 to 30 minutes"},
        {3, "30 minutes to an hour"},
        {4, "1 to 2 hours"},
        {5, "2 hours or more"},
        {9, "2 hours or more"},
        {-1, "2 hours or more"},
        {std::numeric_limits<int>::min(), "2 hours or more"},
    };
    for (const auto& [level, text] : cases) {
        EXPECT_EQ(Copy::historyCalendarLegendLevel(level), text) << level;
    }
}

TEST(CopyHabitsTest, ReportTitlesNameTheYearOfToday) {
    // Two calendars let the same instant fall in different years.
    const Calendar berlin("Europe/Berlin");
    const Calendar utc("UTC");
    // New Year's night: already 2027 in Berlin, still 2026 in UTC.
    const Date now = berlin.date(2027, 1, 1, 0, 30);
    // Only the year title carries a year, taken from now in the calendar passed in; the week,
    // month and all-time titles are fixed strings.
    EXPECT_EQ(Copy::reportTitle(ReportPeriod::week, now, berlin), "Sweat Report");
    EXPECT_EQ(Copy::reportTitle(ReportPeriod::month, now, berlin), "Monthly Sweat Report");
    EXPECT_EQ(Copy::reportTitle(ReportPeriod::year, now, berlin), "Zurez Erazuri 2027");
    EXPECT_EQ(Copy::reportTitle(ReportPeriod::year, now, utc), "Zurez Erazuri 2026");
    EXPECT_EQ(Copy::reportTitle(ReportPeriod::allTime, now, berlin), "The All-Time Sweat Report");
}

TEST(CopyHabitsTest, ReminderScheduleSummaries) {
    using S = Reminder::Schedule;
    // Interval schedules print their minutes unchecked, even 0. Under de_DE, daily times in range
    // print as zero-padded 24-hour HH:MM. Out-of-range ones keep the minutes padded but leave the
    // hour bare, as '9:75' and '-1:05' show.
    const std::tuple<S, const char*, std::string> cases[] = {
        {S::every(30), "en_US", "Every 30 min while you're at the computer"},
        {S::every(1), "en_US", "Every 1 min while you're at the computer"},
        {S::every(0), "de_DE", "Every 0 min while you're at the computer"},
        {S::daily(9, 5), "de_DE", "Every day at 09:05"},
        {S::daily(0, 0), "de_DE", "Every day at 00:00"},
        {S::daily(23, 59), "de_DE", "Every day at 23:59"},
        // Skipped in spring where daylight saving applies, yet shown as set.
        {S::daily(2, 30), "de_DE", "Every day at 02:30"},
        // Stored out of range: such a reminder never fires, and its numbers show as they are.
        {S::daily(25, 0), "de_DE", "Every day at 25:00"},
        {S::daily(9, 75), "de_DE", "Every day at 9:75"},
        {S::daily(-1, 5), "de_DE", "Every day at -1:05"},
    };
    for (const auto& [schedule, locale, text] : cases) {
        EXPECT_EQ(Copy::scheduleSummary(schedule, locale), text) << text;
    }
    // The same shared time style as every other time of day.
    const Calendar utc("UTC");
    // A valid daily summary is the fixed prefix plus whatever timeFormatter gives for that hour
    // and minute on a UTC date, so the two must stay in step.
    EXPECT_EQ(Copy::scheduleSummary(S::daily(15, 7), "en_US"),
              "Every day at " + Copy::timeFormatter(utc.date(2026, 3, 29, 15, 7), utc, "en_US"));
    // 'Every day at ' is 13 characters, so the en_US time starts right after it as 3:07, a 12-hour
    // reading of 15:07.
    EXPECT_EQ(Copy::scheduleSummary(S::daily(15, 7), "en_US").find("3:07"), 13u);
}

// The chart's figures in words: sweating and meltdown summed apart, the hottest day by both together, and
// amounts no sample could give (negative, NaN) read as no heat.
TEST(CopyHabitsTest, HistoryChartSummary) {
    const Calendar utc("UTC");
    // Builds one day's totals at midnight UTC in March; only the two second counts vary.
    const auto day = [&](int dayOfMonth, double sweating, double meltdown) {
        DailyTotals totals;
        totals.date = utc.date(2026, 3, dayOfMonth, 0);
        totals.sweatingSeconds = sweating;
        totals.meltdownSeconds = meltdown;
        return totals;
    };
    struct Row {
        const char* name;
        std::vector<DailyTotals> days;
        const char* text;
    };
    // Worked sums: 1800 + 600 s of sweating is 40 min, with Mar 6's -60 counted as zero. The
    // hottest day is Mar 5, at 600 + 1500 = 2100 s, or 35 min, which beats Mar 4's 1800 s. On a
    // tie the earlier day wins. When no heat is left, only the day count is given, with 'day'
    // singular for one.
    const Row rows[] = {
        {"no days", {}, "0 days shown. No hot time."},
        {"one cool day", {day(5, 0, 0)}, "1 day shown. No hot time."},
        {"bad figures are no heat", {day(5, -600, nan), day(6, nan, -1)}, "2 days shown. No hot time."},
        {"hottest by both parts",
         {day(4, 1800, 0), day(5, 600, 1500), day(6, -60, 0)},
         "3 days shown. Sweating 40 min, meltdown 25 min. Hottest day Mar 5: 35 min."},
        {"meltdown alone is no sweating",
         {day(5, 0, 180)},
         "1 day shown. Sweating 0 min, meltdown 3 min. Hottest day Mar 5: 3 min."},
        {"the first of equal days",
         {day(7, 3600, 0), day(8, 0, 3600)},
         "2 days shown. Sweating 1 h, meltdown 1 h. Hottest day Mar 7: 1 h."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Copy::historyChartSummary(row.days, utc, "en_US"), row.text) << row.name;
    }
}

} // namespace
} // namespace halvrick
