/*
 * Tests the heat side of the model: sampler wiring, CPU load and thermal level flowing into the
 * score, the hold before a state changes, forced states, and sampling-failure reporting. Readings
 * are injected by calling the fake samplers' callbacks directly. The fixture records each state
 * published through stateChanged, so tests can count publications, not just read the latest one.
 */
#include "AppModelFakes.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::ModelTest;
using testing::ElementsAre;

class AppModelHeatTest : public ModelTest {
protected:
    AppModelHeatTest() {
        make();
        // The connection is made before start() or any tick, so the very first state published is
        // recorded too.
        QObject::connect(model.get(), &AppModel::stateChanged, [this] { states.push_back(model->state()); });
    }

    std::vector<HeatState> states;
};

TEST_F(AppModelHeatTest, StartWiresTheSamplersAndStartsThemAtTheirIntervals) {
    model->start();
    EXPECT_EQ(world.systemTimer->interval, 1);
    EXPECT_EQ(world.processTimer->interval, 2);
    // The listing runs only while the popover is open.
    EXPECT_FALSE(world.breakdownTimer->isActive());

    // Advancing first gives the sample a new timestamp.
    world.advance(1);
    world.systemSampler->onSample(80, world.now);
    EXPECT_EQ(model->cpuLoad(), 80);

    world.systemSampler->onThermalChange(ThermalLevel::serious);
    EXPECT_EQ(model->thermal(), ThermalLevel::serious);
    EXPECT_EQ(model->engine().thermal(), ThermalLevel::serious);
    // The level reaches the score at the next sample, not at once.
    EXPECT_EQ(model->score(), 80);
    world.advance(1);
    world.systemSampler->onSample(0, world.now);
    // A load of 0 still scores above the serious bump, so the bump came from the level.
    EXPECT_GT(model->score(), Config::defaults().thermalBumpSerious);
}

// Without a sensor the engine reads nominal, but the model keeps apart that nothing was read.
TEST_F(AppModelHeatTest, NoSensorIsNominalHeatAndAFactOfItsOwn) {
    model->start();
    EXPECT_TRUE(model->hasThermalSensor()) << "the fake sensor reads nominal";
    int changes = 0;
    QObject::connect(model.get(), &AppModel::thermalChanged, [&] { ++changes; });

    world.systemSampler->onThermalChange(ThermalLevel::serious);
    // nullopt stands for "no reading". The model shows nominal, clears hasThermalSensor, and this
    // second change brings the count to 2.
    world.systemSampler->onThermalChange(std::nullopt);
    EXPECT_FALSE(model->hasThermalSensor());
    EXPECT_EQ(model->thermal(), ThermalLevel::nominal);
    EXPECT_EQ(model->engine().thermal(), ThermalLevel::nominal) << "no bump from a level never read";
    EXPECT_EQ(changes, 2);

    // The level stays nominal, but the sensor coming back is a change of its own, making 3.
    world.systemSampler->onThermalChange(ThermalLevel::nominal);
    EXPECT_TRUE(model->hasThermalSensor());
    EXPECT_EQ(changes, 3) << "a sensor coming back at nominal changes what is shown";
}

TEST_F(AppModelHeatTest, AStateMovesOnlyAfterItsHoldAndIsPublishedOnce) {
    // Ten ticks at load 40 publish warm once, after its hold, and nothing in between.
    tick(0);
    for (int i = 0; i < 10; ++i) {
        tick(40);
    }
    EXPECT_THAT(states, ElementsAre(HeatState::warm));
    EXPECT_NEAR(model->score(), 40, 0.5);
    EXPECT_EQ(model->cpuLoad(), 40);
}

TEST_F(AppModelHeatTest, ForcingAStateOverridesTheEngineUntilCleared) {
    tick(0);
    model->setForcedState(HeatState::meltdown);
    EXPECT_EQ(model->state(), HeatState::meltdown);
    EXPECT_EQ(model->forcedState(), HeatState::meltdown);
    // A tick and a repeated force publish nothing more while the forced state stands.
    tick(0);
    model->setForcedState(HeatState::meltdown);
    EXPECT_THAT(states, ElementsAre(HeatState::meltdown));

    // Clearing hands back to the engine, which publishes chill from the zero load.
    model->setForcedState(std::nullopt);
    EXPECT_THAT(states, ElementsAre(HeatState::meltdown, HeatState::chill));
}

TEST_F(AppModelHeatTest, SamplingFailsAfterARunOfBadReportsAndRecoversAfterGoodOnes) {
    model->start();
    int changes = 0;
    QObject::connect(model.get(), &AppModel::samplingFailedChanged, [&] { ++changes; });

    world.systemSampler->onHealth(false);
    world.systemSampler->onHealth(false);
    EXPECT_FALSE(model->samplingFailed());
    // Two bad reports are not enough, and four are. The flag changes once.
    world.systemSampler->onHealth(false);
    world.systemSampler->onHealth(false);
    EXPECT_TRUE(model->samplingFailed());
    EXPECT_EQ(changes, 1);

    // A recovered CPU sampler does not hide a failing process sampler.
    for (int i = 0; i < 3; ++i) {
        world.processSampler->onHealth(false);
    }
    world.systemSampler->onHealth(true);
    world.systemSampler->onHealth(true);
    EXPECT_TRUE(model->samplingFailed());
    world.processSampler->onHealth(true);
    // Only after the process sampler's good reports does the failure clear, making two changes in
    // all.
    world.processSampler->onHealth(true);
    EXPECT_FALSE(model->samplingFailed());
    EXPECT_EQ(changes, 2);
}

TEST_F(AppModelHeatTest, ASimulatedFailureShowsAtOnceAndEndsWithTheSwitch) {
    // The failure shows without any bad reports from the samplers.
    model->setSimulatingSamplerFailure(true);
    EXPECT_TRUE(model->samplingFailed());
    model->setSimulatingSamplerFailure(false);
    EXPECT_FALSE(model->samplingFailed());
}

} // namespace
} // namespace halvrick
