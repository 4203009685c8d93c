#include "model/LedgerFile.h"

#include "StoreTestSupport.h"
#include "core/Config.h"
#include "storage/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvrick {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using testing_support::readBytes;
using testing_support::writeBytes;

// Accepts any object holding an integer "n".
std::function<void(const json::Json&)> decodeInto(std::optional<std::int64_t>& out) {
    return [&out](const json::Json& value) { out = json::required<std::int64_t>(value, "n"); };
}

TEST(LedgerFileTest, MissingFileStartsEmptyAndTheWriteCreatesTheFolders) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/a/b/ledger.json";
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::missing);
    EXPECT_FALSE(n);

    ASSERT_TRUE(file.write(json::Json{{"n", 7}}));
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::loaded);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(QDir(tmp.path() + "/a/b").entryList(QDir::Files), QStringList{"ledger.json"});
}

TEST(LedgerFileTest, UnreadableFilesAreMovedAsideWithoutClobberingEarlierOnes) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    const QString aside = path + ".unreadable-2026-03-05";
    std::optional<std::int64_t> n;

    writeBytes(path, "{\"n\": \"seven\"}");
    LedgerFile first(path);
    EXPECT_EQ(first.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    EXPECT_EQ(first.setAsidePath(), aside);
    EXPECT_EQ(readBytes(aside), "{\"n\": \"seven\"}");
    EXPECT_FALSE(QFile::exists(path));

    // The same day, another broken file; and a dangling link already holding the third name.
    writeBytes(path, "\x89PNG\r\n");
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", aside + "-2"));
    LedgerFile second(path);
    EXPECT_EQ(second.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    EXPECT_EQ(second.setAsidePath(), aside + "-3");
    EXPECT_EQ(readBytes(aside + "-3"), "\x89PNG\r\n");
    EXPECT_EQ(readBytes(aside), "{\"n\": \"seven\"}");

    ASSERT_TRUE(second.write(json::Json{{"n", 1}}));
    EXPECT_EQ(readBytes(aside + "-3"), "\x89PNG\r\n");
    EXPECT_FALSE(n);
}

TEST(LedgerFileTest, AFileKeptAsReadIsCopiedBeforeAnyWriteReplacesIt) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    const QString kept = path + ".original-2026-03-05";
    writeBytes(path, "{\"n\": -1}");
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", kept));
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::loaded);
    file.keepOriginal("2026-03-05");
    EXPECT_EQ(file.originalPath(), kept + "-2");
    ASSERT_TRUE(file.write(json::Json{{"n", 0}}));
    EXPECT_EQ(readBytes(kept + "-2"), "{\"n\": -1}");
    EXPECT_EQ(readBytes(path), "{\"n\":0}");

    // No room for the copy's name: the file is never replaced.
    const QString longPath = tmp.path() + "/" + QString(240, 'x') + ".json";
    writeBytes(longPath, "{\"n\": -2}");
    LedgerFile unkept(longPath);
    EXPECT_EQ(unkept.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::loaded);
    unkept.keepOriginal("2026-03-05");
    EXPECT_FALSE(unkept.originalPath());
    EXPECT_FALSE(unkept.write(json::Json{{"n", 0}}));
    EXPECT_EQ(readBytes(longPath), "{\"n\": -2}");
}

TEST(LedgerFileTest, AFileThatCannotBeMovedAsideIsNeverOverwritten) {
    QTemporaryDir tmp;
    // The name leaves no room for the suffix, so the rename fails even for root.
    const QString path = tmp.path() + "/" + QString(240, 'x') + ".json";
    writeBytes(path, "{\"n\": 1");
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    EXPECT_FALSE(file.setAsidePath());

    EXPECT_FALSE(file.write(json::Json{{"n", 2}}));
    EXPECT_FALSE(file.write(json::Json{{"n", 3}}));
    EXPECT_EQ(readBytes(path), "{\"n\": 1");

    // Once the broken file is gone there is nothing left to protect.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(file.write(json::Json{{"n", 4}}));
    EXPECT_EQ(readBytes(path), "{\"n\":4}");
}

