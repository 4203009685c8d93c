/*
 * Checks the store that keeps the running challenge and the last result as two keys in the shared
 * defaults file. Each value is held as base64 text of its JSON under a "$data" key. The setters
 * change memory only and save() writes, while evaluate(), giveUp() and dismissResult() write by
 * themselves when they change something. The helpers build a chill week begun on 2 March 2026 and
 * day rows that meet it or not, all read in the Berlin calendar. The last test writes settings and
 * challenges from two processes at once and checks that no key is lost.
 */
#include "model/ChallengeStore.h"

#include "StoreTestSupport.h"
#include "core/StatsLedger.h"
#include "model/SettingsStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

using namespace testing_support;

// Fixed day key handed to Defaults; a moved-aside unreadable file is named after it.
std::string today() {
    return "2026-03-05";
}

json::Json parseBytes(const QByteArray& bytes) {
    return json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

json::Json decodeFile(const QString& path) {
    return parseBytes(readBytes(path));
}

// Unwraps a stored value: the base64 text under "$data" is decoded back to the JSON bytes.
QByteArray dataOf(const json::Json& stored) {
    return QByteArray::fromBase64(QByteArray::fromStdString(stored.at("$data").get<std::string>()));
}

const Calendar berlin("Europe/Berlin");

// A challenge started on Monday 2 March 2026 at 09:00.
ActiveChallenge chillWeek() {
    return ActiveChallenge(ChallengeKind::chillWeek, "2026-03-02", berlin.date(2026, 3, 2, 9));
}

// Day rows from 2 March on; true is a day that meets the chill week, false one that does not.
std::vector<DailyTotals> days(const std::vector<bool>& met) {
    std::vector<DailyTotals> rows;
    for (std::size_t i = 0; i < met.size(); ++i) {
        const Date date = berlin.date(2026, 3, 2 + static_cast<int>(i));
        // A met day has 0 in the field where a missed day has 900; the other totals are the same
        // for every row.
        rows.emplace_back(StatsLedger::dayKey(date, berlin), date, 0, met[i] ? 0 : 900, 3600, 0, 0, 0);
    }
    return rows;
}

class ChallengeStoreTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    QString path = tmp.path() + "/defaults.json";
};

TEST_F(ChallengeStoreTest, BothValuesRoundTripAsDataHoldingTheirJSON) {
    const ChallengeResult result(ChallengeKind::coolHead, "2026-02-20", "2026-02-26", 5,
                                 ChallengeResult::Outcome::completed);
    {
        Defaults defaults(path, today);
        ChallengeStore store(defaults);
        EXPECT_EQ(store.active(), std::nullopt);
        EXPECT_EQ(store.lastResult(), std::nullopt);
        store.setActive(chillWeek());
        store.setLastResult(result);
        // Assigning alone keeps the values in memory.
        EXPECT_FALSE(QFile::exists(path));
        store.save();
    }
    Defaults defaults(path, today);
    const ChallengeStore store(defaults);
    EXPECT_EQ(store.active(), chillWeek());
    EXPECT_EQ(store.lastResult(), result);

    const json::Json file = decodeFile(path);
    EXPECT_EQ(parseBytes(dataOf(file.at("challengeActive"))),
              (json::Json{{"kind", "chillWeek"},
                          {"startedDay", "2026-03-02"},
                          {"startedAt", chillWeek().startedAt.timeIntervalSinceReferenceDate()}}));
    EXPECT_EQ(parseBytes(dataOf(file.at("challengeLastResult")))["outcome"], "completed");
}

TEST_F(ChallengeStoreTest, AnAbsentValueOrOneThatCannotBeEncodedHasNoKey) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    store.setActive(chillWeek());
    store.setLastResult(
        ChallengeResult(ChallengeKind::breakHabit, "a", "b", 1, ChallengeResult::Outcome::failed));
    store.save();
    ASSERT_EQ(decodeFile(path).size(), 2u);

    store.setLastResult(std::nullopt);
    store.save();
    // Clearing the result and saving removes its key instead of writing a null.
    EXPECT_EQ(decodeFile(path).size(), 1u);
    // A start time that is not a number has no JSON form.
    store.setActive(ActiveChallenge(ChallengeKind::coolHead, "2026-03-02", Date::since1970(NAN)));
    store.save();
    // The unencodable start drops the active key too, which leaves an empty object.
    EXPECT_EQ(decodeFile(path), json::Json::object());
}

