#include "AppModelFakes.h"
#include "StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <iterator>

namespace halvrick {
namespace {

using fakes::app;
using fakes::ModelTest;
using fakes::processSample;
using testing::DoubleEq;
using testing::ElementsAre;
using testing::IsEmpty;

class AppModelIngestTest : public ModelTest {
protected:
    AppModelIngestTest() { make(); }

    // A listing in which process i used shares[i] of the whole machine since the previous one.
    // Shares times 8 are exact, so the threshold of 0.003 is met exactly.
    void list(const std::vector<double>& shares) {
        for (std::size_t i = 0; i < shares.size(); ++i) {
            cpu[static_cast<std::int32_t>(i + 1)] += shares[i] * 2 * world.coreCount;
        }
        std::vector<PSRow> rows;
        for (const auto& [pid, seconds] : cpu) {
            rows.push_back({pid, seconds, "/usr/lib/part" + std::to_string(pid)});
        }
        world.advance(2);
        model->blame().ingestListing(rows, world.now);
    }

    std::vector<double> shownShares() const {
        std::vector<double> shares;
        for (const SystemPart& part : model->blame().systemParts()) {
            shares.push_back(part.share);
        }
        return shares;
    }

    std::map<std::int32_t, double> cpu;
};

TEST_F(AppModelIngestTest, ListsApplicationMemoryLargestFirstWithoutTheSystem) {
    ProcessSampler::Sample sample = processSample(world.now, 2, {});
    sample.footprints = {
        {app("Zed"), 300}, {app("Editor"), 300}, {app("Browser"), 900}, {AppKey::system(), 5000}};
    model->ingestProcesses(sample);
    std::vector<std::string> names;
    for (const AppMemory& entry : model->blame().memoryApps()) {
        names.push_back(entry.name);
    }
    EXPECT_THAT(names, ElementsAre("Browser", "Editor", "Zed"));
    EXPECT_EQ(model->blame().memoryApps()[0].id, app("Browser").id);
    EXPECT_EQ(model->blame().memoryApps()[0].bytes, 900U);
}

TEST_F(AppModelIngestTest, OwnShareIsThisProcessAgainstEveryCore) {
    ProcessSampler::Sample sample = processSample(world.now, 2, {});
    sample.ownCPUSeconds = 0.16;
    model->ingestProcesses(sample);
    EXPECT_DOUBLE_EQ(model->ownShare(), 0.02);

    // The listing's own cost is already inside that figure and is not added a second time.
    list({});
    list({0.5});
    sample.ownCPUSeconds = 0.08;
    model->ingestProcesses(sample);
    EXPECT_DOUBLE_EQ(model->ownShare(), 0.01);
}

TEST_F(AppModelIngestTest, PublishesAtMostThreeSystemPartsOfAtLeastThreeThousandths) {
    list({0, 0, 0, 0, 0});
    EXPECT_THAT(model->blame().systemParts(), IsEmpty());

    list({0.5, 0.2, 0.1, 0.003, 0.0029});
    EXPECT_THAT(shownShares(), ElementsAre(DoubleEq(0.5), DoubleEq(0.2), DoubleEq(0.1)));
    EXPECT_EQ(model->blame().systemParts()[0].name, "part1");

    // Parts are measured over the blame window, as the system row is: once it has passed, only what
    // still works is listed.
    for (int i = 0; i < 5; ++i) {
        list({0, 0, 0, 0.003, 0.0029});
    }
    EXPECT_THAT(shownShares(), ElementsAre(DoubleEq(0.003)));
    EXPECT_EQ(model->blame().systemParts()[0].name, "part4");

    for (int i = 0; i < 5; ++i) {
        list({0.001, 0, 0, 0, 0.0029});
    }
    EXPECT_THAT(model->blame().systemParts(), IsEmpty());
}

// The system row comes from the process samples, its parts from the listings: two measurements that
// never quite agree. A part reads at most what the row above it reads, in the order it was measured.
TEST_F(AppModelIngestTest, ASystemPartNeverReadsAboveTheSystemRowItSitsUnder) {
    const auto systemShare = [this] {
        for (const AppShare& entry : model->blame().topApps()) {
            if (entry.app.kind == AppKey::Kind::system) {
                return entry.share;
            }
        }
        return -1.0;
    };
    const auto names = [this] {
        std::vector<std::string> shown;
        for (const SystemPart& part : model->blame().systemParts()) {
            shown.push_back(part.name);
        }
        return shown;
    };
    model->ingestProcesses(processSample(world.now, 2, {{AppKey::system(), 0.036}}));
    ASSERT_DOUBLE_EQ(systemShare(), 0.009);
    list({0, 0});
    list({0.010, 0.004});
    EXPECT_THAT(shownShares(), ElementsAre(DoubleEq(0.009), DoubleEq(0.004)));
    EXPECT_THAT(names(), ElementsAre("part1", "part2"));

    // The row rises above the measured part: the part reads its own figure again.
    model->ingestProcesses(processSample(world.now, 2, {{AppKey::system(), 0.08}}));
    ASSERT_GT(systemShare(), 0.010);
    EXPECT_THAT(shownShares(), ElementsAre(DoubleEq(0.010), DoubleEq(0.004)));

    // The row falls with the next process sample, before any new listing.
    world.advance(12);
    model->ingestProcesses(processSample(world.now, 2, {{AppKey::system(), 0.012}}));
    const double row = systemShare();
    ASSERT_LT(row, 0.004);
    EXPECT_THAT(shownShares(), ElementsAre(DoubleEq(row), DoubleEq(row)));
    EXPECT_THAT(names(), ElementsAre("part1", "part2"));
}

TEST_F(AppModelIngestTest, AListingThatYieldsNothingKeepsThePreviousParts) {
    list({0.4});
    list({0.4});
    ASSERT_THAT(shownShares(), ElementsAre(0.4));
    // No time passed since the previous listing.
    std::vector<PSRow> rows{{1, cpu[1] + 1, "/usr/lib/part1"}};
    model->blame().ingestListing(rows, world.now);
    EXPECT_THAT(shownShares(), ElementsAre(0.4));
}

TEST_F(AppModelIngestTest, ProcessesAlreadyCreditedToApplicationsAreLeftOutOfTheSystemParts) {
    ProcessSampler::Sample sample = processSample(world.now, 2, {});
    sample.attributedPIDs = {42};
    model->ingestProcesses(sample);
    cpu[42] = 0;
    list({0});
    cpu[42] = 4;
    list({0.25});
    ASSERT_EQ(model->blame().systemParts().size(), 1U);
    EXPECT_EQ(model->blame().systemParts()[0].name, "part1");
}

MachineVitals vitalsAt(Date date, std::uint64_t storageFree, std::uint64_t swapUsed = 0,
                       MemoryPressure pressure = MemoryPressure::warning) {
    return MachineVitals{.date = date,
                         .memoryTotal = 8ULL << 30,
                         .memoryUsed = 4ULL << 30,
                         .memoryCached = 1ULL << 30,
                         .swapUsed = swapUsed,
                         .pressure = pressure,
                         .storageTotal = 500'000'000'000,
                         .storageFree = storageFree};
}

class AppModelVitalsTest : public ModelTest {
protected:
    AppModelVitalsTest() {
        world.environment["HALVRICK_LOG"] = "1";
        make();
    }

