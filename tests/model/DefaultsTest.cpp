/*
 * Tests Defaults, a store of typed values kept as one JSON object in a file, checked by reopening
 * the file, decoding it directly, or running other processes against it. Each setter writes the
 * file at once unless it runs inside batch. A failed write keeps its changes in memory and retries
 * them with the next write or synchronize. An unreadable file is renamed with ".unreadable-" and
 * the date from the injected clock, and a lock file lets stores and processes sharing one path
 * merge their keys.
 */
#include "model/Defaults.h"

#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace halvrick {
namespace {

using namespace testing_support;

// Fixed date passed to every store, so a file set aside always gets the suffix
// ".unreadable-2026-03-05" that the tests look for.
std::string today() {
    return "2026-03-05";
}

// Each call builds a fresh store that loads the file as it is on disk now, so tests use it to see
// what was persisted rather than what one store holds in memory.
Defaults open(const QString& path) {
    return Defaults(path, today);
}

// Reads the bytes and parses them without going through Defaults, so checks see the exact JSON
// written, not the store's typed view of it.
json::Json decodeFile(const QString& path) {
    const QByteArray bytes = readBytes(path);
    return json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The typed reads that find a value under the key.
std::string typesOf(const Defaults& defaults, std::string_view key) {
    // Names are space-separated in a fixed order, from bool through map, and the result is empty
    // when nothing matches. For example, an integer gives "int double".
    std::string types;
    const auto add = [&types](bool present, const char* name) {
        if (present) {
            // Puts the space only between names, so one match gives "bool" and two give "int
            // double".
            types += types.empty() ? name : std::string(" ") + name;
        }
    };
    add(defaults.getBool(key).has_value(), "bool");
    add(defaults.getInt(key).has_value(), "int");
    add(defaults.getDouble(key).has_value(), "double");
    add(defaults.getString(key).has_value(), "string");
    add(defaults.getData(key).has_value(), "data");
    add(defaults.getStringList(key).has_value(), "list");
    add(defaults.getStringMap(key).has_value(), "map");
    return types;
}

// All 256 byte values in order, including zero and bytes that are not valid UTF-8, which a plain
// JSON string could not carry.
QByteArray everyByte() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.append(static_cast<char>(i));
    }
    return bytes;
}