TEST(LedgerFileTest, ADirectoryInPlaceOfTheFileIsMovedAside) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    ASSERT_TRUE(QDir().mkpath(path + "/inside"));
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    EXPECT_TRUE(QDir(path + ".unreadable-2026-03-05/inside").exists());
    EXPECT_TRUE(file.write(json::Json{{"n", 5}}));
}

TEST(LedgerFileTest, AnyDecoderFailureCountsAsUnreadable) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    writeBytes(path, "[1, 2]");
    LedgerFile file(path);
    EXPECT_EQ(file.load([](const json::Json& value) { (void)value.at("n"); }, "2026-03-05"),
              LedgerFile::LoadResult::unreadable);
    EXPECT_EQ(readBytes(path + ".unreadable-2026-03-05"), "[1, 2]");
}

// A full disk refuses the bytes only when they are flushed: the write must notice before the rename, keep
// the old file whole and work again once there is room.
TEST(LedgerFileTest, FullDisk_AFailedWriteLeavesTheOldFileByteForByte) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    const QByteArray old = "{\"n\":1}";
    writeBytes(path, old);
    const int status = inChildWithFileSizeLimit(64, [&](const std::function<void()>& lift) {
        LedgerFile file(path);
        if (file.write(QByteArray(1000, ' ') + "{\"n\":2}")) {
            return 1;
        }
        if (readBytes(path) != old) {
            return 2;
        }
        lift();
        return file.write(json::Json{{"n", 3}}) ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readBytes(path), "{\"n\":3}");
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ledger.json"})
        << "no temporary file is left behind";
}

// Only a regular file of a sane size is read: a FIFO would block the open for ever, a link to a device
// would be read without end. Each is moved aside like any unreadable file, and writing goes on.
TEST(LedgerFileTest, FilesThatAreNotRegularOrTooLargeAreMovedAsideUnread) {
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> kinds{
        {"fifo",
         [](const QString& path) { ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"link to /dev/zero", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"huge sparse file",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(SafeFile::defaultReadLimit + 1));
         }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/ledger.json";
        make(path);
        ASSERT_FALSE(HasFatalFailure());
        const int status = inChildWithin(10, [&] {
            LedgerFile file(path);
            std::optional<std::int64_t> n;
            if (file.load(decodeInto(n), "2026-03-05") != LedgerFile::LoadResult::unreadable) {
                return 1;
            }
            return file.write(json::Json{{"n", 1}}) ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << "-1: the child hung or ran out of memory";
        EXPECT_EQ(readBytes(path), "{\"n\":1}");
        const QFileInfo aside(path + ".unreadable-2026-03-05");
        EXPECT_TRUE(aside.exists() || aside.isSymLink());
    }
}

// What became of the user's file reaches the journal once, with names that cannot forge a line.
TEST(LedgerFileTest, AMoveAsideAndAFailingSaveEachLeaveOneWarning) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/line\nbreak\u202E";
    const QString path = folder + "/ledger.json";
    writeBytes(path, "{\"n\": ");
    CapturedWarnings log;
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    ASSERT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("moved it aside")) << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains("line\\nbreak\\u{202E}/ledger.json.unreadable-2026-03-05"))
        << log.lines[0].toStdString();
    EXPECT_FALSE(log.lines[0].contains('\n') || log.lines[0].contains(QChar(0x202E)));

    // The folder becomes a file: every save fails, and only the first one says so.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    writeBytes(folder, "not a folder");
    log.lines.clear();
    EXPECT_FALSE(file.write(json::Json{{"n", 1}}));
    EXPECT_FALSE(file.write(json::Json{{"n", 2}}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Saving ") && log.lines[0].contains("failed"))
        << log.lines[0].toStdString();

    // Once saving works again, a new failure is news again.
    ASSERT_TRUE(QFile::remove(folder));
    EXPECT_TRUE(file.write(json::Json{{"n", 3}}));
    ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path));
    EXPECT_FALSE(file.write(json::Json{{"n", 4}}));
    EXPECT_EQ(log.lines.size(), 2);
}