    double warningSeconds() const {
        const auto day = model->vitals().store().ledger().day(world.now, world.calendar);
        return day ? day->warningSeconds : -1;
    }

    // A model on `folder` whose ledgers both hold today: an application's active time and 5 s of pressure.
    void bookADayIn(const QString& folder) {
        world.dataFolder = folder;
        make();
        model->ingestProcesses(processSample(world.now, 2, {{app("Editor"), 1}}));
        model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
        world.advance(5);
        model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    }
};

TEST_F(AppModelVitalsTest, TheMachineSamplerFeedsTheModelFromTheStart) {
    model->start();
    ASSERT_TRUE(model->vitals().machine());
    EXPECT_EQ(model->vitals().machine()->memoryTotal, 8ULL << 30);
    EXPECT_EQ(world.machineTimer->interval, 5);
}

TEST_F(AppModelVitalsTest, TheFirstSampleRecordsNoPressureTimeAndTheNextRecordsTheGap) {
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    EXPECT_EQ(warningSeconds(), 0);
    world.advance(5);
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    EXPECT_EQ(warningSeconds(), 5);
    EXPECT_EQ(model->vitals().machine()->date, world.now);
}

TEST_F(AppModelVitalsTest, EveryEventOfASampleIsRecordedAndLoggedBeforeTheSummary) {
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    world.logLines.clear();
    world.advance(5);
    model->ingestVitals(vitalsAt(world.now, 205'000'000'000, 600'000'000, MemoryPressure::normal));

    const std::vector<VitalsEvent>& events = model->vitals().store().ledger().events;
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].kind, VitalsEventKind::storageFreed(5'000'000'000));
    EXPECT_EQ(events[1].kind, VitalsEventKind::swapStarted(600'000'000));
    EXPECT_EQ(events[1].date, world.now);
    // Stamped like the tick's lines, so a log reads as one timeline.
    EXPECT_THAT(world.logLines,
                ElementsAre("[09:00:05.0] VITALS: storageFreed", "[09:00:05.0] VITALS: swapStarted",
                            "[09:00:05.0] VITALS: 4.0 GB of 8.0 GB, normal, 205 GB free"));
}

// Figures out of range in either ledger file are said once, when the file is loaded, not on every use.
TEST_F(AppModelVitalsTest, LedgerFiguresOutOfRangeAreLoggedOnceAtLoad) {
    QTemporaryDir folder;
    for (const char* name : {"ledger/out-of-range.json", "vitals/out-of-range.json"}) {
        QFile source(QStringLiteral(HALVRICK_TEST_DATA "/") + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        QFile target(folder.path() +
                     (QString::fromLatin1(name).startsWith("ledger") ? "/stats.json" : "/vitals.json"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(source.readAll());
    }
    world.dataFolder = folder.path();
    world.logLines.clear();
    make();
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    world.advance(5);
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));

    std::vector<std::string> ledgerLines;
    std::copy_if(world.logLines.begin(), world.logLines.end(), std::back_inserter(ledgerLines),
                 [](const std::string& line) { return line.find("LEDGER: ") != std::string::npos; });
    EXPECT_THAT(
        ledgerLines,
        ElementsAre(testing::StartsWith("[09:00:00.0] LEDGER: stats.json holds 11 figures out of range; each "
                                        "counts as the nearest one in range; the file as read is kept as " +
                                        folder.path().toStdString() + "/stats.json.original-"),
                    testing::StartsWith("[09:00:00.0] LEDGER: vitals.json holds 5 figures out of range; each "
                                        "counts as the nearest one in range; the file as read is kept as " +
                                        folder.path().toStdString() + "/vitals.json.original-")));

    // Once saved, the files hold the figures as they were used, and the next launch has nothing to say.
    model->stats().save();
    model->vitals().store().save();
    world.logLines.clear();
    make();
    EXPECT_THAT(world.logLines, IsEmpty());
}

TEST_F(AppModelVitalsTest, EventsSaveTheLedgerAtMostOncePerMinute) {
    QTemporaryDir folder;
    world.dataFolder = folder.path();
    make();
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));
    const auto firstSave = model->vitals().store().lastSave();
    ASSERT_TRUE(firstSave);

    world.advance(5);
    model->ingestVitals(vitalsAt(world.now, 205'000'000'000, 600'000'000));
    EXPECT_EQ(model->vitals().store().lastSave(), firstSave);
    EXPECT_TRUE(model->vitals().store().isDirty());

    world.advance(60);
    model->ingestVitals(vitalsAt(world.now, 195'000'000'000, 600'000'000));
    EXPECT_NE(model->vitals().store().lastSave(), firstSave);
    EXPECT_FALSE(model->vitals().store().isDirty());
}

TEST_F(AppModelVitalsTest, ResetEmptiesBothLedgersAndWritesThemAtOnce) {
    QTemporaryDir folder;
    bookADayIn(folder.path());
    ASSERT_FALSE(model->stats().ledger().days.empty());
    ASSERT_TRUE(model->vitals().store().isDirty());

    EXPECT_EQ(model->resetStats(), StatsReset::done);
    EXPECT_TRUE(model->stats().ledger().days.empty());
    EXPECT_TRUE(model->vitals().store().ledger().days.empty());
    EXPECT_FALSE(model->stats().isDirty());
    EXPECT_FALSE(model->vitals().store().isDirty());
    for (const char* name : {"/stats.json", "/vitals.json"}) {
        QFile file(folder.path() + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(json::parse(file.readAll().toStdString())["days"], json::Json::object()) << name;
    }
}

// A reset the data folder refuses says so, and why in the log, and changes nothing: the ledgers keep their
// days in memory and on disk, the copies stay, and the next start shows the same days. Refused whole (its
// path runs through a file) or only the reset's note (a folder holds its name).
TEST_F(AppModelVitalsTest, AResetTheDataFolderRefusesChangesNothing) {
    struct Case {
        const char* name;
        const char* why;
        std::function<void(const QString& folder)> refuse;
        std::function<void(const QString& folder)> allow;
    };
    const std::vector<Case> cases{
        {"the folder is a file", "Not a directory",
         [](const QString& folder) {
             ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
             testing_support::writeBytes(folder, "in the way");
         },
         [](const QString& folder) {
             ASSERT_TRUE(QFile::remove(folder));
             ASSERT_TRUE(QDir().rename(folder + ".away", folder));
         }},
        {"a folder holds the note's name", "Is a directory",
         [](const QString& folder) { ASSERT_TRUE(QDir().mkpath(folder + "/stats.json.reset-unfinished/x")); },
         [](const QString&) {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + "/Halvrick";
        bookADayIn(folder);
        model->stats().save();
        model->vitals().store().save();
        testing_support::writeBytes(folder + "/stats.json.pruned-2026-01-10", "kept");
        const auto statsDays = model->stats().ledger().days.size();
        const auto vitalsDays = model->vitals().store().ledger().days.size();
        ASSERT_GT(statsDays, 0U) << c.name;
        ASSERT_GT(vitalsDays, 0U) << c.name;

        c.refuse(folder);
        testing_support::CapturedWarnings log;
        EXPECT_EQ(model->resetStats(), StatsReset::refused) << c.name;
        EXPECT_EQ(model->stats().ledger().days.size(), statsDays) << c.name;
        EXPECT_EQ(model->vitals().store().ledger().days.size(), vitalsDays) << c.name;
        ASSERT_EQ(log.lines.size(), 1U) << c.name;
        EXPECT_TRUE(log.lines[0].contains(c.why)) << c.name << ": " << log.lines[0].toStdString();
        c.allow(folder);

        EXPECT_EQ(testing_support::readBytes(folder + "/stats.json.pruned-2026-01-10"), "kept") << c.name;
        make();
        EXPECT_EQ(model->stats().ledger().days.size(), statsDays) << c.name;
        EXPECT_EQ(model->vitals().store().ledger().days.size(), vitalsDays) << c.name;
    }
}

// A reset the data folder refuses after its note (both ledgers are linked into a folder that takes no
// writes, so neither can be written emptied) says so: the ledgers are empty in memory, their copies beside
// them are gone, and the old days stay on disk under the note. The next start shows the ledgers empty, and
// once the folder takes writes its saves finish the reset.
TEST_F(AppModelVitalsTest, AResetRefusedAfterItsNoteSaysSoAndTheNextStartFinishesIt) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/data";
    const QString elsewhere = tmp.path() + "/elsewhere";
    bookADayIn(folder);
    model->stats().save();
    model->vitals().store().save();
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QStringList ledgers{"stats.json", "vitals.json"};
    for (const QString& ledger : ledgers) {
        ASSERT_TRUE(QDir().rename(folder + "/" + ledger, elsewhere + "/" + ledger));
        ASSERT_TRUE(QFile::link(elsewhere + "/" + ledger, folder + "/" + ledger));
    }
    testing_support::writeBytes(folder + "/stats.json.pruned-2026-01-10", "kept");
    testing_support::writeBytes(folder + "/vitals.json.unreadable-2026-02-01", "kept");
    const auto days = [&](const QString& ledger) {
        return json::parse(testing_support::readBytes(elsewhere + "/" + ledger).toStdString())["days"].size();
    };
    ASSERT_GT(days("stats.json"), 0U);
    ASSERT_GT(days("vitals.json"), 0U);
    const auto entries = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    };
    // Open to the other user the refusing child may run as.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::Permissions(0x7777)));

    const int status = testing_support::inChildWithFolderReadOnly(elsewhere, [&] {
        const StatsReset outcome = model->resetStats();
        if (outcome != StatsReset::unfinished) {
            return 20 + static_cast<int>(outcome);
        }
        if (!model->stats().ledger().days.empty() || !model->vitals().store().ledger().days.empty()) {
            return 23;
        }
        if (entries() != QStringList{"stats.json", "stats.json.reset-unfinished", "vitals.json"}) {
            return 24;
        }
        return days("stats.json") > 0 && days("vitals.json") > 0 ? 0 : 25;
    });
    ASSERT_EQ(status, 0);

    make();
    EXPECT_TRUE(model->stats().ledger().days.empty());
    EXPECT_TRUE(model->vitals().store().ledger().days.empty());
    model->stats().save();
    model->vitals().store().save();
    EXPECT_FALSE(model->stats().isDirty());
    EXPECT_FALSE(model->vitals().store().isDirty());
    EXPECT_EQ(entries(), ledgers);
    EXPECT_EQ(days("stats.json"), 0U);
    EXPECT_EQ(days("vitals.json"), 0U);
}

// Reset leaves nothing of the history in the data folder: the kept originals of mended files, the copies
// kept before prunes and the files moved aside as unreadable go, for both ledgers, with the ledgers' days.
TEST_F(AppModelVitalsTest, ResetLeavesNoCopyOfTheHistoryInTheDataFolder) {
    QTemporaryDir folder;
    for (const auto& [fixture, name] : {std::pair("ledger/out-of-range.json", "stats.json"),
                                        std::pair("vitals/out-of-range.json", "vitals.json")}) {
        QFile source(QStringLiteral(HALVRICK_TEST_DATA "/") + fixture);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << fixture;
        const QByteArray history = source.readAll();
        for (const QString& suffix :
             {QString(), QStringLiteral(".pruned-2026-01-10"), QStringLiteral(".pruned-2026-01-10-2"),
              QStringLiteral(".unreadable-2026-02-01")}) {
            QFile target(folder.path() + "/" + name + suffix);
            ASSERT_TRUE(target.open(QIODevice::WriteOnly));
            ASSERT_EQ(target.write(history), history.size());
        }
    }
    world.dataFolder = folder.path();
    make();
    ASSERT_TRUE(model->stats().originalPath());
    ASSERT_TRUE(model->vitals().store().originalPath());
    model->ingestVitals(vitalsAt(world.now, 200'000'000'000));

    EXPECT_EQ(model->resetStats(), StatsReset::done);
    EXPECT_FALSE(model->stats().isDirty());
    EXPECT_FALSE(model->vitals().store().isDirty());
    EXPECT_FALSE(model->stats().originalPath());
    EXPECT_FALSE(model->vitals().store().originalPath());
    EXPECT_EQ(
        QDir(folder.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{"stats.json", "vitals.json"}));
    for (const char* name : {"/stats.json", "/vitals.json"}) {
        QFile file(folder.path() + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(json::parse(file.readAll().toStdString())["days"], json::Json::object()) << name;
    }
}

} // namespace
} // namespace halvrick
