#include "model/ResetNote.h"

#include "StoreTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace halvrick {
namespace {

using namespace testing_support;

QStringList namingEach(const QString& folder, const QStringList& ledgers) {
    QStringList named;
    for (const QString& ledger : ledgers) {
        for (const ResetNote& note : ResetNote::naming(folder + "/" + ledger)) {
            named.append(ledger + " in " + QFileInfo(note.path()).fileName());
        }
    }
    return named;
}

// A note names both ledgers until each is struck, whatever the files' times say: a ledger struck is no
// longer named, the note goes with the last, and striking a note that is gone changes nothing.
TEST(ResetNoteTest, NamesEachLedgerUntilItIsStruckWhateverTheClock) {
    QTemporaryDir tmp;
    const QString stats = tmp.path() + "/stats.json";
    const QString vitals = tmp.path() + "/vitals.json";
    writeBytes(stats, "{}");
    writeBytes(vitals, "{}");
    const std::optional<ResetNote> note = ResetNote::write({stats, vitals});
    ASSERT_TRUE(note);
    EXPECT_EQ(note->path(), stats + ".reset-unfinished");
    // Written since by a clock ahead, and by one set back: neither counts.
    setAge(stats, -3600);
    setAge(vitals, 3600);
    EXPECT_EQ(namingEach(tmp.path(), {"stats.json", "vitals.json", "other.json"}),
              (QStringList{"stats.json in stats.json.reset-unfinished",
                           "vitals.json in stats.json.reset-unfinished"}));

    EXPECT_EQ(note->strike("stats.json"), std::nullopt);
    EXPECT_EQ(namingEach(tmp.path(), {"stats.json", "vitals.json"}),
              QStringList{"vitals.json in stats.json.reset-unfinished"});
    EXPECT_EQ(note->strike("stats.json"), std::nullopt) << "struck twice";
    EXPECT_EQ(note->strike("vitals.json"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(note->path()));
    EXPECT_EQ(note->strike("vitals.json"), std::nullopt) << "a note that is gone names nothing";
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), (QStringList{"stats.json", "vitals.json"}));
}

// Notes of older versions hold no heading: a ledger they name counts as written since when its file was
// last changed after the note. They are judged once, by the first load that finds them, and rewritten in
// the present form (or removed when they name nothing any more), so that a file written later under a clock
// set back is not taken for one from before.
TEST(ResetNoteTest, AnOlderNoteIsJudgedByFileTimesOnce) {
    struct Case {
        const char* name;
        const char* note;
        QByteArray noted;
        // Seconds before now the note and each ledger were last written, nothing for a missing ledger.
        int noteAge;
        std::optional<int> statsAge;
        std::optional<int> vitalsAge;
        QStringList named;
    };
    const char* stats = "stats.json.reset-unfinished";
    const char* vitals = "vitals.json.reset-unfinished";
    const QByteArray both = "stats.json\nvitals.json\n";
    const std::vector<Case> cases{
        {"an empty note names its own ledger", stats, "", 50, 100, 100, {"stats.json"}},
        {"an empty note of the other ledger", vitals, "", 50, 100, 100, {"vitals.json"}},
        {"a note of two ledgers, both from before", stats, both, 50, 100, 100, {"stats.json", "vitals.json"}},
        {"one written since", stats, both, 50, 10, 100, {"vitals.json"}},
        {"both written since", stats, both, 50, 10, 10, {}},
        {"a missing ledger", stats, both, 50, 100, std::nullopt, {"stats.json"}},
        // The clock set back since: what was written after the note looks older.
        {"a note ahead of the clock", stats, both, -3600, -3500, 10, {"stats.json", "vitals.json"}},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString note = tmp.path() + "/" + c.note;
        for (const auto& [ledger, age] :
             {std::pair{"/stats.json", c.statsAge}, std::pair{"/vitals.json", c.vitalsAge}}) {
            if (age) {
                writeBytes(tmp.path() + ledger, "{}");
                setAge(tmp.path() + ledger, *age);
            }
        }
        writeBytes(note, c.noted);
        setAge(note, c.noteAge);
        const auto named = [&] {
            QStringList names;
            for (const QString ledger : {"stats.json", "vitals.json"}) {
                if (!ResetNote::naming(tmp.path() + "/" + ledger).empty()) {
                    names.append(ledger);
                }
            }
            return names;
        };
        EXPECT_EQ(named(), c.named) << c.name;
        EXPECT_EQ(QFileInfo::exists(note), !c.named.isEmpty()) << c.name;
        if (!c.named.isEmpty()) {
            const QString rewritten = "halvrick reset 2\n" + c.named.join(u'\n') + "\n";
            EXPECT_EQ(readBytes(note), rewritten.toUtf8()) << c.name;
        }
        // Judged: file times no longer count.
        for (const QString ledger : {"stats.json", "vitals.json"}) {
            if (QFileInfo::exists(tmp.path() + "/" + ledger)) {
                setAge(tmp.path() + "/" + ledger, c.named.contains(ledger) ? -7200 : 7200);
            }
        }
        EXPECT_EQ(named(), c.named) << c.name << ", judged again";
    }
}

