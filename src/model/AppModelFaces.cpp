/*
 * Chooses the pea faces for the menu bar and the popover. overlayState ranks the temporary states,
 * and menuBarFace and popoverFaceWithoutStyle build on it. styled caps a face for the mild
 * personality. refreshMenuFace pushes a face to onMenuFaceChange only when it differs from the
 * last one sent, so callers can invoke it after any change.
 */
#include "core/PeaAnimation.h"
#include "model/AppModel.h"
#include "model/AppServices.h"
#include "model/Copy.h"

#include <QPointer>

namespace halvrick {

// Priority, highest first: cool-down, then a momentary face, then the rest phase, then a sampling
// failure, then dozing. nullopt means there is no overlay.
std::optional<FaceState> AppModel::overlayState() const {
    if (const std::optional<CoolDownState>& coolDown = rest_->coolDown()) {
        return coolDown->isFinished ? FaceState::wakeUpHappy : FaceState::coolingDown;
    }
    if (momentaryFace_) {
        return momentaryFace_;
    }
    switch (rest_->restPhase()) {
    case RestPhase::prompting:
        return FaceState::tired;
    case RestPhase::resting:
    case RestPhase::breakTaken:
        return FaceState::napping;
    case RestPhase::idle:
    case RestPhase::active:
    case RestPhase::snoozed:
        break;
    }
    if (samplingFailed_) {
        return FaceState::confused;
    }
    if (isDozing_) {
        return FaceState::dozing;
    }
    return std::nullopt;
}

PeaFace AppModel::styled(const PeaFace& face) const {
    return settings_.personality() == Personality::mild ? face.cappedForMild() : face;
}

PeaFace AppModel::menuBarFace() const {
    const std::optional<FaceState> overlay = overlayState();
    // Overlays that keepsHeatFaceInMenuBar accepts leave the plain heat face in the menu bar.
    if (!overlay || keepsHeatFaceInMenuBar(*overlay)) {
        return styled(PeaFace::heat(state_));
    }
    return styled(face(*overlay, state_));
}

std::vector<PeaFace> AppModel::menuBarFrames() const {
    const PeaFace current = menuBarFace();
    // The animation runs only for the plain heat face and only without reduced motion. Any other
    // face is a single frame.
    if (displayOptions_.reduceMotion() || current != styled(PeaFace::heat(state_))) {
        return {current};
    }
    std::vector<PeaFace> frames = PeaAnimation::menuBarFrames(state_);
    for (PeaFace& frame : frames) {
        frame = styled(frame);
    }
    return frames;
}

std::vector<PeaFace> AppModel::menuBarLoopFaces() const {
    std::vector<PeaFace> faces;
    // Collects every face the menu bar can loop through: for each heat state, its still face
    // followed by its frames.
    for (const HeatState state : allHeatStates) {
        faces.push_back(styled(PeaFace::heat(state)));
        for (const PeaFace& frame : PeaAnimation::menuBarFrames(state)) {
            faces.push_back(styled(frame));
        }
    }
    return faces;
}

void AppModel::refreshMenuFace() {
    const PeaFace current = menuBarFace();
    if (lastMenuFace_ && *lastMenuFace_ == current) {
        return;
    }
    lastMenuFace_ = current;
    if (onMenuFaceChange) {
        onMenuFaceChange(current);
    }
}

void AppModel::updateDisplayOptions(bool reduceMotion, bool increaseContrast) {
    // set returns false when nothing changed, and then no redraw is needed.
    if (!displayOptions_.set(reduceMotion, increaseContrast)) {
        return;
    }
    // The frames depend on the options even when the face does not: the status item must redraw.
    lastMenuFace_.reset();
    refreshMenuFace();
}

PeaFace AppModel::popoverFaceWithoutStyle() const {
    if (const std::optional<FaceState> overlay = overlayState()) {
        return face(*overlay, state_);
    }
    // After the overlays, the order is: quit confirmation, suppression note, full memory, a
    // culprit, then the all-clear face.
    if (blame_.confirmingQuit()) {
        return face(FaceState::askingToQuit, state_);
    }
    if (suppressionNote_) {
        return face(FaceState::shh, state_);
    }
    if (blame_.isMemoryFull()) {
        return PeaFace::stuffed();
    }
    if (blame_.culprit()) {
        return face(FaceState::blaming, state_);
    }
    if ((state_ == HeatState::chill || state_ == HeatState::warm) && !blame_.topApps().empty()) {
        // The all-clear face keeps the heat face's sweat drops. It is shown only in chill or warm,
        // and only with apps listed.
        PeaFace clear = face(FaceState::allClear, state_);
        clear.sweatDrops = PeaFace::heat(state_).sweatDrops;
        return clear;
    }
    return PeaFace::heat(state_);
}

void AppModel::showMomentary(FaceState face, double seconds) {
    // The generation lets only the latest momentary face clear itself. An older timer that fires
    // later leaves the newer face in place.
    const std::int64_t generation = ++momentaryGeneration_;
    publish(momentaryFace_, face, &AppModel::momentaryFaceChanged);
    refreshMenuFace();
    services_->after(seconds, [self = QPointer<AppModel>(this), generation] {
        if (self && self->momentaryGeneration_ == generation) {
            self->publish(self->momentaryFace_, std::nullopt, &AppModel::momentaryFaceChanged);
            self->refreshMenuFace();
        }
    });
}

} // namespace halvrick