// The writing store lives in an inner block and is gone before the reopen, so every read below
// comes from the file.
TEST(DefaultsTest, EveryTypeRoundTripsThroughTheFile) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    // Map keys that start with "$" must not turn the map into a data value, which is an object
    // keyed "$data". The next test shows that a file key "$$other" reads back as "$other", so a
    // leading dollar is doubled on disk.
    const std::map<std::string, std::string> map{
        {"/usr/share/applications/org.gnome.Nautilus.desktop", "Files"},
        {"$data", "$data"},
        {"$$x", "y"},
        {"", ""}};
    // Covers an empty element and a multi-byte UTF-8 element.
    const std::vector<std::string> list{"cc1plus", "", "caf\xc3\xa9"};
    {
        Defaults defaults = open(path);
        defaults.setBool("yes", true);
        defaults.setBool("no", false);
        // Both int64 extremes must come back exactly, which a pass through double would not give
        // beyond 2^53.
        defaults.setInt("min", std::numeric_limits<std::int64_t>::min());
        defaults.setInt("max", std::numeric_limits<std::int64_t>::max());
        defaults.setInt("zero", 0);
        // 0.1 and -1e-300 compare equal only if every digit survives. The type table below expects
        // 2.0 to read only as "double", so a whole double is not turned into an int.
        defaults.setDouble("tenth", 0.1);
        defaults.setDouble("tiny", -1e-300);
        defaults.setDouble("whole", 2.0);
        defaults.setString("text", "say \"hi\"\n\xc3\xa9");
        defaults.setString("empty", "");
        defaults.setData("bytes", everyByte());
        // Empty data, list and map are stored values, unlike a missing key. The type table reads
        // "noBytes" as "data" and "missing" as "".
        defaults.setData("noBytes", {});
        defaults.setStringList("list", list);
        defaults.setStringList("noList", {});
        defaults.setStringMap("map", map);
        defaults.setStringMap("noMap", {});
    }
    const Defaults defaults = open(path);
    EXPECT_EQ(defaults.getBool("yes"), true);
    EXPECT_EQ(defaults.getBool("no"), false);
    EXPECT_EQ(defaults.getInt("min"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(defaults.getInt("max"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(defaults.getInt("zero"), 0);
    EXPECT_EQ(defaults.getDouble("tenth"), 0.1);
    EXPECT_EQ(defaults.getDouble("tiny"), -1e-300);
    EXPECT_EQ(defaults.getDouble("whole"), 2.0);
    EXPECT_EQ(defaults.getString("text"), "say \"hi\"\n\xc3\xa9");
    EXPECT_EQ(defaults.getString("empty"), "");
    EXPECT_EQ(defaults.getData("bytes"), everyByte());
    EXPECT_EQ(defaults.getData("noBytes"), QByteArray());
    EXPECT_EQ(defaults.getStringList("list"), list);
    EXPECT_EQ(defaults.getStringList("noList"), std::vector<std::string>());
    EXPECT_EQ(defaults.getStringMap("map"), map);
    EXPECT_EQ(defaults.getStringMap("noMap"), (std::map<std::string, std::string>()));

    // Each value reads only as the type it was stored with (an integer also as a number).
    const std::vector<std::pair<std::string, std::string>> types{
        {"yes", "bool"},  {"min", "int double"}, {"whole", "double"}, {"text", "string"}, {"noBytes", "data"},
        {"list", "list"}, {"noList", "list"},    {"map", "map"},      {"noMap", "map"},   {"missing", ""}};
    // A failing key is printed after the mismatch, so one bad entry can be told apart from the
    // others.
    for (const auto& [key, expected] : types) {
        EXPECT_EQ(typesOf(defaults, key), expected) << key;
    }
}

TEST(DefaultsTest, AValueOfAnotherTypeReadsAsAbsent) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    // A hand-written file gives the reader shapes that the store's own setters would not produce.
    writeBytes(path, R"({
        "restEnabled": "false",
        "boolAsNumber": 1,
        "intWithFraction": 60.0,
        "intTooLarge": 18446744073709551615,
        "null": null,
        "badBase64": {"$data": "not base64!"},
        "dataWithMore": {"$data": "", "more": ""},
        "dataAsNumber": {"$data": 1},
        "listWithNumber": ["a", 1],
        "listOfLists": [["a"]],
        "mapWithNumber": {"a": 1},
        "mapWithMarkedKey": {"$other": "x"},
        "mapWithEscapedKey": {"$$other": "x"}
    })");
    const Defaults defaults = open(path);
    // No conversions are made. "false" is a string, 1 is a number and not a bool, and 60.0 is not
    // an int. 2^64-1 is beyond int64, so it is only a double. Data needs exactly one "$data" key
    // holding valid base64. Lists and maps may hold only strings, and a map key with a single
    // leading "$" spoils the whole map.
    const std::vector<std::pair<std::string, std::string>> types{{"restEnabled", "string"},
                                                                 {"boolAsNumber", "int double"},
                                                                 {"intWithFraction", "double"},
                                                                 {"intTooLarge", "double"},
                                                                 {"null", ""},
                                                                 {"badBase64", ""},
                                                                 {"dataWithMore", ""},
                                                                 {"dataAsNumber", ""},
                                                                 {"listWithNumber", ""},
                                                                 {"listOfLists", ""},
                                                                 {"mapWithNumber", ""},
                                                                 {"mapWithMarkedKey", ""},
                                                                 {"mapWithEscapedKey", "map"}};
    for (const auto& [key, expected] : types) {
        EXPECT_EQ(typesOf(defaults, key), expected) << key;
    }
    // The doubled dollar is removed on read, so "$$other" becomes "$other".
    EXPECT_EQ(defaults.getStringMap("mapWithEscapedKey"),
              (std::map<std::string, std::string>{{"$other", "x"}}));
}

TEST(DefaultsTest, SettingAnotherTypeOrRemovingReplacesTheValue) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    Defaults defaults = open(path);
    defaults.setInt("restIntervalMinutes", 60);
    // A set of another type replaces the value under the key, in memory and in the file, as the
    // reopen on the next lines shows.
    defaults.setString("restIntervalMinutes", "60");
    EXPECT_EQ(typesOf(defaults, "restIntervalMinutes"), "string");
    EXPECT_EQ(typesOf(open(path), "restIntervalMinutes"), "string");

    defaults.setBool("kept", true);
    // Removing a key that was never there is not an error; the file then holds only "kept".
    defaults.remove("restIntervalMinutes");
    defaults.remove("neverThere");
    EXPECT_EQ(typesOf(defaults, "restIntervalMinutes"), "");
    EXPECT_EQ(decodeFile(path), (json::Json{{"kept", true}}));

    defaults.setDouble("ratio", 0.5);
    // NaN has no JSON form. The expectations show that setting it drops "ratio" instead of keeping
    // 0.5, and the file still holds only "kept".
    defaults.setDouble("ratio", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(typesOf(defaults, "ratio"), "");
    EXPECT_EQ(decodeFile(path), (json::Json{{"kept", true}}));

    // Text that is not UTF-8 is mended rather than failing the write.
    defaults.setString("name", "caf\xe9");
    // The lone byte 0xE9 is invalid UTF-8 and is replaced by U+FFFD, whose UTF-8 bytes are EF BF
    // BD.
    EXPECT_EQ(open(path).getString("name"), "caf\xef\xbf\xbd");
}

TEST(DefaultsTest, AMissingFileStartsEmptyAndLoadingWritesNothing) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/config/Halvrick";
    const QString path = folder + "/defaults.json";
    Defaults defaults = open(path);
    EXPECT_EQ(typesOf(defaults, "restEnabled"), "");
    // With nothing pending, synchronize succeeds, and loading alone must not create the missing
    // folders.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(QDir(folder).exists());

    defaults.setBool("restEnabled", false);
    EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}}));
    // The first write creates the folders. Hidden files are listed too, so a lock or temporary
    // file left behind would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});
}