TEST(LedgerFileTest, AWriteRefusedOverAFileThatCannotBeMovedAsideLeavesAWarning) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/" + QString(240, 'x') + ".json";
    writeBytes(path, "{\"n\": 1");
    CapturedWarnings log;
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    ASSERT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    EXPECT_FALSE(file.write(json::Json{{"n", 2}}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].contains("refused")) << log.lines[0].toStdString();
}

TEST(LedgerFileTest, SaveIsDueAfterTheIntervalOrWhenTheClockWentBack) {
    const LedgerFile::MonotonicTime t0{1000s};
    EXPECT_TRUE(LedgerFile::isSaveDue(std::nullopt, t0));
    EXPECT_FALSE(LedgerFile::isSaveDue(t0, t0));
    EXPECT_FALSE(LedgerFile::isSaveDue(t0, t0 + 59999ms));
    EXPECT_TRUE(LedgerFile::isSaveDue(t0, t0 + 60s));
    EXPECT_TRUE(LedgerFile::isSaveDue(t0, t0 - 1ms));
}

TEST(LedgerFileTest, ApplicationSupportFolderFollowsXdgDataHome) {
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", tmp.path().toUtf8());
    const auto folder = LedgerFile::applicationSupportFolder();
    if (saved.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", saved);
    }
    EXPECT_EQ(folder, tmp.path() + "/Halvrick");
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Once a new copy before a prune is on disk, the oldest others beyond the bound go: by day key, then by
// counter as a number, whatever the new copy's own day (a clock set back). Names it did not give stay.
TEST(LedgerFileTest, CopiesBeforePrunesBeyondTheBoundGoOldestFirst) {
    static_assert(Config::keptPrunedCopies == 3, "the cases are written for three copies");
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    writeBytes(path, "{\"n\": 1}");
    for (const char* day : {"2026-02-01-9", "2026-02-01-10", "2026-02-01-11", "2025-12-31", "notes"}) {
        writeBytes(path + ".pruned-" + day, day);
    }
    LedgerFile file(path);
    file.keepPruned("2026-03-05");
    ASSERT_TRUE(file.write(json::Json{{"n", 2}}));
    EXPECT_EQ(
        entriesOf(tmp.path()),
        (QStringList{"ledger.json", "ledger.json.pruned-2026-02-01-10", "ledger.json.pruned-2026-02-01-11",
                     "ledger.json.pruned-2026-03-05", "ledger.json.pruned-notes"}));
    EXPECT_EQ(readBytes(path + ".pruned-2026-03-05"), "{\"n\": 1}");

    file.keepPruned("2020-01-01");
    ASSERT_TRUE(file.write(json::Json{{"n", 3}}));
    EXPECT_EQ(entriesOf(tmp.path()),
              (QStringList{"ledger.json", "ledger.json.pruned-2020-01-01", "ledger.json.pruned-2026-02-01-11",
                           "ledger.json.pruned-2026-03-05", "ledger.json.pruned-notes"}));
    EXPECT_EQ(readBytes(path + ".pruned-2020-01-01"), "{\"n\":2}");
}

// A folder that kept copies before the bound held keeps only the newest three once a ledger loads, missing
// or not; names the ledger never gives stay, however alike.
TEST(LedgerFileTest, OldCopiesBeforePrunesAreBoundedAtLoad) {
    static_assert(Config::keptPrunedCopies == 3, "the case is written for three copies");
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    for (const char* day : {"2025-01-01", "2025-06-30", "2025-06-30-2", "2025-06-30-10", "2025-11-02",
                            "12026-01-01", "2024-12-31"}) {
        writeBytes(path + ".pruned-" + day, day);
    }
    const QStringList foreign{"ledger.json.pruned-2026-01-01.bak", "ledger.json.pruned-notes.txt",
                              "ledger.json.pruned-2026-1-1", "ledger.json.pruned-2026-01-01-1",
                              "ledger.json.pruned-2026-01-01-02"};
    for (const QString& name : foreign) {
        writeBytes(tmp.path() + "/" + name, "not a copy");
    }
    ASSERT_TRUE(QDir().mkpath(path + ".pruned-2026-02-02"));
    ASSERT_TRUE(QFile::link(tmp.path() + "/nowhere", path + ".pruned-2023-01-01"));

    LedgerFile file(path);
    std::optional<std::int64_t> n;
    EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::missing);
    QStringList expected = foreign;
    expected << "ledger.json.pruned-12026-01-01"
             << "ledger.json.pruned-2025-06-30-10"
             << "ledger.json.pruned-2025-11-02"
             << "ledger.json.pruned-2026-02-02";
    expected.sort();
    EXPECT_EQ(entriesOf(tmp.path()), expected);
    EXPECT_EQ(readBytes(path + ".pruned-2025-06-30-10"), "2025-06-30-10");
}