TEST_F(ChallengeStoreTest, AnUnreadableValueLoadsAsAbsentAndStaysUntilTheNextSave) {
    const auto data = [](const std::string& text) {
        return json::Json{{"$data", QByteArray::fromStdString(text).toBase64().toStdString()}};
    };
    const std::string validActive =
        R"({"kind": "chillWeek", "startedDay": "2026-03-02", "startedAt": 794131200})";
    // Each case stores a shape the reader must refuse: an unknown kind, a missing or textual
    // start, a start past the calendar's range, broken or empty JSON, JSON or plain text not
    // wrapped as data, text that is not base64, and nesting deeper than the parser's bound.
    const std::pair<const char*, json::Json> cases[] = {
        {"UnknownKind", data(R"({"kind": "warmWeek", "startedDay": "2026-03-02", "startedAt": 794131200})")},
        {"MissingKey", data(R"({"kind": "chillWeek", "startedDay": "2026-03-02"})")},
        {"StartAsText", data(R"({"kind": "chillWeek", "startedDay": "2026-03-02", "startedAt": "today"})")},
        {"StartBeyondTheCalendar",
         data(R"({"kind": "chillWeek", "startedDay": "2026-03-02", "startedAt": 1e300})")},
        {"NotJSON", data("{\"kind\": ")},
        {"Empty", data("")},
        {"JSONNotData", parseBytes(QByteArray::fromStdString(validActive))},
        {"Text", validActive},
        {"NotBase64", json::Json{{"$data", "%%%"}}},
        // Valid but for a key no reader looks at, nested past the bound.
        {"NestedAMillionLevels",
         data(R"({"kind": "chillWeek", "startedDay": "2026-03-02", "startedAt": 794131200, "pad": )" +
              std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}")},
    };
    for (const auto& [name, stored] : cases) {
        const json::Json file{
            {"challengeActive", stored}, {"challengeLastResult", stored}, {"restEnabled", false}};
        writeBytes(path, QByteArray::fromStdString(file.dump()));
        Defaults defaults(path, today);
        ChallengeStore store(defaults);
        EXPECT_EQ(store.active(), std::nullopt) << name;
        EXPECT_EQ(store.lastResult(), std::nullopt) << name;
        // Loading refuses the values but leaves the file's contents as they were.
        EXPECT_EQ(decodeFile(path), file) << name;

        store.save();
        // Saving with both values absent removes both keys and keeps only the other store's key.
        EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}})) << name;
    }
}

TEST_F(ChallengeStoreTest, EvaluateWithoutAChallengeChangesNothing) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    EXPECT_EQ(store.evaluate(days({true, true}), berlin.date(2026, 3, 3, 12), berlin), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ChallengeStoreTest, WonOnTheSeventhDayCountingToday) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    store.setActive(chillWeek());
    store.save();

    // Four met days before today, and today (Sunday 8 March) met too.
    const Date now = berlin.date(2026, 3, 8, 21);
    // The rows run from Monday 2 to Sunday 8 March. Five of the seven are met, today among them,
    // so the week is completed with 5 met days and ends today.
    const auto result = store.evaluate(days({true, false, true, false, true, true, true}), now, berlin);
    const ChallengeResult expected(ChallengeKind::chillWeek, "2026-03-02", "2026-03-08", 5,
                                   ChallengeResult::Outcome::completed);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(store.active(), std::nullopt);
    EXPECT_EQ(store.lastResult(), expected);

    const json::Json file = decodeFile(path);
    // evaluate() wrote the outcome by itself: the active key is gone and the result is on disk.
    EXPECT_FALSE(file.contains("challengeActive"));
    EXPECT_EQ(ChallengeResult::fromJson(parseBytes(dataOf(file.at("challengeLastResult")))), expected);
    // Nothing left to evaluate.
    EXPECT_EQ(store.evaluate(days({true, true, true, true, true, true, true}), now, berlin), std::nullopt);
}

