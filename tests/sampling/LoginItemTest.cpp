/*
 * Tests the login item that turns starting at login on and off through autostart desktop entries.
 * Each test builds a LoginItem from an identity, the user's configuration folder, a list of system
 * configuration folders and the program path. It then drives setEnabled and isEnabled and checks
 * the exact files left on disk. Helpers make a private temporary folder, write and read whole
 * files, and list a folder's names. Tests that change environment variables or the working folder
 * save them first and put them back before returning.
 */
#include "sampling/LoginItem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvrick {
namespace {

namespace fs = std::filesystem;

// Owns a fresh folder under the system temporary folder for one test and deletes it, with
// everything inside, when destroyed. Copying is deleted so that only one owner ever removes it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must end in them
        // and sit in a writable buffer; the string's own data is that buffer.
        std::string pattern = (fs::temp_directory_path() / "halvrick-login-XXXXXX").string();
        // mkdtemp gives null on failure; throwing stops the test rather than running it against a
        // folder that does not exist.
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Joins a relative path onto the folder, e.g. temp / "home/.config" gives
    // <folder>/home/.config as a string, the form LoginItem and the file helpers take.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

private:
    fs::path path_;
};

void writeFile(const std::string& path, const std::string& content) {
    // Makes any missing parent folders first, so a test can put an entry deep under an empty
    // folder in one call.
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next line reads it.
    std::ofstream(path) << content;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    // Reads the whole file byte for byte; a missing file gives an empty string because the stream
    // fails at once.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    // Directory order is unspecified, so callers only compare against a single name or an empty
    // list.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The exact text expected for an enabled entry of a program at /opt/My Apps/halvrick; Exec is
// quoted because the path holds a space, as in the execValue cases.
const std::string enabledEntry = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Halvrick\n"
                                 "Exec=\"/opt/My Apps/halvrick\"\n"
                                 "Icon=halvrick\n"
                                 "Terminal=false\n"
                                 "X-GNOME-Autostart-enabled=true\n";

// The exact text left in the user's folder after disabling while a system entry exists;
// Hidden=true overrules the system file of the same name without deleting it.
const std::string hiddenEntry = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Halvrick\n"
                                "Hidden=true\n";

struct ExecCase {
    const char* what;
    std::string path;
    std::string exec;
};

// Paths made only of the characters in the plain cases stay bare; any other character quotes the
// whole value. Inside the quotes, " $ and ` get a backslash and then every backslash is doubled,
// so " becomes \\" and a backslash becomes four. A percent sign is doubled, and a tab or line
// break becomes backslash t or backslash n.
TEST(LoginItemTest, ExecValueRunsExactlyTheGivenPath) {
    const std::vector<ExecCase> cases{
        {"plain", "/usr/bin/halvrick", "/usr/bin/halvrick"},
        {"plain punctuation", "/opt/halvrick-1.0/bin/halvrick_x+y", "/opt/halvrick-1.0/bin/halvrick_x+y"},
        {"space", "/opt/My Apps/halvrick", R"("/opt/My Apps/halvrick")"},
        {"single quote", "/home/o'neil/halvrick", R"("/home/o'neil/halvrick")"},
        {"double quote", R"(/tmp/a"b/halvrick)", R"("/tmp/a\\"b/halvrick")"},
        {"dollar", "/tmp/$HOME/halvrick", R"("/tmp/\\$HOME/halvrick")"},
        {"backtick", "/tmp/`id`/halvrick", R"("/tmp/\\`id\\`/halvrick")"},
        {"backslash", R"(/tmp/back\slash/halvrick)", R"("/tmp/back\\\\slash/halvrick")"},
        {"percent", "/tmp/100%/halvrick", R"("/tmp/100%%/halvrick")"},
        {"field code", "/tmp/%f/halvrick", R"("/tmp/%%f/halvrick")"},
        {"shell characters", "/tmp/a;b&c|d>e/halvrick", R"("/tmp/a;b&c|d>e/halvrick")"},
        {"tab and line break", "/tmp/a\tb\nc/halvrick", R"("/tmp/a\tb\nc/halvrick")"},
        {"not ascii", "/home/zo\xc3\xab/halvrick", "\"/home/zo\xc3\xab/halvrick\""},
    };
    // Each failure is tagged with the case name, so one bad case does not hide the others.
    for (const ExecCase& c : cases) {
        EXPECT_EQ(LoginItem::execValue(c.path), c.exec) << c.what;
    }
}

TEST(LoginItemTest, EnablingWritesTheUserAutostartEntry) {
    TempFolder temp;
    const std::string configHome = temp / "home/.config";
    // The etc/xdg folder is never created; a missing system folder counts as holding no entry.
    LoginItem item(AppIdentity(), configHome, {temp / "etc/xdg"}, "/opt/My Apps/halvrick");
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_EQ(readFile(configHome + "/autostart/halvrick.desktop"), enabledEntry);
    EXPECT_TRUE(item.isEnabled());
}

TEST(LoginItemTest, EnablingReplacesAnEarlierEntryWholeAndLeavesNoTemporaryFile) {
    TempFolder temp;
    const std::string file = temp / "config/autostart/halvrick.desktop";
    // As a desktop's own switch leaves it when the user turned autostart off there.
    writeFile(
        file,
        "[Desktop Entry]\nType=Application\nName=Halvrick\nExec=/old/halvrick --with-a-much-longer-line\n"
        "X-GNOME-Autostart-enabled=false\n");
    // The old entry says X-GNOME-Autostart-enabled=false, so it reads as off. Its text is longer
    // than the new one, so a write in place that kept the tail would not match enabledEntry.
    LoginItem item(AppIdentity(), temp / "config", {}, "/opt/My Apps/halvrick");
    EXPECT_FALSE(item.isEnabled());

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_EQ(readFile(file), enabledEntry);
    // Only the entry itself may be left in the folder; a write through a side file must not leave
    // that file behind.
    EXPECT_EQ(entries(temp / "config/autostart"), std::vector<std::string>{"halvrick.desktop"});
    EXPECT_TRUE(item.isEnabled());
}

// With no system entry, disabling deletes the user's file rather than writing Hidden. Disabling
// again still succeeds, and disabling a never-written item creates no folders.
TEST(LoginItemTest, DisablingRemovesTheEntryAndMayBeRepeated) {
    TempFolder temp;
    LoginItem item(AppIdentity(), temp / "config", {temp / "xdg"}, "/usr/bin/halvrick");
    ASSERT_EQ(item.setEnabled(true), std::nullopt);

    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(temp / "config/autostart/halvrick.desktop"));
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.setEnabled(false), std::nullopt);

    LoginItem neverEnabled(AppIdentity(), temp / "fresh", {}, "/usr/bin/halvrick");
    EXPECT_EQ(neverEnabled.setEnabled(false), std::nullopt);
    EXPECT_FALSE(fs::exists(temp / "fresh"));
}

