#include "storage/XdgPaths.h"

#include "ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace halvrick {
namespace {

using Variables = std::map<std::string, std::string>;

XdgPaths::Lookup lookupIn(const Variables& variables) {
    return [variables](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

QString accountHome() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? QString::fromLocal8Bit(user->pw_dir) : QString();
}

// Relative values would move the user's data with the working folder: the XDG rules say to ignore them.
TEST(XdgPathsTest, RelativeOrEmptyFoldersAreIgnored) {
    struct Case {
        Variables variables;
        QString config;
        QString data;
    };
    const std::vector<Case> cases{
        {{{"HOME", "/home/ada"}}, "/home/ada/.config", "/home/ada/.local/share"},
        {{{"HOME", "/home/ada/"}, {"XDG_CONFIG_HOME", "/cfg/"}, {"XDG_DATA_HOME", "/data"}}, "/cfg", "/data"},
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_DATA_HOME", "./data"}},
         "/home/ada/.config",
         "/home/ada/.local/share"},
        {{{"HOME", "/home/ada"}, {"XDG_CONFIG_HOME", ""}, {"XDG_DATA_HOME", ""}},
         "/home/ada/.config",
         "/home/ada/.local/share"},
    };
    for (const Case& c : cases) {
        const auto lookup = lookupIn(c.variables);
        EXPECT_EQ(XdgPaths::configHome(lookup), c.config);
        EXPECT_EQ(XdgPaths::dataHome(lookup), c.data);
    }
}

// Without HOME the account's home comes from the password database, never "/" or the working folder.
TEST(XdgPathsTest, AnUnsetOrRelativeHomeIsTheAccountsHome) {
    const QString home = accountHome();
    ASSERT_TRUE(home.startsWith('/'));
    for (const Variables& variables : {Variables{}, Variables{{"HOME", ""}}, Variables{{"HOME", "ada"}}}) {
        const auto lookup = lookupIn(variables);
        EXPECT_EQ(XdgPaths::home(lookup), home);
        EXPECT_EQ(XdgPaths::dataHome(lookup), home == "/" ? "/.local/share" : home + "/.local/share");
    }
}

// Qt and the samplers read HOME themselves: once settled, an unset or relative HOME is the account's.
TEST(XdgPathsTest, SettlingHomeGivesQtTheAccountsHome) {
    const QString home = accountHome();
    ASSERT_TRUE(home.startsWith('/'));
    for (const std::optional<QByteArray>& value :
         {std::optional<QByteArray>(), std::optional<QByteArray>(""), std::optional<QByteArray>("ada")}) {
        const testing_support::ScopedEnvironment env{{"HOME", value}};
        XdgPaths::settleEnvironment();
        EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(home));
        EXPECT_EQ(QDir::homePath(), home);
    }
    const testing_support::ScopedEnvironment env{{"HOME", QByteArray("/home/ada")}};
    XdgPaths::settleEnvironment();
    EXPECT_EQ(qgetenv("HOME"), "/home/ada") << "a HOME the user set stays";
}