TEST_F(ChallengeStoreTest, EvaluateWhileItCanStillBeWonLeavesBothKeys) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    const ChallengeResult earlier(ChallengeKind::coolHead, "2026-02-20", "2026-02-26", 2,
                                  ChallengeResult::Outcome::failed);
    store.setActive(chillWeek());
    store.setLastResult(earlier);
    store.save();
    const QByteArray before = readBytes(path);

    // In each case nothing is decided yet. On the first morning there are no rows. On 5 March one
    // met day plus four days still to come can still make five. On 8 March today is not yet met.
    const std::pair<Date, std::vector<bool>> cases[] = {
        {berlin.date(2026, 3, 2, 10), {}},                          // the first morning
        {berlin.date(2026, 3, 5, 12), {false, false, true, false}}, // two misses, today not met yet
        {berlin.date(2026, 3, 8, 12),
         {true, true, true, true, false, true, false}}, // the last day still open
    };
    for (const auto& [now, met] : cases) {
        EXPECT_EQ(store.evaluate(days(met), now, berlin), std::nullopt);
        EXPECT_EQ(store.active(), chillWeek());
        EXPECT_EQ(store.lastResult(), earlier);
        // When nothing is decided, nothing is written at all.
        EXPECT_EQ(readBytes(path), before);
    }
}

TEST_F(ChallengeStoreTest, LostOnceFiveDaysAreOutOfReach) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    store.setActive(chillWeek());
    // By 6 March one day is met and only 6, 7 and 8 March remain, so at most four of the five
    // needed days can be met and the week is lost that day.
    const auto result =
        store.evaluate(days({false, true, false, false}), berlin.date(2026, 3, 6, 12), berlin);
    const ChallengeResult expected(ChallengeKind::chillWeek, "2026-03-02", "2026-03-06", 1,
                                   ChallengeResult::Outcome::failed);
    EXPECT_EQ(result, expected);
    EXPECT_EQ(store.active(), std::nullopt);
    // Re-reading the file shows the loss was saved without any call to save().
    Defaults reread(path, today);
    const ChallengeStore stored(reread);
    EXPECT_EQ(stored.active(), std::nullopt);
    EXPECT_EQ(stored.lastResult(), expected);
}

TEST_F(ChallengeStoreTest, GivingUpAndDismissingTouchOnlyTheirOwnValue) {
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    const ChallengeResult earlier(ChallengeKind::coolHead, "2026-02-20", "2026-02-26", 2,
                                  ChallengeResult::Outcome::failed);
    store.setActive(chillWeek());
    store.save();

    // No result to dismiss: no write, and the running challenge stays.
    ASSERT_TRUE(QFile::remove(path));
    store.dismissResult();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(store.active(), chillWeek());

    store.setLastResult(earlier);
    store.giveUp();
    EXPECT_EQ(store.active(), std::nullopt);
    EXPECT_EQ(store.lastResult(), earlier);
    // giveUp() wrote at once, leaving only the result's key.
    EXPECT_EQ(decodeFile(path).size(), 1u);

    // Giving up twice: the second call writes nothing.
    ASSERT_TRUE(QFile::remove(path));
    store.giveUp();
    EXPECT_FALSE(QFile::exists(path));

    store.dismissResult();
    EXPECT_EQ(store.lastResult(), std::nullopt);
    // Dismissing the last stored value leaves an empty object rather than no file.
    EXPECT_EQ(decodeFile(path), json::Json::object());
}

