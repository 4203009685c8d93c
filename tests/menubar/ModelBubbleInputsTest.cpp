/*
 * Checks ModelBubbleInputs, which answers the bubble router's questions by reading the rest
 * controller, reminders, display options and settings each time it is asked. The test builds the
 * object once, changes the model and settings, and sees every answer follow.
 */
#include "menubar/ModelBubbleInputs.h"

#include "ShellTestSupport.h"

namespace halvrick::shelltest {
namespace {

using ModelBubbleInputsTest = ShellTest;

// Each input is read from the model when the router asks, never remembered.
TEST_F(ModelBubbleInputsTest, ReadTheModelAsItIsNow) {
    // The object is built before any of the changes below, so each answer that follows proves the
    // value is read live.
    const ModelBubbleInputs inputs(model->rest(), model->reminders(), model->displayOptions(), *settings);
    EXPECT_FALSE(inputs.isCoolDownRunning());
    EXPECT_FALSE(inputs.hasActiveReminder());
    EXPECT_EQ(inputs.restPhase(), RestPhase::idle);
    // Calling promptNow and then handling its events moves the rest phase from idle to prompting.
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    EXPECT_EQ(inputs.restPhase(), RestPhase::prompting);

    // The first argument turns on reduce motion and the second turns on increased contrast. The
    // two calls swap them to show they are read independently.
    model->updateDisplayOptions(true, false);
    EXPECT_TRUE(inputs.reduceMotion());
    EXPECT_FALSE(inputs.increaseContrast());
    model->updateDisplayOptions(false, true);
    EXPECT_FALSE(inputs.reduceMotion());
    EXPECT_TRUE(inputs.increaseContrast());

    // Both values are checked, so a constant answer cannot pass.
    for (const bool enabled : {false, true}) {
        settings->setNotchPeekEnabled(enabled);
        EXPECT_EQ(inputs.notchPeekEnabled(), enabled);
    }

    model->rest().startCoolDown();
    EXPECT_TRUE(inputs.isCoolDownRunning());
    model->rest().stopCoolDown();
    EXPECT_FALSE(inputs.isCoolDownRunning());

    // reminderDue is a fixture helper. Here it is expected to leave a reminder active.
    reminderDue();
    EXPECT_TRUE(inputs.hasActiveReminder());
}

} // namespace
} // namespace halvrick::shelltest
