/*
 * Tests that Updater, given a download page address, an opener function and a log stream, opens
 * that page through the opener on each check. It writes to the log only when the opener reports
 * failure, and opens nothing when the address is not an http or https web page or when there is no
 * opener. Opened records every address it is handed and answers with its `opens` flag, so a test
 * can count openings and also make the opener fail.
 */
#include "model/Updater.h"

#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace halvrick {
namespace {

// Stands in for the desktop's way of opening web addresses: each call is recorded, and the answer
// is whatever `opens` holds when the call is made.
struct Opened {
    std::vector<QUrl> urls;
    bool opens = true;

    Updater::URLOpener opener() {
        // The lambda captures `this`, so the Opened must outlive the Updater that holds the
        // opener; every test here declares it before the Updater for that reason.
        return [this](const QUrl& url) {
            urls.push_back(url);
            return opens;
        };
    }
};

// There is no framework, which is no fault: nothing is logged, and checking opens the download page.
TEST(UpdaterTest, NeverConfiguredAndCheckingOpensTheDownloadPage) {
    Opened opened;
    std::ostringstream log;
    Updater updater("https://example.org/halvrick#get", opened.opener(), log);
    EXPECT_FALSE(updater.isConfigured());
    updater.checkForUpdates();
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(opened.urls, std::vector<QUrl>{QUrl("https://example.org/halvrick#get")});
    EXPECT_TRUE(updater.hasSource());
}

// A desktop with nothing to open web addresses: the log says what is missing, once per check.
TEST(UpdaterTest, APageNothingCanOpenIsLoggedWithWhatIsMissing) {
    Opened opened;
    opened.opens = false;
    std::ostringstream log;
    Updater updater("https://example.org/halvrick#get", opened.opener(), log);
    updater.checkForUpdates();
    EXPECT_EQ(opened.urls.size(), 1u);
    EXPECT_EQ(log.str(), "Halvrick: the download page https://example.org/halvrick#get could not be opened: "
                         "no web browser is set up to open web addresses.\n");
}

TEST(UpdaterTest, ChecksOpenOnlyAWebPage) {
    // The scheme is matched without regard to case, so HTTPS passes. An address with no scheme, an
    // empty or broken host, or any scheme other than http or https is refused, and a refused page
    // leaves the log empty, as the loop checks.
    const std::pair<std::string, bool> cases[] = {
        {"https://example.org/halvrick#get", true},
        {"http://example.org/download#get", true},
        {"HTTPS://example.org/#get", true},
        {"", false},
        {"#get", false},
        {"example.org/download#get", false},
        {"https://", false},
        {"https://exa mple.org/#get", false},
        {"http://[::1#get", false},
        {"file:///etc/passwd#get", false},
        {"javascript:alert(1)#get", false},
        {"/usr/bin/xterm#get", false},
    };
    for (const auto& [page, opens] : cases) {
        Opened opened;
        std::ostringstream log;
        Updater updater(page, opened.opener(), log);
        updater.checkForUpdates();
        EXPECT_EQ(opened.urls.size(), opens ? 1u : 0u) << page;
        EXPECT_EQ(log.str(), "") << page;
    }
}

TEST(UpdaterTest, WithoutAnOpenerCheckingDoesNothing) {
    std::ostringstream log;
    // A null opener: a check must neither call anything nor log.
    Updater updater("https://example.org/#get", nullptr, log);
    updater.checkForUpdates();
    EXPECT_EQ(log.str(), "");
}

} // namespace
} // namespace halvrick
