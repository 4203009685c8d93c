/*
 * Keeps in bubbleContent_ what the bubble holds and decides, on each model event, what goes to the
 * bubble, the notch peek or the popover through Surfaces. The ranking is kept by checks at each
 * entry: a heads-up gives way to a prompt or a reminder, and a reminder to the prompt and to
 * resting. Surfaces::closeBubble() reports bubbleDidClose() from inside itself, so closing_ and
 * retryAfterClosing_ put off showing what waits until the outer close has finished. The only
 * scheduled task is a heads-up's close timer, which any new content or close cancels first; stop()
 * sets a flag every presenting path checks.
 */
#include "menubar/BubbleRouter.h"

#include "ui/PlainText.h"

#include <utility>

namespace halvrick {

std::string_view toString(BubbleContent content) {
    switch (content) {
    case BubbleContent::none:
        return "none";
    case BubbleContent::headsUp:
        return "headsUp";
    case BubbleContent::restPrompt:
        return "restPrompt";
    case BubbleContent::reminder:
        return "reminder";
    }
    // Reached only by a value outside the enum's four.
    return "none";
}

// self_ points at this router; cards' taps hold it weakly, so a tap after destruction finds
// nothing to lock.
BubbleRouter::BubbleRouter(Surfaces& surfaces, const Inputs& inputs, Scheduler& scheduler)
    : surfaces_(surfaces), inputs_(inputs), scheduler_(scheduler),
      self_(std::make_shared<BubbleRouter*>(this)) {}

// The close task's lambda holds a raw `this`, so it must not run once the router is gone.
BubbleRouter::~BubbleRouter() {
    cancelCloseTask();
}

bool BubbleRouter::showHeadsUp(const std::string& message, const PeaFace& face, double duration) {
    if (stopped_ || surfaces_.isPopoverShown() || bubbleContent_ == BubbleContent::restPrompt ||
        bubbleContent_ == BubbleContent::reminder) {
        return false;
    }
    // Closing first lets the prompt or reminder waiting behind an old heads-up take the bubble,
    // which the next check then respects.
    closeBubble();
    // Closing may have let a waiting prompt or reminder into the bubble, and both outrank a heads-up.
    if (bubbleContent_ != BubbleContent::none) {
        return false;
    }
    HeadsUpCard card;
    card.message = PlainText::shown(message);
    card.face = face;
    // Heads-ups are always in colour.
    card.style = PeaStyle{false, inputs_.increaseContrast()};
    card.animate = !inputs_.reduceMotion();
    card.onTap = [weak = std::weak_ptr<BubbleRouter*>(self_)] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        Surfaces& surfaces = (*self)->surfaces_;
        if (surfaces.isPopoverShown()) {
            surfaces.closePopover();
        } else {
            surfaces.showPopover();
        }
    };
    // The peek is tried first; when it is off, or showPeek() finds no notch, the heads-up falls
    // back to the bubble.
    if (inputs_.notchPeekEnabled() && surfaces_.showPeek(card, duration)) {
        return true;
    }
    presentBubble(BubbleContent::headsUp, card, duration);
    // presentBubble() may do nothing, when stopped or without a status item, so the result is read
    // back from the state.
    return bubbleContent_ == BubbleContent::headsUp;
}

void BubbleRouter::restPhaseChanged(RestPhase phase) {
    if (stopped_) {
        return;
    }
    switch (phase) {
    case RestPhase::idle:
    case RestPhase::active:
    case RestPhase::snoozed:
    case RestPhase::breakTaken:
        if (bubbleContent_ == BubbleContent::restPrompt) {
            closeBubble();
        }
        // The breathing exercise lives in the popover.
        if (inputs_.isCoolDownRunning() && !surfaces_.isPopoverShown()) {
            surfaces_.showPopover();
            return;
        }
        break;
    case RestPhase::prompting:
        if (surfaces_.isPopoverShown()) {
            // The popover shows its own rest card.
            return;
        }
        presentDue(BubbleContent::restPrompt);
        break;
    case RestPhase::resting:
        // The screen is left alone during a break; a trayless program's window stays where it is.
        closeBubble();
        if (!surfaces_.popoverIsWindow()) {
            surfaces_.closePopover();
        }
        break;
    }
    // Runs after every phase except prompting with the popover open and a cool-down opening the
    // popover; reminderMayShow() itself keeps the reminder out during resting or a prompt.
    showReminderIfPossible();
}