// One kind of unreadable file. The name labels the test case, and the bytes are built only when
// that case runs, so the million-level input is not built for every case.
struct BrokenFile {
    const char* name;
    std::function<QByteArray()> bytes;
};

class DefaultsBrokenFileTest : public testing::TestWithParam<BrokenFile> {};

TEST_P(DefaultsBrokenFileTest, IsMovedAsideAndNeverOverwritten) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    const QByteArray broken = GetParam().bytes();
    writeBytes(path, broken);

    // Captures warnings so the test can require exactly one message about the file being moved.
    CapturedWarnings log;
    Defaults defaults = open(path);
    EXPECT_EQ(typesOf(defaults, "restEnabled"), "");
    EXPECT_EQ(typesOf(defaults, "hasCompletedFirstRun"), "");
    // The broken file is renamed with the dated suffix and its bytes are unchanged.
    EXPECT_EQ(readBytes(path + ".unreadable-2026-03-05"), broken);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("moved it aside")) << log.lines[0].toStdString();

    // Later writes start a new file from the empty values and leave the set-aside copy alone, so
    // only one file is ever set aside.
    defaults.setBool("restEnabled", false);
    EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}}));
    EXPECT_EQ(readBytes(path + ".unreadable-2026-03-05"), broken);
    EXPECT_EQ(filesSetAside(tmp.path()).size(), 1);
}

