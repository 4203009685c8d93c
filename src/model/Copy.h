#pragma once

#include "core/AppKey.h"
#include "core/Calendar.h"
#include "core/Challenges.h"
#include "core/CoolDownPattern.h"
#include "core/DailyGrade.h"
#include "core/Date.h"
#include "core/HeadsUp.h"
#include "core/HeatState.h"
#include "core/Personality.h"
#include "core/Reminder.h"
#include "core/RestSources.h"
#include "core/StatsQueries.h"
#include "core/SystemBreakdown.h"
#include "core/ThermalLevel.h"
#include "core/VitalsDay.h"
#include "core/VitalsEvent.h"
#include "model/EveningSummary.h"
#include "model/ReportPeriod.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvrick {

// Every sentence the mascot says and every short label it shows, built by plain concatenation (no
// translation). Numbers are rounded half away from zero and written with plain ASCII digits whatever
// the locale; only the date texts follow the locale.
namespace Copy {

// Returns an index 0...n-1, uniformly.
using RandomIndex = std::function<std::size_t(std::size_t n)>;

// ---- The mascot's voice

// One of four texts by voice: a switch, so that a new voice fails the build wherever a text lacks it.
template <typename T>
const T& inVoice(Personality personality, const T& mild, const T& dramatic, const T& deadpan,
                 const T& gremlin) {
    switch (personality) {
    case Personality::mild:
        break;
    case Personality::dramatic:
        return dramatic;
    case Personality::deadpan:
        return deadpan;
    case Personality::gremlin:
        return gremlin;
    }
    return mild;
}

// The five idle lines of a heat state, in a fixed order.
std::vector<std::string> heatLines(HeatState state, Personality personality);
// A random one of heatLines, other than `onShow` whenever another line is left.
std::string heatLine(HeatState state, Personality personality, std::string_view onShow,
                     const RandomIndex& random);
// Who is to blame: a fixed line for nobody and for the system, else a template drawn afresh on every
// call.
std::string blameLine(const std::optional<AppKey>& key, Personality personality, const RandomIndex& random);
std::string memoryBlameLine(const AppMemory& app, Personality personality);
std::string headsUp(const HeadsUp& h, Personality personality);
// `interval`: the worked stretch in seconds.
std::string restPrompt(double interval, Personality personality);
std::string roastHeadline(std::string_view name, HeatState state, Personality personality);
std::string roastSubhead(double cpuLoad);
// The rest coach's replies: to a snooze, to a dismissal; the lines drawn from when someone types through a
// break, gives it up, or wakes from it.
std::string restSnoozed(Personality personality);
std::string restDismissed(Personality personality);
std::vector<std::string> restSideEyeLines(Personality personality);
std::vector<std::string> restAbandonedLines(Personality personality);
std::vector<std::string> restRestedLines(Personality personality);
// The mascot was clicked.
std::string pokeReply(Personality personality);

// ---- Formatters and labels, the same in every voice

// The value rounded to a whole number, halves away from zero. NaN reads as 0 and values beyond the
// 64-bit range as its ends, so a bad sample never gives undefined arithmetic.
std::int64_t roundedInteger(double value);
// roundedInteger in plain decimal digits.
std::string rounded(double value);
// "<1 min", "42 min", "1 h", "1 h 30 min".
std::string duration(double seconds);
// A fraction 0...1: one decimal below 10 % ("7.5%"), whole numbers from there ("42%").
std::string percent(double fraction);
std::string scoreLabel(double score);
// `cpu` is already a percentage; `thermal` is none when no sensor gave a level, and then no temperature
// is named.
std::string loadLabel(double cpu, std::optional<ThermalLevel> thermal);
// Whole seconds left, rounded up; a countdown past its end reads "0:00".
std::string restCountdown(double remaining);
std::string coolDownStage(CoolDownPattern::Stage stage, double remaining);
// A one-line explanation of one of the operating system's own processes, by exact, case-sensitive name
// (a kernel thread by the part of its name before "/", as listings give it); none for any other name.
std::optional<std::string> systemPartNote(const SystemPart& part, ThermalLevel thermal);
std::string vitalsEvent(const VitalsEventKind& kind);
// "Downloads", "Desktop", "Documents"; any other key capitalized word by word.
std::string vitalsFolderName(std::string_view key);

// Date texts. Local fields come from `calendar`; month names, their order and the time style from
// `locale`, a name such as "de_DE" (empty: the application's locale).

// "since last night", "since yesterday", or "since " and the earlier day as an abbreviated month and
// day ("since Mar 5"); a day key that names no real day is shown as it is.
std::string vitalsFolderSince(std::string_view earlierDay, std::optional<Date> earlier, Date now,
                              const Calendar& calendar, std::string_view locale = {});
// The shared short time style, e.g. "3:00 PM" or "15:00".
std::string timeFormatter(Date date, const Calendar& calendar, std::string_view locale = {});
// The date from a template of Qt pattern letters ("MMM d", "MMMM d", "dddd MMMM d", "MMM d yyyy",
// "ddd"): the template says which fields show and how long their names are, the locale their order and
// the words and marks between them.
std::string localizedDate(Date date, const Calendar& calendar, std::string_view fields,
                          std::string_view locale = {});
// "Mar 5 – Mar 11".
std::string wrappedRange(Date start, Date end, const Calendar& calendar, std::string_view locale = {});
// Hour x 60 + minute, 0...1439.
int minuteOfDay(Date date, const Calendar& calendar);
// Today (the day of `now`) at that minute, second 0. A time the clock skips gives the first time after
// the gap; a repeated time the earlier one; a minute outside 0...1439 gives `now`.
Date date(int minuteOfDay, Date now, const Calendar& calendar);

// Why the pea keeps quiet, on the popover.
std::string suppressionNote(SuppressionReason reason);

// The download page opened when updates cannot be checked in place; empty when the build names none.
std::string checkForUpdatesURL();

inline constexpr std::string_view coolDownTitle = "One minute. Just breathe.";
inline constexpr std::string_view coolDownDone = "There. Better.";
// Said as "Stop" ends the exercise early and its card leaves.
inline constexpr std::string_view coolDownStopped = "Breathing stopped.";
// The popover's line while sampling has failed.
inline constexpr std::string_view samplingFailed = "I can't read what your computer is doing right now.";
// The vitals window's comparisons: with this morning, yesterday at this time, a week ago.
inline constexpr std::string_view vitalsSinceMorning = "Since this morning";
inline constexpr std::string_view vitalsYesterday = "Yesterday at this time";
inline constexpr std::string_view vitalsWeekAgo = "A week ago";
// Before a reminder's own text, on its card and in its notification.
inline constexpr std::string_view reminderPrefix = "You asked me to remind you: ";
inline constexpr std::string_view habitStripHint = "Today's grade and this week's challenge.";
inline constexpr std::string_view historyHeat = "Hot time";
inline constexpr std::string_view historyMeltdown = "Meltdown";
inline constexpr std::string_view roastMenu = "Roast card…";
inline constexpr std::string_view vitalsMenu = "Vitals…";
// The status line of a window whose card "Copy Image" put on the clipboard.
inline constexpr std::string_view imageCopied = "Copied.";
inline constexpr std::string_view firstRunCardLabel = "A roast card, one tap away";
inline constexpr std::string_view settingsResetConfirm = "Reset all stats?";
// Under "Reset all stats…" when the data folder refused the reset.
inline constexpr std::string_view settingsResetFailed =
    "The stats could not be reset: the data folder refused the change. Nothing was deleted.";
// Under "Reset all stats…" when the data folder took the reset's note but refused a later step.
inline constexpr std::string_view settingsResetUnfinished =
    "The stats were reset, but the data folder refused to delete the old history. Halvrick deletes it once "
    "the folder lets it; the old days do not come back.";
inline constexpr std::string_view vitalsFoldersReveal = "Show in file manager";
// Beside the open-at-login switch, disabled when the user's configuration folder cannot be reached.
inline constexpr std::string_view loginItemUnavailable =
    "Opening at login needs your configuration folder, which cannot be reached.";
// Said where the desktop has no file manager to show a folder in.
inline constexpr std::string_view noFileManager = "No file manager on this desktop opened the folder.";
// Said once a run as the person closes the program's window on a desktop with no tray: where the program
// went, how to open it sooner and how to quit it, which the note offers beside it.
inline constexpr std::string_view windowClosedTitle = "Halvrick is still running.";
inline constexpr std::string_view windowClosedNote =
    "Its window comes back at your next break. To open it sooner, start Halvrick again. "
    "To stop it, choose “Quit Halvrick”.";
inline constexpr std::string_view quitHalvrick = "Quit Halvrick";

// ---- Habits, the evening check-in and reports

// The grade's comment in the personality's voice.
std::string gradeLine(const DailyGrade& grade, Personality personality);
std::string gradeAccessibility(const DailyGrade& grade);
// "Day's done." when the day has no grade.
std::string eveningTitle(const std::optional<DailyGrade>& grade);
std::string eveningBody(double heatSeconds, std::int64_t breaksTaken, const std::optional<std::string>& culprit);
std::string eveningNotification(const EveningSummary& summary);
// Said when the evening card comes up, and when it is put away.
inline constexpr std::string_view eveningAnnouncement = "Day's done. Want the short version?";
inline constexpr std::string_view eveningGoodnight = "Goodnight. I'll keep the fan on.";
// "Chill week", "Break habit", "Cool head".
std::string_view challengeTitle(ChallengeKind kind);
// The rule by which a day of the challenge counts as met.
std::string_view challengeGoal(ChallengeKind kind);
// Days the challenge can still miss, from the past days only; never below 0, singular only for one.
std::string missesLeft(const ChallengeProgress& progress);
std::string challengeAnnouncement(const ChallengeResult& result);
// "Day 3 of 7", today counted while it lies in the window.
std::string challengeDay(const ChallengeProgress& progress);
std::string challengeMet(std::int64_t met, std::int64_t total);
std::string challengeResultBody(const ChallengeResult& result);
std::string historyBlameLead(std::string_view name, std::int64_t topDays, std::int64_t days);
// What the history's heat chart plots, for a screen reader: the days shown, the sweating and meltdown in
// all, and the hottest day with its date ("MMM d" of `locale`). Negative or missing amounts count as 0.
std::string historyChartSummary(const std::vector<DailyTotals>& days, const Calendar& calendar,
                                std::string_view locale = {});
// The history heatmap's levels 0...4; any other level reads as the hottest.
std::string historyCalendarLegendLevel(int level);
// The year report names the year of `now`, whatever span it covers.
std::string reportTitle(ReportPeriod period, Date now, const Calendar& calendar);
// A daily time in the shared short time style of `locale` (empty: the application's), the same on every
// day of the year; a time outside the day, which never fires, shows its stored numbers.
std::string scheduleSummary(const Reminder::Schedule& schedule, std::string_view locale = {});
std::string ignoringHeader(std::int64_t count);
// The outcome of a quit asked of an application that had already closed: not a failure.
std::string quitAlreadyGone(const std::string& name);
// The names a screen reader gives the buttons of one row, where every row has the same buttons.
std::string quitAppLabel(std::string_view name);
std::string ignoreAppLabel(std::string_view name);
std::string showAgainAppLabel(std::string_view name);
// What a screen reader hears once the user ignored an application or showed one (or all) again.
std::string ignoredAppNotice(std::string_view name);
std::string shownAgainAppNotice(std::string_view name);
inline constexpr std::string_view allShownAgainNotice = "Showing all apps again.";
// The word a screen reader hears as a section opens or closes.
std::string_view disclosureState(bool expanded);
std::string startChallengeLabel(ChallengeKind kind);

} // namespace Copy

} // namespace halvrick