// Reset removes only the names the ledger's own writes give: its copies and the temporary files a write of
// the file or of a copy left, young or old. A name only alike, another ledger's and a folder stay.
TEST(LedgerFileTest, ResetRemovesTheNamesTheLedgerGivesAndNothingAlike) {
    struct Case {
        const char* name;
        bool removed;
    };
    const std::vector<Case> cases{
        {"ledger.json.pruned-2026-01-01", true},
        {"ledger.json.original-2026-01-01-2", true},
        {"ledger.json.unreadable-2026-01-01-1000", true},
        {"ledger.json.~0az9kq", true},
        {"ledger.json.pruned-2026-01-01.~abc123", true},
        {"ledger.json.pruned-notes.txt", false},
        {"ledger.json.pruned-2026-01-01.bak", false},
        {"ledger.json.original-", false},
        {"ledger.json.unreadable-2026-01-01x", false},
        {"ledger.json.backup-2026-01-01", false},
        {"ledger.json.~ABC123", false},
        {"ledger.json.~abc12", false},
        {"ledger.json.~abc1234", false},
        {"ledger.json.pruned-notes.~abc123", false},
        {"ledger.jsonx.~abc123", false},
        {"other.json.pruned-2026-01-01", false},
        {"other.json.~abc123", false},
    };
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/ledger.json";
    writeBytes(path, "{\"n\": 1}");
    for (const Case& c : cases) {
        writeBytes(tmp.path() + "/" + c.name, c.name);
    }
    ASSERT_TRUE(QDir().mkpath(path + ".~abc999"));
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    ASSERT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::loaded);
    file.dropCopies(*LedgerFile::noteReset({path}));
    ASSERT_TRUE(file.write(json::Json{{"n", 0}}));
    for (const Case& c : cases) {
        EXPECT_EQ(QFileInfo::exists(tmp.path() + "/" + c.name), !c.removed) << c.name;
    }
    EXPECT_TRUE(QFileInfo(path + ".~abc999").isDir());
    EXPECT_EQ(readBytes(path), "{\"n\":0}");
    EXPECT_FALSE(QFileInfo::exists(path + ".reset-unfinished"));
}