// The name lambda turns each BrokenFile name into the test's suffix, for example
// IsMovedAsideAndNeverOverwritten/Truncated.
INSTANTIATE_TEST_SUITE_P(
    Files, DefaultsBrokenFileTest,
    testing::Values(BrokenFile{"Truncated", [] { return QByteArray(R"({"restEnabled": false, "perso)"); }},
                    BrokenFile{"Garbage", garbageBytes},
                    BrokenFile{"NotAnObject", [] { return QByteArray(R"(["restEnabled", false])"); }},
                    BrokenFile{"EmptyFile", [] { return QByteArray(); }},
                    BrokenFile{"Zeros", [] { return QByteArray(512, '\0'); }},
                    // Copying or writing it would take a stack frame per level.
                    BrokenFile{"NestedAMillionLevels",
                               [] {
                                   // The valid key before the deep value is lost as well, so the
                                   // whole file counts as unreadable and is not partly loaded.
                                   return R"({"hasCompletedFirstRun": true, "pad": )" +
                                          QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']') + "}";
                               }}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

TEST(DefaultsTest, AValueNestedAsDeepAsTheReaderAllowsSurvivesChangesWhole) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    // The file itself is the outermost level.
    const std::string deep = std::string(json::maxDepth - 1, '[') + std::string(json::maxDepth - 1, ']');
    writeBytes(path, QByteArray::fromStdString(R"({"pad": )" + deep + "}"));

    Defaults defaults = open(path);
    defaults.setBool("restEnabled", false);
    EXPECT_EQ(filesSetAside(tmp.path()), QStringList());
    // The rewrite keeps "pad" whole and emits compact JSON, with no spaces and with "pad" before
    // "restEnabled".
    EXPECT_EQ(readBytes(path), QByteArray::fromStdString(R"({"pad":)" + deep + R"(,"restEnabled":false})"));
}

TEST(DefaultsTest, ABrokenFileThatCannotBeMovedAsideBlocksEveryWrite) {
    QTemporaryDir tmp;
    // The name leaves room for the lock and the temporary file but not for the suffix of a file set aside.
    const QString path = tmp.path() + "/" + QString(240, 'x') + ".json";
    // Truncated JSON makes the load fail, and the long name makes the rename with the dated suffix
    // fail.
    writeBytes(path, "{\"restEnabled\": tr");
    Defaults defaults = open(path);

    defaults.setBool("restEnabled", false);
    defaults.setInt("restIntervalMinutes", 30);
    // The broken file still blocks writing, so synchronize reports false and the file's bytes stay
    // as they were.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(readBytes(path), "{\"restEnabled\": tr");
    // The values hold in memory meanwhile.
    EXPECT_EQ(defaults.getBool("restEnabled"), false);

    // Once the broken file is gone there is nothing left to protect; both changes go out.
    ASSERT_TRUE(QFile::remove(path));
    // Both pending changes are written together once the broken file is removed.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}, {"restIntervalMinutes", 30}}));
}

TEST(DefaultsTest, AFailedWriteIsRetriedWithTheNextOne) {
    QTemporaryDir tmp;
    // A regular file where the folder should be stops every write, even for root.
    const QString blocker = tmp.path() + "/config";
    writeBytes(blocker, "not a folder");
    const QString path = blocker + "/Halvrick/defaults.json";
    Defaults defaults = open(path);

    defaults.setBool("restEnabled", false);
    defaults.setString("personality", "gremlin");
    // The write fails because "config" is a file, yet the value stays readable and the blocking
    // file is untouched.
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.getString("personality"), "gremlin");
    EXPECT_EQ(readBytes(blocker), "not a folder");

    ASSERT_TRUE(QFile::remove(blocker));
    // The next set's write also carries the two earlier pending changes.
    defaults.setInt("restIntervalMinutes", 45);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(decodeFile(path),
              (json::Json{{"restEnabled", false}, {"personality", "gremlin"}, {"restIntervalMinutes", 45}}));
}

TEST(DefaultsTest, FullDisk_KeepsTheOldFileAndTheChangeGoesOutWithTheNextWrite) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/Halvrick/defaults.json";
    // Larger than the lock file, which must still be written.
    const std::string note(400, 'n');
    {
        Defaults first = open(path);
        // Batch groups both sets into a single write, whose file size becomes the limit below.
        first.batch([&] {
            first.setString("note", note);
            first.setString("personality", "gremlin");
        });
    }
    const QByteArray old = readBytes(path);
    ASSERT_FALSE(old.isEmpty());
    // The child may not grow a file past the current size, so a longer rewrite fails until lift
    // removes the limit. Status 1 means the first synchronize succeeded or changed the old file,
    // and 2 means the retry failed.
    const int status = inChildWithFileSizeLimit(old.size(), [&](const std::function<void()>& lift) {
        Defaults defaults = open(path);
        defaults.setString("personality", "dramatic");
        defaults.setBool("restEnabled", false);
        // A failed write must leave the old file byte for byte the same.
        if (defaults.synchronize() || readBytes(path) != old) {
            return 1;
        }
        lift();
        return defaults.synchronize() ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    // Both changes made under the limit arrive, and "note", which neither touched, is kept.
    EXPECT_EQ(decodeFile(path),
              (json::Json{{"note", note}, {"personality", "dramatic"}, {"restEnabled", false}}));
}

// A defaults file that links to /dev/zero would be read until memory runs out.
TEST(DefaultsTest, ALinkToADeviceIsMovedAsideAndTheValuesStartEmpty) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    // The path is a symbolic link to a device that never ends.
    ASSERT_TRUE(QFile::link("/dev/zero", path));
    // The child must load, write and synchronize within the limit given to inChildWithin, or the
    // status reports a hang or lack of memory.
    const int status = inChildWithin(10, [&] {
        Defaults defaults = open(path);
        if (defaults.getString("personality")) {
            return 1;
        }
        defaults.setString("personality", "deadpan");
        return defaults.synchronize() ? 0 : 2;
    });
    EXPECT_EQ(status, 0) << "-1: the launch hung or ran out of memory";
    EXPECT_EQ(decodeFile(path), (json::Json{{"personality", "deadpan"}}));
    // The link itself is renamed and still points at the device, so the device's contents are
    // never copied.
    EXPECT_EQ(QFileInfo(path + ".unreadable-2026-03-05").symLinkTarget(), "/dev/zero");
}

TEST(DefaultsTest, ABatchIsWrittenOnceAtItsEnd) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    Defaults defaults = open(path);
    defaults.setBool("restEnabled", true);
    // Taken after the unbatched set, which wrote the file at once.
    const QByteArray before = readBytes(path);

    defaults.batch([&] {
        defaults.setBool("restEnabled", false);
        // A nested batch does not write at its own end; only the outermost one does.
        defaults.batch([&] { defaults.setInt("restIntervalMinutes", 20); });
        defaults.remove("quietHoursEnabled");
        // Nothing reaches the file mid-batch, but reads already see the new values.
        EXPECT_EQ(readBytes(path), before);
        EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 20);
    });
    // "quietHoursEnabled" was never set, so removing it adds nothing to the file.
    EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}, {"restIntervalMinutes", 20}}));
}