// A note that cannot be rewritten keeps naming the ledger, and says why; an older note the folder refuses
// to rewrite is judged by its file times at each load until it can be. What is not a readable note names
// nothing, and cannot be struck.
TEST(ResetNoteTest, ANoteThatCannotBeRewrittenStillNamesTheLedger) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString stats = folder + "/stats.json";
    const QString vitals = folder + "/vitals.json";
    writeBytes(stats, "{}");
    const std::optional<ResetNote> note = ResetNote::write({stats, vitals});
    ASSERT_TRUE(note);
    const QByteArray noted = readBytes(note->path());
    const int status = inChildWithFolderReadOnly(folder, [&] {
        const auto reason = note->strike("stats.json");
        if (!reason || !reason->contains("Permission denied")) {
            return 12;
        }
        if (readBytes(note->path()) != noted || ResetNote::naming(stats).size() != 1) {
            return 13;
        }
        return 0;
    });
    ASSERT_EQ(status, 0);

    writeBytes(note->path(), "stats.json\nvitals.json\n");
    setAge(note->path(), 50);
    setAge(stats, 10);
    writeBytes(vitals, "{}");
    setAge(vitals, 100);
    const int older = inChildWithFolderReadOnly(folder, [&] {
        for (int load = 0; load < 2; ++load) {
            if (!ResetNote::naming(stats).empty() || ResetNote::naming(vitals).size() != 1) {
                return 20 + load;
            }
        }
        return readBytes(note->path()) == "stats.json\nvitals.json\n" ? 0 : 22;
    });
    ASSERT_EQ(older, 0);

    ASSERT_TRUE(QFile::remove(note->path()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(note->path()).constData(), 0600), 0);
    EXPECT_TRUE(ResetNote::naming(stats).empty());
    EXPECT_TRUE(note->strike("stats.json"));
}

// Every file and link under `folder`, with what each holds or points to; links are not followed.
QStringList contentsUnder(const QString& folder) {
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString name = entry.filePath().mid(folder.size());
        if (entry.isSymLink()) {
            found.append(name + " -> " + entry.symLinkTarget());
        } else if (entry.isFile()) {
            found.append(name + ": " + QString::fromUtf8(readBytes(entry.filePath())));
        } else {
            found.append(name + "/");
        }
    }
    found.sort();
    return found;
}

