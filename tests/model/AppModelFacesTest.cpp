/*
 * Tests which face the model shows in the tray and in the popover. It covers the cool-down over
 * momentary faces and rest phases, confusion on sampler failure, popover-only moods, the mild cap,
 * which tray faces animate, redraws, falling heat, and memory and system blame. The fixture makes
 * and starts the model. heatFace and mood give the styled faces for the current heat, and
 * feedMemory feeds a process sample and then vitals at a chosen pressure. tick(90) brings meltdown
 * and tick(5) or tick(0) a chill machine.
 */
#include "AppModelFakes.h"
#include "core/PeaAnimation.h"
#include "model/Copy.h"

#include <gmock/gmock.h>

namespace halvrick {
namespace {

using fakes::app;
using fakes::ModelTest;
using fakes::processSample;

class AppModelFacesTest : public ModelTest {
protected:
    AppModelFacesTest() {
        make();
        model->start();
    }

    // The plain heat face for the current state, styled as the tray styles it.
    PeaFace heatFace() const { return model->styled(PeaFace::heat(model->state())); }
    // A mood drawn on the current heat, styled the same way.
    PeaFace mood(FaceState state) const { return model->styled(face(state, model->state())); }

    // The Browser's footprint is topBytes against the Editor's 1000 bytes, so the Browser is
    // always the largest. Memory is 15 of 16 GiB used each time, and only the pressure changes
    // between calls.
    void feedMemory(MemoryPressure pressure, std::uint64_t topBytes) {
        ProcessSampler::Sample sample = processSample(world.now, 2, {});
        sample.footprints = {{app("Browser"), topBytes}, {app("Editor"), 1000}};
        model->ingestProcesses(sample);
        model->ingestVitals(MachineVitals{.date = world.now,
                                          .memoryTotal = 16ULL << 30,
                                          .memoryUsed = 15ULL << 30,
                                          .memoryCached = 0,
                                          .swapUsed = 0,
                                          .pressure = pressure,
                                          .storageTotal = 0,
                                          .storageFree = 0});
    }
};

// The prompt's tired face gives way to a momentary grateful one, which gives way to the cool-down.
// 56 s later the finished exercise shows wakeUpHappy, and after 4 s more no overlay is left.
TEST_F(AppModelFacesTest, ACoolDownWinsOverMomentaryFacesAndRestPhases) {
    tick(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    EXPECT_EQ(model->overlayState(), FaceState::tired);
    model->showMomentary(FaceState::grateful, 3);
    EXPECT_EQ(model->overlayState(), FaceState::grateful);
    model->rest().startCoolDown();
    EXPECT_EQ(model->overlayState(), FaceState::coolingDown);
    world.advance(56);
    EXPECT_EQ(model->overlayState(), FaceState::wakeUpHappy);
    world.advance(4);
    EXPECT_EQ(model->overlayState(), std::nullopt);
}

// A snooze leaves no overlay. A simulated sampler failure still shows the confused face in the
// tray, and the line says so.
TEST_F(AppModelFacesTest, ASnoozeShowsNoRestFaceButABrokenSamplerShowsConfusion) {
    tick(5);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    model->rest().handleRestEvents(model->rest().coach().snooze(), true);
    world.advance(3);
    EXPECT_EQ(model->rest().restPhase(), RestPhase::snoozed);
    EXPECT_EQ(model->overlayState(), std::nullopt);
    model->setSimulatingSamplerFailure(true);
    EXPECT_EQ(model->overlayState(), FaceState::confused);
    EXPECT_EQ(model->menuBarFace(), mood(FaceState::confused));
    EXPECT_EQ(model->line(), "I can't read what your computer is doing right now.");
}

// At meltdown, each of these moods shows only in the popover; the tray keeps the heat face.
TEST_F(AppModelFacesTest, PopoverOnlyMoodsLeaveTheTrayOnTheHeatFace) {
    tick(90);
    for (const FaceState state : {FaceState::blaming, FaceState::allClear, FaceState::askingToQuit,
                                  FaceState::shh, FaceState::celebrating, FaceState::hello}) {
        model->showMomentary(state, 1);
        EXPECT_EQ(model->menuBarFace(), heatFace()) << toString(state);
        EXPECT_EQ(model->popoverFaceWithoutStyle(), face(state, HeatState::meltdown)) << toString(state);
    }
}

// The personality in place after make() caps the tray face, while gremlin shows it uncapped.
TEST_F(AppModelFacesTest, TheMildVoiceCapsEveryTrayFace) {
    tick(90);
    EXPECT_EQ(model->menuBarFace(), PeaFace::heat(HeatState::meltdown).cappedForMild());
    settings->setPersonality(Personality::gremlin);
    EXPECT_EQ(model->menuBarFace(), PeaFace::heat(HeatState::meltdown));
}

// At meltdown the tray cycles the whole animation strip, capped for mild. A momentary face
// replaces it with one frame. Once that face expires, reduced motion leaves only the still heat
// face.
TEST_F(AppModelFacesTest, OnlyThePlainHeatFaceIsAnimated) {
    tick(90);
    const std::vector<PeaFace> strip = PeaAnimation::menuBarFrames(HeatState::meltdown);
    ASSERT_GT(strip.size(), 1U);
    EXPECT_EQ(model->menuBarFrames().size(), strip.size());
    EXPECT_EQ(model->menuBarFrames().front(), strip.front().cappedForMild());

    model->showMomentary(FaceState::grateful, 3);
    EXPECT_EQ(model->menuBarFrames(), std::vector<PeaFace>{mood(FaceState::grateful)});
    world.advance(3);
    model->updateDisplayOptions(true, false);
    EXPECT_EQ(model->menuBarFrames(), std::vector<PeaFace>{heatFace()});
}

TEST_F(AppModelFacesTest, TheLoopFacesHoldEveryHeatFrameTheTrayShowsInEitherVoice) {
    for (const Personality personality : {Personality::mild, Personality::gremlin}) {
        settings->setPersonality(personality);
        // The loop faces are taken once per voice, before any state is forced. Every frame shown
        // for each heat and either motion setting must already be among them.
        const std::vector<PeaFace> loops = model->menuBarLoopFaces();
        for (const HeatState state : allHeatStates) {
            model->setForcedState(state);
            // Heat falling from a meltdown shows a passing mood first.
            world.advance(10);
            ASSERT_EQ(model->overlayState(), std::nullopt);
            for (const bool reduceMotion : {false, true}) {
                model->updateDisplayOptions(reduceMotion, false);
                for (const PeaFace& frame : model->menuBarFrames()) {
                    EXPECT_THAT(loops, ::testing::Contains(frame))
                        << toString(personality) << " " << static_cast<int>(state);
                }
            }
        }
    }
}

// Unchanged options draw nothing. Turning contrast on redraws once, and refreshMenuFace with
// nothing new adds no draw.
TEST_F(AppModelFacesTest, ChangedDisplayOptionsAlwaysRedrawTheTray) {
    tick(5);
    const std::size_t before = menuFaces.size();
    model->updateDisplayOptions(false, false);
    EXPECT_EQ(menuFaces.size(), before);
    model->updateDisplayOptions(false, true);
    EXPECT_EQ(menuFaces.size(), before + 1);
    EXPECT_TRUE(model->displayOptions().increaseContrast());
    model->refreshMenuFace();
    EXPECT_EQ(menuFaces.size(), before + 1);
}

// A second face, shown 1 s into the first one's 3 s, replaces it and keeps its own 3 s: still
// there at 3.5 s in total, gone at 4.
TEST_F(AppModelFacesTest, TheNewestMomentaryFaceKeepsItsFullTime) {
    model->showMomentary(FaceState::grateful, 3);
    world.advance(1);
    model->showMomentary(FaceState::sideEye, 3);
    world.advance(2.5);
    EXPECT_EQ(model->momentaryFace(), FaceState::sideEye);
    world.advance(0.5);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);
}

// Rising into meltdown shows no face and plays no sound. Falling from it to warm shows coolingDown
// for under 1.2 s and plays one sound, as sounds are on.
TEST_F(AppModelFacesTest, FallingFromTheHeatShowsTheCoolingFaceAndPlaysTheSoundWhenAllowed) {
    settings->setSoundsEnabled(true);
    tick(0);
    model->setForcedState(HeatState::meltdown);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);
    EXPECT_EQ(world.soundsPlayed, 0);