// The settings store and the challenge store share one file: neither may erase the other's keys.
TEST(DefaultsTest, TwoStoresOfOneFileKeepEachOthersKeys) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    Defaults settings = open(path);
    Defaults challenges = open(path);

    settings.batch([&] {
        settings.setBool("restEnabled", false);
        settings.setString("personality", "deadpan");
    });
    // The data values are byte strings built from the literals.
    challenges.setData("challengeActive", "{\"kind\":\"breaks\"}");
    settings.setInt("restIntervalMinutes", 30);
    challenges.setData("challengeLastResult", "{}");
    challenges.remove("challengeActive");
    settings.setString("personality", "mild");

    const json::Json onDisk = decodeFile(path);
    // Four keys remain: three from settings and "challengeLastResult". The removed
    // "challengeActive" is gone, and no write erased the other store's keys.
    EXPECT_EQ(onDisk.size(), 4u) << onDisk.dump();
    const Defaults reader = open(path);
    EXPECT_EQ(reader.getBool("restEnabled"), false);
    EXPECT_EQ(reader.getInt("restIntervalMinutes"), 30);
    EXPECT_EQ(reader.getString("personality"), "mild");
    EXPECT_EQ(reader.getData("challengeLastResult"), "{}");
    EXPECT_FALSE(reader.getData("challengeActive"));
    // Each store sees the other's keys once it has written.
    EXPECT_EQ(settings.getData("challengeLastResult"), "{}");
    EXPECT_EQ(challenges.getInt("restIntervalMinutes"), 30);

    // The last writer of a key wins; later writes of other keys leave it alone.
    settings.setInt("shared", 1);
    challenges.setInt("shared", 2);
    // A later write by settings, which last wrote "shared" as 1, keeps the 2 from challenges, so a
    // write changes only the keys its store touched.
    settings.setBool("other", true);
    EXPECT_EQ(open(path).getInt("shared"), 2);
    // Writing also reloads the other store's values into settings.
    EXPECT_EQ(settings.getInt("shared"), 2);
}