// The note is the app's own file. Whatever else holds its name (a link to a file of the person's, empty or
// not, to a folder or to nothing, a FIFO, an empty folder) names no ledger and is replaced by the note, and
// what a link points to is left as it was; a folder that holds anything refuses the note and keeps it all.
TEST(ResetNoteTest, WhatElseHoldsTheNotesNameNamesNothingAndIsNeverWrittenThrough) {
    struct Case {
        const char* name;
        // Puts something by the note's name; the person's own files go to `mine`.
        std::function<void(const QString& note, const QString& mine)> place;
        bool written;
    };
    const auto linkTo = [](const QString& target, const QString& note) {
        ASSERT_TRUE(QFile::link(target, note));
    };
    const std::vector<Case> cases{
        {"a link to an empty file of the person's",
         [&](const QString& note, const QString& mine) {
             writeBytes(mine + "/empty.txt", "");
             linkTo(mine + "/empty.txt", note);
         },
         true},
        {"a link to a file of the person's that lists the ledgers",
         [&](const QString& note, const QString& mine) {
             writeBytes(mine + "/list.txt", "stats.json\nvitals.json\n");
             setAge(mine + "/list.txt", 50);
             linkTo(mine + "/list.txt", note);
         },
         true},
        {"a link to a file that reads as a note",
         [&](const QString& note, const QString& mine) {
             writeBytes(mine + "/note.txt", "halvrick reset 2\nvitals.json\n");
             linkTo(mine + "/note.txt", note);
         },
         true},
        {"a link to a folder of the person's",
         [&](const QString& note, const QString& mine) {
             writeBytes(mine + "/folder/kept.txt", "mine");
             linkTo(mine + "/folder", note);
         },
         true},
        {"a link to nothing", [&](const QString& note, const QString& mine) { linkTo(mine + "/gone", note); },
         true},
        {"a FIFO",
         [](const QString& note, const QString&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
         },
         true},
        {"an empty folder", [](const QString& note, const QString&) { ASSERT_TRUE(QDir().mkpath(note)); },
         true},
        {"a folder that holds a file",
         [](const QString& note, const QString&) { writeBytes(note + "/kept.txt", "mine"); }, false},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/data";
        const QString mine = tmp.path() + "/mine";
        const QString stats = folder + "/stats.json";
        const QString vitals = folder + "/vitals.json";
        const QString note = stats + ".reset-unfinished";
        ASSERT_TRUE(QDir().mkpath(mine));
        writeBytes(stats, "{}");
        writeBytes(vitals, "{}");
        setAge(stats, 100);
        setAge(vitals, 100);
        c.place(note, mine);
        const QStringList before = contentsUnder(mine);

        EXPECT_EQ(namingEach(folder, {"stats.json", "vitals.json"}), QStringList()) << c.name;
        const std::optional<ResetNote> written = ResetNote::write({stats, vitals});
        EXPECT_EQ(written.has_value(), c.written) << c.name;
        EXPECT_EQ(contentsUnder(mine), before) << c.name;
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(note).constData(), &info), 0) << c.name;
        if (c.written) {
            EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
            EXPECT_EQ(readBytes(note), "halvrick reset 2\nstats.json\nvitals.json\n") << c.name;
            EXPECT_EQ(namingEach(folder, {"stats.json", "vitals.json"}),
                      (QStringList{"stats.json in stats.json.reset-unfinished",
                                   "vitals.json in stats.json.reset-unfinished"}))
                << c.name;
        } else {
            EXPECT_EQ(contentsUnder(note), QStringList{"/kept.txt: mine"}) << c.name;
        }
    }
}

// The two ledgers' writes may strike one note from two threads: no strike is lost, so no ledger struck is
// ever named again.
TEST(ResetNoteTest, StrikesFromTwoThreadsAreNeverLost) {
    QTemporaryDir tmp;
    const QString stats = tmp.path() + "/stats.json";
    const QString vitals = tmp.path() + "/vitals.json";
    for (int round = 0; round < 50; ++round) {
        const std::optional<ResetNote> note = ResetNote::write({stats, vitals});
        ASSERT_TRUE(note);
        std::optional<QString> statsStruck;
        std::optional<QString> vitalsStruck;
        std::thread other([&] { vitalsStruck = note->strike("vitals.json"); });
        statsStruck = note->strike("stats.json");
        other.join();
        ASSERT_EQ(statsStruck, std::nullopt);
        ASSERT_EQ(vitalsStruck, std::nullopt);
        ASSERT_FALSE(QFileInfo::exists(note->path())) << "round " << round;
    }
}

} // namespace
} // namespace halvrick