// Reset: the next write removes every copy the file kept, of every kind, whatever it is (a link goes, not
// what it points to) and whatever its time (one stamped after the note, by a clock that ran ahead), and
// makes none of the copies that were still to be written. A folder moved aside and another ledger's copies
// stay; copies kept after the reset are the new history's.
TEST(LedgerFileTest, DroppedCopiesOfEveryKindGoWithTheNextWrite) {
    QTemporaryDir tmp;
    QTemporaryDir outside;
    const QString path = tmp.path() + "/ledger.json";
    writeBytes(path, "{\"n\": ");
    LedgerFile file(path);
    std::optional<std::int64_t> n;
    ASSERT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::unreadable);
    ASSERT_TRUE(file.setAsidePath());
    writeBytes(path, "{\"n\": 1}");
    writeBytes(path + ".pruned-2026-01-01", "pruned");
    writeBytes(path + ".pruned-2026-01-01-2", "pruned again");
    writeBytes(path + ".original-2026-02-02", "as read");
    setAge(path + ".original-2026-02-02", -3600);
    writeBytes(outside.path() + "/target", "not ours");
    ASSERT_TRUE(QFile::link(outside.path() + "/target", path + ".unreadable-2026-03-04"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path + ".unreadable-2026-03-06").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path + ".unreadable-2026-03-07/inside"));
    writeBytes(tmp.path() + "/other.json.pruned-2026-01-01", "another ledger");
    file.keepPruned("2026-03-05");
    file.keepOriginal("2026-03-05");
    ASSERT_TRUE(file.originalPath());
    ASSERT_TRUE(QFile::remove(*file.originalPath()));

    file.dropCopies(*LedgerFile::noteReset({path}));
    ASSERT_TRUE(file.write(json::Json{{"n", 0}}));
    EXPECT_EQ(entriesOf(tmp.path()), (QStringList{"ledger.json", "ledger.json.unreadable-2026-03-07",
                                                  "other.json.pruned-2026-01-01"}));
    EXPECT_EQ(readBytes(path), "{\"n\":0}");
    EXPECT_EQ(readBytes(outside.path() + "/target"), "not ours");
    EXPECT_FALSE(file.setAsidePath());
    EXPECT_FALSE(file.originalPath());

    file.keepPruned("2026-03-08");
    ASSERT_TRUE(file.write(json::Json{{"n", 1}}));
    ASSERT_TRUE(file.write(json::Json{{"n", 2}}));
    EXPECT_EQ(readBytes(path + ".pruned-2026-03-08"), "{\"n\":0}");
}

// A copy that a reset cannot remove fails the write with one warning naming it, as a failing save does;
// each later write tries it again, and the first that removes it succeeds, with the reset's note.
TEST(LedgerFileTest, ACopyResetCannotRemoveFailsTheWritesUntilItGoes) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString path = folder + "/ledger.json";
    const QString copy = path + ".pruned-2026-01-01";
    writeBytes(path, "{\"n\": 1}");
    writeBytes(copy, "pruned");
    const std::optional<LedgerFile::ResetNote> note = LedgerFile::noteReset({path});
    ASSERT_TRUE(note);
    LedgerFile file(path);
    CapturedWarnings log;
    const int status = inChildWithFolderReadOnly(folder, [&] {
            file.dropCopies(*note);
            const bool first = file.write(json::Json{{"n", 2}});
            const bool second = file.write(json::Json{{"n", 3}});
            if (first || second) {
                return 13;
            }
            if (log.lines.size() != 1 || !log.lines[0].contains(copy) || !log.lines[0].contains("Reset")) {
                return 14;
            }
            return readBytes(copy) == "pruned" ? 0 : 15;
        });
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(QFileInfo::exists(path + ".reset-unfinished"));

    file.dropCopies(*note);
    EXPECT_TRUE(file.write(json::Json{{"n", 4}}));
    EXPECT_EQ(entriesOf(folder), QStringList{"ledger.json"});
    EXPECT_EQ(readBytes(path), "{\"n\":4}");
}

// A reset that a copy outlasted finishes when the ledger is next loaded, once the copy can go: after a
// restart nothing of the old history is left, the first write empties the file and takes it out of the
// note, and from then on the ledger keeps what it is given and the copies it makes.
TEST(LedgerFileTest, AResetACopyOutlastedFinishesAtTheNextLoad) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString path = folder + "/ledger.json";
    const QString copy = path + ".pruned-2026-01-01";
    const QString note = path + ".reset-unfinished";
    writeBytes(path, "{\"n\": 1}");
    writeBytes(copy, "60 days");
    writeBytes(folder + "/ledger.json.pruned-notes.txt", "the user's");
    const std::optional<LedgerFile::ResetNote> noted = LedgerFile::noteReset({path});
    ASSERT_TRUE(noted);
    const int status = inChildWithFolderReadOnly(folder, [&] {
        LedgerFile file(path, json::Json{{"n", 0}});
        std::optional<std::int64_t> n;
        if (file.load(decodeInto(n), "2026-03-05") != LedgerFile::LoadResult::emptied) {
            return 12;
        }
        file.dropCopies(*noted);
        return file.write(json::Json{{"n", 0}}) ? 13 : 0;
    });
    ASSERT_EQ(status, 0);
    ASSERT_EQ(readBytes(copy), "60 days");
    ASSERT_EQ(readBytes(path), "{\"n\": 1}");
    ASSERT_TRUE(QFileInfo::exists(note));

    LedgerFile restarted(path, json::Json{{"n", 0}});
    std::optional<std::int64_t> n;
    EXPECT_EQ(restarted.load(decodeInto(n), "2026-03-06"), LedgerFile::LoadResult::emptied);
    EXPECT_EQ(n, std::nullopt);
    EXPECT_EQ(entriesOf(folder),
              (QStringList{"ledger.json", "ledger.json.pruned-notes.txt", "ledger.json.reset-unfinished"}));
    EXPECT_TRUE(restarted.write(json::Json{{"n", 3}}));
    EXPECT_EQ(entriesOf(folder), (QStringList{"ledger.json", "ledger.json.pruned-notes.txt"}));

    // Loaded again, the reset is over: copies kept since are the new history's.
    writeBytes(path + ".original-2026-03-06", "new history");
    LedgerFile again(path);
    EXPECT_EQ(again.load(decodeInto(n), "2026-03-07"), LedgerFile::LoadResult::loaded);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(readBytes(path + ".original-2026-03-06"), "new history");
}