TEST(LoginItemTest, SystemEntryIsOverruledByAHiddenUserEntry) {
    TempFolder temp;
    const std::string userFile = temp / "config/autostart/halvrick.desktop";
    writeFile(temp / "xdg-b/autostart/halvrick.desktop",
              "[Desktop Entry]\nType=Application\nName=Halvrick\nExec=/usr/bin/halvrick\n");
    // xdg-a does not exist and xdg-b holds the entry, so every listed folder is searched and a
    // missing one is skipped.
    LoginItem item(AppIdentity(), temp / "config", {temp / "xdg-a", temp / "xdg-b"}, "/usr/bin/halvrick");
    EXPECT_TRUE(item.isEnabled());

    // The system entry cannot be removed, so disabling writes hiddenEntry into the user's folder
    // and leaves the system file in place.
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_EQ(readFile(userFile), hiddenEntry);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_TRUE(fs::exists(temp / "xdg-b/autostart/halvrick.desktop"));

    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    EXPECT_TRUE(item.isEnabled());
    // Re-enabling rewrites the user's entry whole, so no Hidden key survives to keep the system
    // entry off.
    EXPECT_EQ(readFile(userFile).find("Hidden"), std::string::npos);
}

TEST(LoginItemTest, SystemEntryTurnedOffDoesNotCountAsEnabled) {
    TempFolder temp;
    writeFile(temp / "xdg/autostart/halvrick.desktop",
              "[Desktop Entry]\nType=Application\nName=Halvrick\nExec=/usr/bin/halvrick\n"
              "X-GNOME-Autostart-enabled = false\n[Desktop Action Open]\nHidden=false\n");
    LoginItem item(AppIdentity(), temp / "config", {temp / "xdg"}, "/usr/bin/halvrick");
    EXPECT_FALSE(item.isEnabled());
}

