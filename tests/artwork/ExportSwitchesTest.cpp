/*
 * Runs the real program as a child process to test its export switches, --export-artwork and
 * --export-web-assets. runProgram strips every display variable, points XDG_RUNTIME_DIR at a
 * private folder and can swap in a separate home, then gathers the exit code and the standard
 * output lines. Each test gets its own temporary work, runtime and home folders from the fixture.
 * makeSourceTree turns the work folder into a source-tree root, so the tests can check when an
 * export also refreshes data/icons. everything and expectFiles then check what the export left
 * behind: folder entries by name, and image files by pixel size.
 */
#include "ArtworkCatalogue.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace halvrick {
namespace {

struct ProgramRun {
    // Stays -1 when the child crashed or was killed instead of exiting normally.
    int exitCode = -1;
    QStringList lines;
};

// The real program in `workingDirectory`, with no display at all, a private runtime folder and, when
// given, a home of its own (its desktop is "Desktop" there) and variables of its own.
ProgramRun runProgram(const QStringList& arguments, const QString& workingDirectory, const QString& runtime,
                      const QString& home = {}, const QProcessEnvironment& extra = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display variables are removed before `extra` is inserted, so a test can set them back on
    // purpose. XDG_RUNTIME_DIR is inserted last, so it always wins over `extra`.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(extra);
    // The private runtime folder is where an instance's lock file lives, as the running-instance
    // test shows with halvrick.lock.
    environment.insert("XDG_RUNTIME_DIR", runtime);
    if (!home.isEmpty()) {
        environment.insert("HOME", home);
        environment.insert("XDG_CONFIG_HOME", QDir(home).filePath(".config"));
    }
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(HALVRICK_PROGRAM, arguments);
    // EXPECT rather than ASSERT, so a run that times out still returns its partial output and the
    // -1 exit code.
    EXPECT_TRUE(process.waitForFinished(120'000));
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Only standard output is kept, and empty lines are dropped, so a single trailing newline does
    // not count as a line.
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

// Lists one level only, by name, including hidden entries. A subfolder counts as one entry, and a
// leftover dotted temporary file would show up.
QStringList everything(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)) {
        found << entry.fileName();
    }
    return found;
}

void expectFiles(const QString& folder, const std::vector<CatalogueFile>& files) {
    for (const CatalogueFile& file : files) {
        // A missing or unreadable file gives an invalid QSize, so it fails against the expected
        // pixels.
        EXPECT_EQ(QImageReader(QDir(folder).filePath(file.path)).size(), file.pixels)
            << file.path.toStdString();
    }
}

class ExportSwitchesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Owner-only access, as the XDG base directory rules require of XDG_RUNTIME_DIR.
        ASSERT_TRUE(
            QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // Makes the working directory the root of a source tree with its icon set.
    void makeSourceTree() {
        // An empty CMakeLists.txt together with data/icons is all the program needs to see a
        // source-tree root.
        QFile manifest(work.filePath("CMakeLists.txt"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.close();
        ASSERT_TRUE(QDir(work.path()).mkpath("data/icons"));
    }
    QTemporaryDir work;
    QTemporaryDir runtime;
    QTemporaryDir home;
};

TEST_F(ExportSwitchesTest, ArtworkSwitchWritesTheFullSetIntoARelativeFolder) {
    makeSourceTree();
    // What an earlier export, killed while it wrote, left behind.
    ASSERT_TRUE(QDir(work.path()).mkpath("out/appicon"));
    // Leftovers carry a trailing `.~` suffix and a modification time an hour old. The later exact
    // count of 125 files requires the export to remove them.
    for (const char* name : {"out/grid.png.~4f0a9z", "out/appicon/icon_16x16.png.~00x1y2"}) {
        QFile left(work.filePath(name));
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.close();
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        // Reopened because setFileTime works only on an open file.
        ASSERT_TRUE(left.open(QIODevice::ReadWrite));
        ASSERT_TRUE(left.setFileTime(anHourAgo, QFileDevice::FileModificationTime));
    }
    const ProgramRun combined =
        runProgram({"--export-web-assets", "web", "--export-artwork", "out"}, work.path(), runtime.path());
    EXPECT_EQ(combined.exitCode, 2) << "one export a run";
    EXPECT_FALSE(QFileInfo::exists(work.filePath("web")));
    // The two entries are grid.png.~4f0a9z and the appicon folder, since everything() does not
    // look inside subfolders.
    EXPECT_EQ(everything(work.filePath("out")).size(), 2) << "only what the killed export left";
    const ProgramRun run = runProgram({"--export-artwork", "out"}, work.path(), runtime.path());
    EXPECT_EQ(run.exitCode, 0);
    // The relative "out" is reported as an absolute path under the working folder.
    EXPECT_EQ(run.lines, QStringList{"Wrote 125 files to " + work.filePath("out")});
    const auto catalogue = expectedFullSet();
    expectFiles(work.filePath("out"), catalogue);
    int written = 0;
    // This count walks subfolders and counts only files, so a stray temporary file anywhere would
    // push it past 125.
    QDirIterator files(work.filePath("out"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++written;
    }
    EXPECT_EQ(written, 125) << "no stray or temporary files";
    // Pointed into the source tree, the export also refreshes its icon set: the ten icons under their
    // plain names, uncounted.
    std::vector<CatalogueFile> icons;
    for (const CatalogueFile& file : catalogue) {
        if (file.path.startsWith("appicon/")) {
            // mid(8) drops the 8 characters of "appicon/", leaving the plain name used in
            // data/icons.
            icons.push_back({file.path.mid(8), file.pixels});
        }
    }
    ASSERT_EQ(icons.size(), 10u);
    expectFiles(work.filePath("data/icons"), icons);
    EXPECT_EQ(everything(work.filePath("data/icons")).size(), 10);
    EXPECT_FALSE(QFileInfo::exists(work.filePath("web"))) << "the web export did not run";
}

// Run from a source tree's root, an export writes into the tree only where it is told to.
TEST_F(ExportSwitchesTest, ArtworkSwitchAloneOrPointedElsewhereLeavesTheSourceTreeAlone) {
    makeSourceTree();
    const QString desktop = QDir(home.path()).filePath("Desktop/Halvrick Artwork");
    ProgramRun run = runProgram({"--export-artwork"}, work.path(), runtime.path(), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{"Wrote 125 files to " + desktop});
    // 1476 by 4528 is twice the 738 by 2264 grid, so the exported grid is drawn at scale 2.
    EXPECT_EQ(QImageReader(QDir(desktop).filePath("grid.png")).size(), QSize(1476, 4528));

    QTemporaryDir elsewhere;
    run =
        runProgram({"--export-artwork", elsewhere.filePath("art")}, work.path(), runtime.path(), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{"Wrote 125 files to " + elsewhere.filePath("art")});

    // Only what makeSourceTree created remains. Neither the default desktop export nor the one
    // pointed elsewhere touched the tree or refreshed its icons.
    EXPECT_EQ(everything(work.path()), (QStringList{"CMakeLists.txt", "data"}));
    EXPECT_TRUE(everything(work.filePath("data/icons")).isEmpty());
}

TEST_F(ExportSwitchesTest, WebSwitchWritesTwelveFilesBesideARunningInstance) {
    // An interactive instance holds the lock: the export neither waits for it nor leaves.
    QLockFile running(runtime.filePath("halvrick.lock"));
    // tryLock(0) takes the lock without waiting, as a running interactive instance would hold it.
    ASSERT_TRUE(running.tryLock(0));
    const ProgramRun run = runProgram({"--export-web-assets", "site/img"}, work.path(), runtime.path());
    EXPECT_EQ(run.exitCode, 0);
    // Both levels of site/img are created by the export, and the work folder is not a source tree
    // here.
    EXPECT_EQ(run.lines, QStringList{"Wrote 12 files to " + work.filePath("site/img")});
    expectFiles(work.filePath("site/img"), expectedWebSet());
    EXPECT_EQ(everything(work.filePath("site/img")).size(), 12);
}

TEST_F(ExportSwitchesTest, WebSwitchWithoutAFolderWritesToTheDesktop) {
    makeSourceTree();
    const QString desktop = QDir(home.path()).filePath("Desktop/Halvrick Web Assets");
    const ProgramRun run = runProgram({"--export-web-assets"}, work.path(), runtime.path(), home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{"Wrote 12 files to " + desktop});
    expectFiles(desktop, expectedWebSet());
    EXPECT_EQ(everything(work.path()), (QStringList{"CMakeLists.txt", "data"}));
}

// A desktop session's variables, or a platform on the command line, with no server behind them: the
// exports still need no display.
TEST_F(ExportSwitchesTest, ADesktopPlatformWithoutItsServerStillExports) {
    struct Case {
        const char* platform;
        const char* display;
        QStringList arguments;
    };
    // A null entry leaves that variable unset. The folder each case writes to is its last
    // argument.
    const Case cases[] = {
        {"xcb", ":99", {"--export-web-assets", "xcb"}},
        {"wayland", nullptr, {"--export-web-assets", "wayland"}},
        {nullptr, ":99", {"-platform", "xcb", "--export-web-assets", "argument"}},
    };
    for (const Case& c : cases) {
        QProcessEnvironment session;
        if (c.platform) {
            session.insert("QT_QPA_PLATFORM", c.platform);
        }
        if (c.display) {
            session.insert("DISPLAY", c.display);
        }
        const QString folder = c.arguments.last();
        // An empty home keeps the test process's own HOME.
        const ProgramRun run = runProgram(c.arguments, work.path(), runtime.path(), {}, session);
        EXPECT_EQ(run.exitCode, 0) << folder.toStdString();
        EXPECT_EQ(run.lines, QStringList{"Wrote 12 files to " + work.filePath(folder)});
    }
}

TEST_F(ExportSwitchesTest, AnUnwritableFolderFailsWithOneLineAndLeavesNothing) {
    // `taken` is a plain file, so taken/art can never be created as a folder.
    QFile taken(work.filePath("taken"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();
    struct Case {
        const char* flag;
        QString lead;
    };
    for (const Case& c : {Case{"--export-artwork", "Artwork export failed: "},
                          Case{"--export-web-assets", "Web asset export failed: "}}) {
        const ProgramRun run = runProgram({c.flag, "taken/art"}, work.path(), runtime.path());
        EXPECT_EQ(run.exitCode, 1);
        // Exactly one line of output, joined with '|' in the message so extra lines can be seen.
        ASSERT_EQ(run.lines.size(), 1) << run.lines.join('|').toStdString();
        EXPECT_TRUE(run.lines[0].startsWith(c.lead)) << run.lines[0].toStdString();
        // The failed export must leave the work folder holding only `taken`.
        EXPECT_EQ(everything(work.path()), QStringList{"taken"});
    }
}

TEST_F(ExportSwitchesTest, AReadOnlyExportFolderKeepsNoHalfWrittenFile) {
    // The superuser can write into a folder whose write bit is cleared, so the failure could not
    // be produced.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    const QString folder = work.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Read and search access only: files in the folder can be listed but not created.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const ProgramRun run = runProgram({"--export-web-assets", folder}, work.path(), runtime.path());
    // Write access is given back straight after the run, before any check.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines.size(), 1);
    // Empty means no finished file and no temporary one was left behind.
    EXPECT_TRUE(everything(folder).isEmpty());
}

} // namespace
} // namespace halvrick