// A load finishes each reset noted beside the ledger that still names it: every copy the ledger kept
// goes, whatever its time, and a regular file loads as emptied; anything else by the ledger's name is moved
// aside, as ever, to go with the first write. A ledger the note no longer names (struck, or written since
// an older note by the file times that note goes by) keeps its file and every copy. The first write takes
// the ledger out of the note, which goes unless it still names the other ledger (from before the note).
TEST(LedgerFileTest, ALoadFinishesTheResetsThatStillNameTheLedger) {
    struct Case {
        const char* name;
        // The note's name and content; the ledger's bytes and whether they were written after the note.
        const char* note;
        QByteArray noted;
        QByteArray ledger;
        bool ledgerAfter;
        LedgerFile::LoadResult loaded;
        QStringList left;
    };
    const QByteArray broken = "{\"n\": ";
    const QByteArray one = "{\"n\": 1}";
    const QStringList everyCopy{"ledger.json", "ledger.json.pruned-2026-03-06",
                                "ledger.json.unreadable-2026-03-05", "ledger.json.~abc123", "other.json"};
    const char* own = "ledger.json.reset-unfinished";
    const char* other = "other.json.reset-unfinished";
    using enum LedgerFile::LoadResult;
    const std::vector<Case> cases{
        {"a note naming it", other, "halvrick reset 2\nother.json\nledger.json\n", one, true, emptied,
         {"ledger.json", "other.json", other}},
        {"a note that struck it", own, "halvrick reset 2\nother.json\n", one, false, loaded,
         everyCopy + QStringList{own}},
        {"an unreadable ledger", own, "halvrick reset 2\nledger.json\n", broken, true, emptied,
         {"ledger.json", own, "other.json"}},
        {"a directory by the ledger's name", own, "halvrick reset 2\nledger.json\n", "", false, unreadable,
         {own, "ledger.json.unreadable-2026-03-05", "other.json"}},
        {"an older, empty note", own, "", one, false, emptied, {"ledger.json", own, "other.json"}},
        {"an older note of two ledgers", other, "other.json\nledger.json\n", one, false, emptied,
         {"ledger.json", "other.json", other}},
        {"a ledger written after an older note", other, "ledger.json\nother.json\n", one, true, loaded,
         everyCopy + QStringList{other}},
        {"an unreadable ledger written after an older note", own, "", broken, true, unreadable,
         {"ledger.json.pruned-2026-03-06", "ledger.json.unreadable-2026-03-05",
          "ledger.json.unreadable-2026-03-05-2", "ledger.json.~abc123", "other.json"}},
        {"a note of another ledger", other, "other.json\n", one, false, loaded, everyCopy + QStringList{other}},
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/ledger.json";
        const QString note = tmp.path() + "/" + c.note;
        writeBytes(note, c.noted);
        if (c.name == std::string("a directory by the ledger's name")) {
            ASSERT_TRUE(QDir().mkpath(path + "/inside"));
        } else {
            writeBytes(path, c.ledger);
            setAge(path, c.ledgerAfter ? 10 : 100);
        }
        writeBytes(tmp.path() + "/other.json", "{\"n\": 5}");
        writeBytes(path + ".unreadable-2026-03-05", "old");
        writeBytes(path + ".~abc123", "old, cut short");
        // Stamped after the note: under a clock set back, a copy from before it may be.
        writeBytes(path + ".pruned-2026-03-06", "stamped later");
        for (const char* old : {"other.json", "ledger.json.unreadable-2026-03-05", "ledger.json.~abc123"}) {
            setAge(tmp.path() + "/" + old, 100);
        }
        setAge(note, 50);
        LedgerFile file(path);
        std::optional<std::int64_t> n;
        EXPECT_EQ(file.load(decodeInto(n), "2026-03-05"), c.loaded) << c.name;
        EXPECT_EQ(sorted(entriesOf(tmp.path())), sorted(c.left)) << c.name;
        EXPECT_EQ(n.has_value(), c.loaded == loaded) << c.name;
        if (c.loaded != loaded) {
            EXPECT_TRUE(file.write(json::Json{{"n", 2}})) << c.name;
            EXPECT_EQ(QFileInfo::exists(note), QString(c.noted).contains("other.json")) << c.name;
            EXPECT_EQ(readBytes(path), "{\"n\":2}") << c.name;
            EXPECT_TRUE(ResetNote::naming(path).empty()) << c.name;
        }
    }
}