TEST_F(ChallengeStoreTest, AnUnreadableFileIsMovedAside) {
    writeBytes(path, garbageBytes());
    Defaults defaults(path, today);
    ChallengeStore store(defaults);
    EXPECT_EQ(store.active(), std::nullopt);
    // The unreadable file is kept beside the new one, named after the store's today key.
    EXPECT_EQ(readBytes(path + ".unreadable-2026-03-05"), garbageBytes());

    store.setActive(chillWeek());
    store.save();
    Defaults reread(path, today);
    EXPECT_EQ(ChallengeStore(reread).active(), chillWeek());
    // A later save writes a fresh file and leaves the moved-aside copy untouched.
    EXPECT_EQ(readBytes(path + ".unreadable-2026-03-05"), garbageBytes());
}

// The settings and the challenge live in one file; a store in another process writing at the same time
// must neither break the file nor drop the other's keys.
TEST_F(ChallengeStoreTest, SettingsAndChallengesWrittenAtOnceKeepEveryKeyAndADecodableFile) {
    constexpr int writes = 60;
    pid_t children[2];
    // Each child opens its own Defaults on the same path. One writes sixty rounds of two settings;
    // the other writes sixty rounds of both challenge values, saving after each round.
    for (int id = 0; id < 2; ++id) {
        children[id] = fork();
        ASSERT_GE(children[id], 0);
        if (children[id] == 0) {
            Defaults defaults(path, today);
            if (id == 0) {
                SettingsStore settings(defaults);
                for (int i = 1; i <= writes; ++i) {
                    settings.setRestIntervalMinutes(i);
                    // The personalities are taken in turn by i % 4, so after 60 writes the last
                    // one is index 0.
                    settings.setPersonality(allPersonalities[static_cast<std::size_t>(i) % 4]);
                }
            } else {
                ChallengeStore challenges(defaults);
                for (int i = 1; i <= writes; ++i) {
                    challenges.setActive(
                        ActiveChallenge(ChallengeKind::coolHead, "2026-03-02", Date::since1970(i)));
                    challenges.setLastResult(ChallengeResult(ChallengeKind::breakHabit, "2026-02-20",
                                                             "2026-02-26", i,
                                                             ChallengeResult::Outcome::failed));
                    challenges.save();
                }
            }
            // _exit ends the child at once, without running the teardown and static destructors it
            // inherited from the parent test process; its exit status carries
            // synchronizeEventually's answer.
            _exit(testing_support::synchronizeEventually(defaults) ? 0 : 1);
        }
    }

    int running = 2;
    int status[2] = {-1, -1};
    int undecodable = 0;
    // While either child runs, the parent keeps rereading the file, and any read that does not
    // parse as a JSON object counts as undecodable.
    while (running > 0) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            try {
                json::object(parseBytes(file.readAll()), "the defaults");
            } catch (const Error&) {
                ++undecodable;
            }
        }
        for (int id = 0; id < 2; ++id) {
            // WNOHANG lets the loop poll both children without blocking between reads.
            if (status[id] == -1 && waitpid(children[id], &status[id], WNOHANG) == children[id]) {
                --running;
            }
        }
    }
    EXPECT_EQ(undecodable, 0);
    for (int id = 0; id < 2; ++id) {
        ASSERT_TRUE(WIFEXITED(status[id]));
        EXPECT_EQ(WEXITSTATUS(status[id]), 0);
    }

    Defaults defaults(path, today);
    const SettingsStore settings(defaults);
    const ChallengeStore challenges(defaults);
    EXPECT_EQ(settings.restIntervalMinutes(), writes);
    // 60 % 4 is 0, so the last personality written is the first one in the list.
    EXPECT_EQ(settings.personality(), allPersonalities[writes % 4]);
    EXPECT_EQ(challenges.active(),
              ActiveChallenge(ChallengeKind::coolHead, "2026-03-02", Date::since1970(writes)));
    ASSERT_TRUE(challenges.lastResult());
    EXPECT_EQ(challenges.lastResult()->metDays, writes);
    // The two settings written and the two challenge keys.
    EXPECT_EQ(decodeFile(path).size(), 2u + 2u);
}

} // namespace
} // namespace halvrick