// Without an identifier, every setEnabled returns developmentBuildMessage and touches nothing.
// isEnabled reads false even though both the user and the system entry are enabled.
TEST(LoginItemTest, WithoutAnIdentifierNothingIsTouched) {
    TempFolder temp;
    const std::string userFile = temp / "config/autostart/halvrick.desktop";
    writeFile(userFile, enabledEntry);
    writeFile(temp / "xdg/autostart/halvrick.desktop", enabledEntry);
    LoginItem item(AppIdentity::withoutIdentifier(), temp / "config", {temp / "xdg"}, "/usr/bin/halvrick");

    EXPECT_EQ(item.setEnabled(false), std::string(LoginItem::developmentBuildMessage));
    EXPECT_EQ(readFile(userFile), enabledEntry);
    EXPECT_EQ(item.setEnabled(true), std::string(LoginItem::developmentBuildMessage));
    EXPECT_EQ(readFile(userFile), enabledEntry);
    EXPECT_FALSE(item.isEnabled());

    LoginItem fresh(AppIdentity::withoutIdentifier(), temp / "fresh", {}, "/usr/bin/halvrick");
    EXPECT_EQ(fresh.setEnabled(true), std::string(LoginItem::developmentBuildMessage));
    EXPECT_FALSE(fs::exists(temp / "fresh"));
}

struct FailureCase {
    const char* what;
    // Prepares the folder and returns the configuration folder to use.
    std::string (*prepare)(const TempFolder&);
    bool enable;
    std::string messageStart;
};

// Each case must fail, with a message that starts with the given words and has no line break.
TEST(LoginItemTest, FailuresAreReportedInOneLine) {
    const std::vector<FailureCase> cases{
        {"configuration folder under a regular file",
         [](const TempFolder& temp) {
             // A regular file stands where a folder is needed; its name holds a line break, so the
             // message must show the path without one.
             writeFile(temp / "plain\nfile", "not a folder");
             return temp / "plain\nfile/config";
         },
         true, "Could not create the folder "},
        {"entry in the way as a folder",
         [](const TempFolder& temp) {
             // An empty folder with the entry's name makes writing fail.
             fs::create_directories(temp / "config/autostart/halvrick.desktop");
             return temp / "config";
         },
         true, "Could not write "},
        {"entry in the way as a folder with content",
         [](const TempFolder& temp) {
             // A folder with content in the entry's place makes disabling report that it could not
             // remove it.
             writeFile(temp / "config/autostart/halvrick.desktop/inside", "x");
             return temp / "config";
         },
         false, "Could not remove "},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        LoginItem item(AppIdentity(), c.prepare(temp), {}, "/usr/bin/halvrick");
        const std::optional<std::string> message = item.setEnabled(c.enable);
        ASSERT_TRUE(message.has_value());
        // rfind with position 0 is the starts-with test: it gives 0 only for a match at the start.
        EXPECT_EQ(message->rfind(c.messageStart, 0), 0u) << *message;
        EXPECT_EQ(message->find('\n'), std::string::npos) << *message;
    }
}

struct NoFolderCase {
    const char* what;
    std::optional<std::string> configHome;
};