// A write under a reset's note takes its steps in an order that a stop at any of them leaves safe, and
// goes no further than a step that fails: the copies go, then the file is written emptied, then the note
// is rewritten without it, and only then does the file take what was booked since. A file that cannot be
// emptied (a link into a folder that refuses it) stays named with its old bytes; a note that cannot be
// rewritten leaves the file emptied, never holding what was booked since while the note names it.
TEST(LedgerFileTest, AWriteUnderAResetEmptiesTheFileBeforeTheNoteLetsItGo) {
    for (const bool noteRefused : {false, true}) {
        const char* name = noteRefused ? "the note refused" : "the file refused";
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/data";
        const QString elsewhere = tmp.path() + "/elsewhere";
        const QString path = folder + "/ledger.json";
        writeBytes(elsewhere + "/ledger.json", "{\"n\": 1}");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Open to the other user the refusing child may run as.
        ASSERT_TRUE(QFile::setPermissions(elsewhere, QFile::Permissions(0x7777)));
        ASSERT_TRUE(QFile::link(elsewhere + "/ledger.json", path));
        writeBytes(path + ".pruned-2026-01-01", "old");
        const std::optional<LedgerFile::ResetNote> note = LedgerFile::noteReset({path});
        ASSERT_TRUE(note);
        const QByteArray noted = readBytes(note->path());
        LedgerFile file(path, json::Json{{"n", 0}});
        std::optional<std::int64_t> n;
        ASSERT_EQ(file.load(decodeInto(n), "2026-03-05"), LedgerFile::LoadResult::emptied);
        ASSERT_EQ(entriesOf(folder), (QStringList{"ledger.json", "ledger.json.reset-unfinished"})) << name;

        const int status = inChildWithFolderReadOnly(noteRefused ? folder : elsewhere, [&] {
            if (file.write(json::Json{{"n", 2}})) {
                return 12;
            }
            if (readBytes(note->path()) != noted) {
                return 13;
            }
            return readBytes(path) == (noteRefused ? "{\"n\":0}" : "{\"n\": 1}") ? 0 : 14;
        });
        EXPECT_EQ(status, 0) << name;

        EXPECT_TRUE(file.write(json::Json{{"n", 3}})) << name;
        EXPECT_EQ(readBytes(path), "{\"n\":3}") << name;
        EXPECT_EQ(entriesOf(folder), QStringList{"ledger.json"}) << name;
        EXPECT_TRUE(QFileInfo(path).isSymLink()) << name;
    }
}

} // namespace
} // namespace halvrick
