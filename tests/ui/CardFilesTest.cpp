#include "ui/CardFiles.h"

#include "ScopedEnvironment.h"
#include "storage/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace halvrick {
namespace {

constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QFileDevice::Permissions modeOf(const QString& path) {
    // Qt adds the "user" bits beside the owner's; only the owner, group and other bits count here.
    return QFileInfo(path).permissions() &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

TEST(CardFilesTest, PrefersTheRuntimeFolderAndMakesItPrivate) {
    QTemporaryDir runtime;
    QTemporaryDir cache;
    const auto folder = CardFiles::folder(runtime.path(), cache.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, QFileInfo(runtime.filePath("halvrick")).absoluteFilePath());
    EXPECT_EQ(modeOf(*folder), ownerOnly);

    // An existing folder that others could enter is closed again.
    ASSERT_TRUE(QFile::setPermissions(*folder, ownerOnly | QFileDevice::ReadOther | QFileDevice::ExeOther));
    ASSERT_TRUE(CardFiles::folder(runtime.path(), cache.path()));
    EXPECT_EQ(modeOf(*folder), ownerOnly);
}

TEST(CardFilesTest, FallsBackToTheCacheWithoutAUsableRuntimeFolder) {
    QTemporaryDir runtime;
    QTemporaryDir cache;
    const QString cards = QFileInfo(cache.filePath("cards")).absoluteFilePath();
    EXPECT_EQ(CardFiles::folder({}, cache.path()), cards);

    // A link planted where the folder would be is never followed.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), runtime.filePath("halvrick")));
    EXPECT_EQ(CardFiles::folder(runtime.path(), cache.path()), cards);

    QTemporaryDir plain;
    QFile file(plain.filePath("halvrick"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(CardFiles::folder(plain.path(), cache.path()), cards);
    EXPECT_FALSE(CardFiles::folder({}, {}));
}

// A runtime folder named in bytes that are no UTF-8 holds the cards itself, by the name the program gives
// it at start (XdgPaths::settleEnvironment), never a folder of Qt's own under /tmp that outlives the
// session. Until it has that name, it is no folder and the cache holds them.
TEST(CardFilesTest, ARuntimeFolderNamedInBytesThatAreNoUtf8HoldsTheCardsItself) {
    QTemporaryDir tmp;
    QTemporaryDir cache;
    const std::string runtime = QFile::encodeName(tmp.path()).toStdString() + "/r\xff\xfeun";
    ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
    const testing_support::ScopedEnvironment env{{"XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime)},
                                                 {"XDG_CACHE_HOME", QFile::encodeName(cache.path())}};
    const auto unsettled = CardFiles::folder();
    ASSERT_TRUE(unsettled);
    EXPECT_TRUE(unsettled->startsWith(cache.path() + "/")) << unsettled->toStdString();
    EXPECT_FALSE(std::filesystem::exists(runtime + "/halvrick"));

    XdgPaths::settleEnvironment();
    const auto folder = CardFiles::folder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(std::filesystem::is_directory(runtime + "/halvrick"));
    EXPECT_EQ(XdgPaths::givenPath(*folder), QByteArray::fromStdString(runtime + "/halvrick"));
    EXPECT_EQ(modeOf(*folder), ownerOnly);
    // QTemporaryDir cannot remove a name it cannot decode.
    std::filesystem::remove_all(runtime);
}

} // namespace
} // namespace halvrick
