/*
 * Starts the model on the machine's real services inside a throwaway folder, then checks that
 * vitals are there right after start and that the stats file lands in that folder.
 */
#include "AppModelFakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace halvrick {
namespace {

// The real machine's services, with the ledgers and defaults kept out of the user's folders.
TEST(AppModelSystemTest, TheRealMachineStartsAndReportsItsVitalsAtOnce) {
    fakes::testApplication();
    QTemporaryDir folder;
    auto defaults = std::make_shared<Defaults>(std::nullopt);
    SettingsStore settings(*defaults);
    fakes::FakeNotifier notifier;
    AppServices services = AppServices::system(defaults);
    services.dataFolder = folder.path();
    // Every environment lookup answers nothing, so no variable set on the test machine, such as a
    // log or rest override, can change the run.
    services.environment = [](const char*) { return std::optional<std::string>(); };
    AppModel model(Config::defaults(), settings, notifier, std::move(services));

    model.start();
    ASSERT_TRUE(model.vitals().machine());
    EXPECT_GT(model.vitals().machine()->memoryTotal, 0U);
    EXPECT_EQ(model.stats().fileURL(), folder.path() + "/stats.json");
    EXPECT_FALSE(model.samplingFailed());
    model.popoverWillOpen(false);
    model.popoverDidClose();
}

} // namespace
} // namespace halvrick
