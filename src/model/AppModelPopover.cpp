/*
 * Handles the popover opening and closing. Opening publishes the open and debug flags, clears
 * blame's quit and system parts, restarts the listings and starts the breakdown sampler. It then
 * refreshes habits, evening and folder data. Closing stops the sampler, and setPopoverWatched is a
 * shorter reopen path.
 */
#include "model/AppModel.h"
#include "model/AppServices.h"

namespace halvrick {

void AppModel::popoverWillOpen(bool debugUnlocked) {
    const Date now = services_->now();
    publish(isPopoverOpen_, true, &AppModel::isPopoverOpenChanged);
    publish(debugUnlocked_, debugUnlocked, &AppModel::debugUnlockedChanged);
    habits_->refreshWrappedOffer(now);
    refreshLine();
    blame_.clearQuit();
    blame_.restartListings();
    blame_.clearSystemParts();
    services_->breakdownSampler->start(config_.processSampleInterval);
    publish(suppressionNote_, suppressionNoteFor(presence_->suppression()),
            &AppModel::suppressionNoteChanged);
    habits_->evaluateChallenges(now, true);
    habits_->restoreEvening(now);
    vitals_->refreshFolders(now);
    vitals_->measureFoldersIfNeeded(now, false, true);
    habits_->refreshEvening(now);
}

void AppModel::popoverDidClose() {
    publish(isPopoverOpen_, false, &AppModel::isPopoverOpenChanged);
    services_->breakdownSampler->stop();
    blame_.clearSystemParts();
}

void AppModel::setPopoverWatched(bool watched) {
    // Nothing to do when the watched state already matches.
    if (watched == isPopoverOpen_) {
        return;
    }
    if (!watched) {
        popoverDidClose();
        return;
    }
    // Unlike popoverWillOpen, this path leaves challenges, evening and folders alone.
    publish(isPopoverOpen_, true, &AppModel::isPopoverOpenChanged);
    habits_->refreshWrappedOffer(services_->now());
    blame_.restartListings();
    services_->breakdownSampler->start(config_.processSampleInterval);
    publish(suppressionNote_, suppressionNoteFor(presence_->suppression()),
            &AppModel::suppressionNoteChanged);
    // What it shows is read now, not at the next sweep.
    blame_.refresh(state_);
}

} // namespace halvrick