// A folder named in bytes a QString cannot keep is no folder, and no fallback stands in for it either: the
// decoded name would be a look-alike beside the user's own.
TEST(XdgPathsTest, AFolderNamedInBytesAQStringCannotKeepIsNone) {
    struct Case {
        const char* name;
        Variables variables;
        std::optional<QString> home;
        std::optional<QString> config;
        std::optional<QString> data;
    };
    const std::vector<Case> cases{
        {"home", {{"HOME", "/home/h\xff\xfeome"}}, std::nullopt, std::nullopt, std::nullopt},
        {"home with its own folders",
         {{"HOME", "/home/h\xffome"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data"}},
         std::nullopt,
         "/cfg",
         "/data"},
        {"data folder",
         {{"HOME", "/home/ada"}, {"XDG_DATA_HOME", "/data/\xe9t\xe9"}},
         "/home/ada",
         "/home/ada/.config",
         std::nullopt},
        {"UTF-8 is kept",
         {{"HOME", "/home/\xc3\xa9t\xc3\xa9"}},
         QString::fromUtf8("/home/\xc3\xa9t\xc3\xa9"),
         QString::fromUtf8("/home/\xc3\xa9t\xc3\xa9/.config"),
         QString::fromUtf8("/home/\xc3\xa9t\xc3\xa9/.local/share")},
    };
    for (const Case& c : cases) {
        const auto lookup = lookupIn(c.variables);
        EXPECT_EQ(XdgPaths::home(lookup), c.home) << c.name;
        EXPECT_EQ(XdgPaths::configHome(lookup), c.config) << c.name;
        EXPECT_EQ(XdgPaths::dataHome(lookup), c.data) << c.name;
        // The cache follows the home it falls back on, as the other two do.
        EXPECT_EQ(XdgPaths::cacheHome(lookup).has_value(), c.home.has_value()) << c.name;
    }
}

// Once settled, such a variable names the same folder in bytes Qt keeps, for this process and for Qt's own
// readers: what is written there lands in the folder the user named.
TEST(XdgPathsTest, SettlingNamesAnUnkeptFolderByItsHandle) {
    const std::filesystem::path base =
        std::filesystem::temp_directory_path() / ("xdg-" + std::to_string(::getpid()));
    const std::string home = base.string() + "/h\xff\xfeome";
    std::filesystem::create_directories(home);
    const testing_support::ScopedEnvironment env{
        {"HOME", QByteArray::fromStdString(home)},
        {"XDG_DATA_HOME", QByteArray::fromStdString(home + "/data")},
        {"XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/n\xe9w/cfg")},
        {"XDG_CACHE_HOME", std::nullopt}};
    XdgPaths::settleEnvironment();

    const auto settledHome = XdgPaths::home();
    ASSERT_TRUE(settledHome);
    EXPECT_TRUE(settledHome->startsWith("/proc/")) << settledHome->toStdString();
    EXPECT_EQ(QDir::homePath(), *settledHome) << "Qt reads the same name";
    const auto data = XdgPaths::dataHome();
    ASSERT_TRUE(data);
    EXPECT_TRUE(QDir().mkpath(*data + "/Halvrick"));
    QFile file(*data + "/Halvrick/stats.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(std::filesystem::is_regular_file(home + "/data/Halvrick/stats.json"));
    // The rest of the way is not there and cannot be named: nothing, and nothing made.
    EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), QByteArray::fromStdString(home + "/n\xe9w/cfg"));
    EXPECT_EQ(XdgPaths::configHome(), std::nullopt);
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_CACHE_HOME"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"h\xff\xfeome"});

    // Another process is given the folders by their own bytes: the handle closes with this one.
    EXPECT_EQ(XdgPaths::givenPath(*settledHome + "/Downloads"), QByteArray::fromStdString(home + "/Downloads"));
    EXPECT_EQ(XdgPaths::givenPath(*data), QByteArray::fromStdString(home + "/data"));
    EXPECT_EQ(XdgPaths::givenPath(*settledHome + "x"), (*settledHome + "x").toUtf8()) << "not under it";
    EXPECT_EQ(XdgPaths::givenPath(QStringLiteral("/usr/share")), QByteArray("/usr/share"));
    const std::vector<std::string> given = XdgPaths::givenEnvironment();
    const auto has = [&](const std::string& variable) {
        return std::find(given.begin(), given.end(), variable) != given.end();
    };
    EXPECT_TRUE(has("HOME=" + home));
    EXPECT_TRUE(has("XDG_DATA_HOME=" + home + "/data"));
    EXPECT_TRUE(has("XDG_CONFIG_HOME=" + home + "/n\xe9w/cfg")) << "left as it was";
    std::size_t variables = 0;
    for (char** variable = environ; *variable; ++variable) {
        ++variables;
    }
    EXPECT_EQ(given.size(), variables) << "every other variable as it is";
    std::filesystem::remove_all(base);
}

} // namespace
} // namespace halvrick