TEST(DefaultsTest, TwoProcessesWritingAtOnceKeepEveryKeyAndADecodableFile) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    constexpr int writes = 100;
    pid_t children[2];
    for (int id = 0; id < 2; ++id) {
        children[id] = fork();
        ASSERT_GE(children[id], 0);
        if (children[id] == 0) {
            Defaults defaults = open(path);
            for (int i = 0; i < writes; ++i) {
                // Keys look like "p0-7" with value 7, so each child writes 100 distinct keys and
                // overwrites "last<id>" 100 times.
                defaults.setInt(std::string("p").append(std::to_string(id)) + "-" + std::to_string(i), i);
                defaults.setInt("last" + std::to_string(id), i);
            }
            // _exit ends the child without running exit handlers or static destructors from the
            // parent's test process.
            _exit(testing_support::synchronizeEventually(defaults) ? 0 : 1);
        }
    }

    // Readers take no lock: whenever the file is there it must decode.
    int running = 2;
    int status[2] = {-1, -1};
    int reads = 0;
    int undecodable = 0;
    // The parent keeps reading while the children write. A read that fails to parse, or is not an
    // object, makes json::object throw Error and is counted.
    while (running > 0) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            try {
                json::object(
                    json::parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))),
                    "the defaults");
            } catch (const Error&) {
                ++undecodable;
            }
            ++reads;
        }
        for (int id = 0; id < 2; ++id) {
            // WNOHANG keeps the loop reading. The status stays -1 until that child is reaped, so
            // each child lowers running only once.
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

    const Defaults defaults = open(path);
    for (int id = 0; id < 2; ++id) {
        EXPECT_EQ(defaults.getInt("last" + std::to_string(id)), writes - 1);
        for (int i = 0; i < writes; ++i) {
            EXPECT_EQ(defaults.getInt(std::string("p").append(std::to_string(id)) + "-" + std::to_string(i)),
                      i);
        }
    }
    // 100 "p" keys from each child plus "last0" and "last1" gives 202.
    EXPECT_EQ(decodeFile(path).size(), 2u * writes + 2);
    EXPECT_GT(reads, 0);
    // No lock, temporary or set-aside file may remain once both children are done.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"defaults.json"});
}

TEST(DefaultsTest, ALockLeftByAWriterThatDiedDoesNotBlockWrites) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/defaults.json";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lock is taken in a child, so the process that holds it is gone by the time the
        // parent writes.
        QLockFile lock(path + ".lock");
        // Leaves without unlocking, as a killed writer would.
        _exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The lock file remains on disk after the holder has exited.
    ASSERT_TRUE(QFile::exists(path + ".lock"));

    Defaults defaults = open(path);
    defaults.setBool("restEnabled", false);
    // QLockFile records the holder's process id, so a lock whose process no longer exists can be
    // taken over as stale.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(decodeFile(path), (json::Json{{"restEnabled", false}}));
}

TEST(DefaultsTest, WithoutAPathTheValuesLiveInMemory) {
    // With no path, values stay in memory and synchronize has nothing to write.
    Defaults defaults(std::nullopt, today);
    defaults.setString("personality", "dramatic");
    EXPECT_EQ(defaults.getString("personality"), "dramatic");
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(defaults.path());
}

TEST(DefaultsTest, StandardPathFollowsXdgConfigHome) {
    QTemporaryDir tmp;
    // The variable is restored right after the call and before any check, so other tests never see
    // the temporary value.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
    const auto path = Defaults::standardPath();
    // isNull tells an unset variable from an empty one, so the earlier state is restored exactly.
    if (saved.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", saved);
    }
    EXPECT_EQ(path, tmp.path() + "/Halvrick/defaults.json");
}

} // namespace
} // namespace halvrick