void BubbleRouter::reminderChanged() {
    if (reminderMayShow()) {
        presentDue(BubbleContent::reminder);
    } else if (!inputs_.hasActiveReminder() && bubbleContent_ == BubbleContent::reminder) {
        // An active reminder that may not show now is left alone; only one that was cleared is
        // taken out of the bubble.
        closeBubble();
    }
}

void BubbleRouter::showReminderIfPossible() {
    if (reminderMayShow()) {
        presentBubble(BubbleContent::reminder, std::nullopt, std::nullopt);
    }
}

bool BubbleRouter::reminderMayShow() const {
    return !stopped_ && inputs_.hasActiveReminder() && !surfaces_.isPopoverShown() &&
           bubbleContent_ != BubbleContent::restPrompt && inputs_.restPhase() != RestPhase::resting;
}

void BubbleRouter::presentDue(BubbleContent content) {
    if (!surfaces_.popoverIsWindow()) {
        presentBubble(content, std::nullopt, std::nullopt);
    } else if (!stopped_) {
        // The window shows it as its card. Only a message coming due brings it back: what was waiting
        // when the person closed it does not.
        surfaces_.showWindowQuietly();
    }
}

void BubbleRouter::presentBubble(BubbleContent content, const std::optional<HeadsUpCard>& headsUp,
                                 std::optional<double> duration) {
    if (stopped_ || !surfaces_.hasStatusItem()) {
        return;
    }
    // A prompt or a reminder closes any peek, so no heads-up stays beside it.
    if (content != BubbleContent::headsUp) {
        surfaces_.closePeek();
    }
    bubbleContent_ = content;
    surfaces_.presentBubble(content, headsUp);
    // Any new content cancels the previous timer; only a given duration schedules another.
    cancelCloseTask();
    if (duration) {
        // The task clears its own handle before closing, so closeBubble()'s cancelCloseTask() does
        // not cancel the task that is running.
        closeTask_ = scheduler_.after(*duration, [this] {
            closeTask_.reset();
            closeBubble();
        });
    }
}

void BubbleRouter::closeBubble() {
    cancelCloseTask();
    // The content is cleared even when no bubble is on show.
    bubbleContent_ = BubbleContent::none;
    if (!surfaces_.isBubbleShown() || closing_) {
        return;
    }
    // The bubble reports its closing from inside; a waiting reminder is shown once it is fully closed.
    closing_ = true;
    surfaces_.closeBubble();
    closing_ = false;
    if (std::exchange(retryAfterClosing_, false)) {
        showWaiting();
    }
}

void BubbleRouter::bubbleDidClose() {
    cancelCloseTask();
    bubbleContent_ = BubbleContent::none;
    // Inside closeBubble(): the retry is left to it, to run once the surface's close has returned.
    if (closing_) {
        retryAfterClosing_ = true;
        return;
    }
    showWaiting();
}

void BubbleRouter::popoverDidClose() {
    showWaiting();
}

// The prompt outranks the reminder: it is tried first, and the reminder only when the prompt
// cannot be shown.
void BubbleRouter::showWaiting() {
    if (!stopped_ && inputs_.restPhase() == RestPhase::prompting && !surfaces_.isPopoverShown() &&
        bubbleContent_ != BubbleContent::restPrompt) {
        presentBubble(BubbleContent::restPrompt, std::nullopt, std::nullopt);
        return;
    }
    showReminderIfPossible();
}

void BubbleRouter::stop() {
    stopped_ = true;
    closeBubble();
    surfaces_.closePeek();
}

void BubbleRouter::cancelCloseTask() {
    if (closeTask_) {
        scheduler_.cancel(*closeTask_);
        closeTask_.reset();
    }
}

} // namespace halvrick