    model->setForcedState(HeatState::warm);
    EXPECT_EQ(model->momentaryFace(), FaceState::coolingDown);
    EXPECT_EQ(world.soundsPlayed, 1);
    world.advance(1.2);
    EXPECT_EQ(model->momentaryFace(), std::nullopt);

    // From warm, or over a face already showing, nothing more.
    model->setForcedState(HeatState::chill);
    model->setForcedState(HeatState::sweating);
    model->showMomentary(FaceState::grateful, 3);
    // Falling from sweating to chill while grateful shows keeps grateful and plays no sound.
    model->setForcedState(HeatState::chill);
    EXPECT_EQ(model->momentaryFace(), FaceState::grateful);
    EXPECT_EQ(world.soundsPlayed, 1);
}

// Forcing the state the machine is already in adds no draw and leaves the line as it was.
TEST_F(AppModelFacesTest, AnUnchangedStateRedrawsNothing) {
    tick(0);
    const std::size_t before = menuFaces.size();
    const std::string line = model->line();
    model->setForcedState(HeatState::chill);
    EXPECT_EQ(menuFaces.size(), before);
    EXPECT_EQ(model->line(), line);
}

// On a cool machine at warning pressure, the 2 GiB Browser is the memory culprit and the popover
// shows the stuffed face. At critical pressure with a 512 MiB Browser, no culprit is named but
// memory still counts as full and the line says so in general terms. Normal pressure ends the full
// state.
TEST_F(AppModelFacesTest, ACoolMachineWithFullMemoryBlamesTheLargestApplication) {
    tick(5);
    feedMemory(MemoryPressure::warning, 2ULL << 30);
    ASSERT_TRUE(model->blame().memoryCulprit());
    EXPECT_EQ(model->blame().memoryCulprit()->name, "Browser");
    EXPECT_TRUE(model->blame().isMemoryFull());
    EXPECT_EQ(model->popoverFaceWithoutStyle(), PeaFace::stuffed());
    EXPECT_EQ(model->blame().displayedBlameLine(),
              Copy::memoryBlameLine(*model->blame().memoryCulprit(), Personality::mild));

    feedMemory(MemoryPressure::critical, 512ULL << 20);
    EXPECT_FALSE(model->blame().memoryCulprit());
    EXPECT_TRUE(model->blame().isMemoryFull());
    EXPECT_EQ(model->blame().displayedBlameLine(),
              "I'm not hot. I'm full. Something is holding too much memory.");

    feedMemory(MemoryPressure::normal, 2ULL << 30);
    EXPECT_FALSE(model->blame().isMemoryFull());
}

// At meltdown, even critical pressure and a 4 GiB Browser blame no memory.
TEST_F(AppModelFacesTest, AHotMachineNeverBlamesMemory) {
    tick(90);
    feedMemory(MemoryPressure::critical, 4ULL << 30);
    EXPECT_FALSE(model->blame().memoryCulprit());
    EXPECT_FALSE(model->blame().isMemoryFull());
}

// With the system as culprit, the line first blames the system in general. Once the popover is
// open, two listings 2 s apart for the same entry, the second with a higher count, make the line
// name that entry by the last part of its path.
TEST_F(AppModelFacesTest, TheSystemsOwnBusyPartIsNamedWhenTheSystemIsToBlame) {
    tick(60);
    model->ingestProcesses(processSample(world.now, 2, {{AppKey::system(), 3}}));
    ASSERT_TRUE(model->blame().culprit());
    EXPECT_EQ(model->blame().displayedBlameLine(), "It's Linux doing its own thing. Not your apps.");
    model->popoverWillOpen(false);
    world.advance(2);
    model->blame().ingestListing({{7, 0, "/usr/lib/tracker-miner-fs-3"}}, world.now);
    world.advance(2);
    model->blame().ingestListing({{7, 4, "/usr/lib/tracker-miner-fs-3"}}, world.now);
    EXPECT_EQ(model->blame().displayedBlameLine(),
              "It's Linux: tracker-miner-fs-3 is the busy one. Not your apps.");
}

// With no apps, a chill machine shows the plain heat face. With an app but no culprit, it shows
// the allClear face. Ten 90 s ticks make a culprit and the blaming face, and a pending quit
// question turns that face to askingToQuit.
TEST_F(AppModelFacesTest, TheAllClearFaceNeedsACoolMachineWithAppsButNoCulprit) {
    tick(5);
    EXPECT_EQ(model->popoverFaceWithoutStyle(), PeaFace::heat(HeatState::chill));
    model->ingestProcesses(processSample(world.now, 2, {{app("Editor"), 0.5}}));
    ASSERT_FALSE(model->blame().topApps().empty());
    PeaFace clear = face(FaceState::allClear, HeatState::chill);
    // The expected allClear face takes its sweat drops from the chill heat face.
    clear.sweatDrops = PeaFace::heat(HeatState::chill).sweatDrops;
    EXPECT_EQ(model->popoverFaceWithoutStyle(), clear);

    for (int i = 0; i < 10; ++i) {
        tick(90);
    }
    ASSERT_TRUE(model->blame().culprit());
    EXPECT_EQ(model->popoverFaceWithoutStyle(), face(FaceState::blaming, HeatState::meltdown));
    model->blame().setConfirmingQuit(app("Editor"));
    EXPECT_EQ(model->popoverFaceWithoutStyle(), face(FaceState::askingToQuit, HeatState::meltdown));
}

} // namespace
} // namespace halvrick
