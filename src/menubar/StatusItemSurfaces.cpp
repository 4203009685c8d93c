/*
 * Passes each BubbleRouter::Surfaces request on to the StatusItemController it was built with, and
 * reaches into that controller's bubble and notch peek directly. The controller is held by
 * reference, so it must outlive this object.
 */
#include "menubar/StatusItemSurfaces.h"

#include "menubar/PopupPanel.h"
#include "menubar/StatusItemController.h"

namespace halvrick {

// A status item counts as present only when the controller shows bubbles, so on a desktop without
// bubbles this reports false even with a tray.
bool StatusItemSurfaces::hasStatusItem() const {
    return c_.showsBubbles();
}

bool StatusItemSurfaces::isPopoverShown() const {
    return c_.isPopoverShown();
}

void StatusItemSurfaces::showPopover() {
    c_.showPopover();
}

void StatusItemSurfaces::closePopover() {
    c_.closePopover();
}

bool StatusItemSurfaces::popoverIsWindow() const {
    return !c_.hasTray();
}

void StatusItemSurfaces::showWindowQuietly() {
    c_.openPopover(false, false);
}

void StatusItemSurfaces::presentBubble(BubbleContent content, const std::optional<HeadsUpCard>& headsUp) {
    c_.presentBubble(content, headsUp);
}

bool StatusItemSurfaces::isBubbleShown() const {
    return c_.bubble_->isVisible();
}

void StatusItemSurfaces::closeBubble() {
    c_.bubble_->hide();
}

// This short-circuits: without bubbles the peek is never asked, and false is returned.
bool StatusItemSurfaces::showPeek(const HeadsUpCard& card, double duration) {
    return hasStatusItem() &&
           c_.notchPeek_->show(card.message, card.face, card.style, card.animate, duration, card.onTap);
}

void StatusItemSurfaces::closePeek() {
    c_.notchPeek_->close();
}

} // namespace halvrick