// Without a configuration folder of the user's there is nowhere to put the entry: the login item says
// so and writes nothing, neither at the root of the file system nor beside the working folder, and a
// system entry still reads as what it is.
TEST(LoginItemTest, WithoutAConfigurationFolderNothingIsWritten) {
    // Checked first, so that the absence of /autostart later in the test means something.
    ASSERT_FALSE(fs::exists("/autostart")) << "left by something else";
    TempFolder temp;
    writeFile(temp / "xdg/autostart/halvrick.desktop", enabledEntry);
    fs::create_directories(temp / "work");
    const fs::path workingFolder = fs::current_path();
    // The working folder is moved into an empty folder, so a relative "config" written beside it
    // would show up in the listing.
    fs::current_path(temp / "work");
    const std::vector<NoFolderCase> cases{
        {"none", std::nullopt},
        {"empty", ""},
        {"relative", "config"},
    };
    for (const NoFolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoginItem item(AppIdentity(), c.configHome, {temp / "xdg"}, "/usr/bin/halvrick");
        EXPECT_FALSE(item.isAvailable());
        // The system entry is still read, although the item cannot change anything.
        EXPECT_TRUE(item.isEnabled()) << "the system's entry";
        for (const bool enable : {true, false}) {
            EXPECT_EQ(item.setEnabled(enable), std::string(LoginItem::noConfigurationFolderMessage));
        }
        EXPECT_FALSE(fs::exists("/autostart"));
        EXPECT_TRUE(entries(temp / "work").empty());
    }
    // Put back before the temporary folder, and the working folder inside it, is removed.
    fs::current_path(workingFolder);
    // An absolute configuration folder makes the item available.
    EXPECT_TRUE(LoginItem(AppIdentity(), temp / "config", {}, "/usr/bin/halvrick").isAvailable());
}

// A home named in bytes that cannot be reached leaves the desktop's own lookup with no configuration
// folder: no stand-in is made up.
TEST(LoginItemTest, AnUnreachableHomeLeavesNoConfigurationFolder) {
    TempFolder temp;
    const char* savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    const std::optional<std::string> config =
        savedConfig ? std::optional<std::string>(savedConfig) : std::nullopt;
    // HOME names a path under the temporary folder that is never created, and XDG_CONFIG_HOME is
    // removed, so the default lookup has only that path to go on.
    setenv("HOME", (temp / "h\xff\xfeome").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");

    // The default constructor reads the configuration folders from the environment.
    LoginItem item;
    EXPECT_FALSE(item.isAvailable());
    EXPECT_EQ(item.setEnabled(true), std::string(LoginItem::noConfigurationFolderMessage));
    EXPECT_FALSE(fs::exists("/autostart"));
    // temp / "" names the folder itself, which must still be empty.
    EXPECT_TRUE(entries(temp / "").empty());

    home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
    config ? setenv("XDG_CONFIG_HOME", config->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

TEST(LoginItemTest, DefaultsFollowTheDesktopsConfigurationFolders) {
    TempFolder temp;
    const char* savedHome = std::getenv("XDG_CONFIG_HOME");
    const char* savedDirs = std::getenv("XDG_CONFIG_DIRS");
    const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    const std::optional<std::string> dirs = savedDirs ? std::optional<std::string>(savedDirs) : std::nullopt;
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (temp / "xdg").c_str(), 1);
    writeFile(temp / "xdg/autostart/halvrick.desktop", enabledEntry);

    // Built from XDG_CONFIG_HOME and XDG_CONFIG_DIRS set above, so it finds the system entry in
    // temp/xdg.
    LoginItem item;
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.setEnabled(false), std::nullopt);
    EXPECT_EQ(readFile(temp / "config/autostart/halvrick.desktop"), hiddenEntry);
    EXPECT_EQ(item.setEnabled(true), std::nullopt);
    // The default program path is the running test binary, read through /proc/self/exe and passed
    // through the same execValue quoting.
    const std::string exec =
        "Exec=" + LoginItem::execValue(fs::read_symlink("/proc/self/exe").string()) + "\n";
    EXPECT_NE(readFile(temp / "config/autostart/halvrick.desktop").find(exec), std::string::npos);

    // The saved values are put back, or the variables removed if they were not set before.
    home ? setenv("XDG_CONFIG_HOME", home->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    dirs ? setenv("XDG_CONFIG_DIRS", dirs->c_str(), 1) : unsetenv("XDG_CONFIG_DIRS");
}

} // namespace
} // namespace halvrick
