/*
 * Decides where keyboard focus goes in the popover as its content changes, and moves it there.
 * focusMove() makes a pure decision from FocusFacts. PopoverFocus records the focus before a
 * change with remember(); after the change, shows() and movedOn() report what became of it, and
 * focus goes to a neighbour, a card's first control or an awaited answer. Every move goes through
 * moveFocus(), which re-announces a control that already has focus.
 */
#include "menubar/PopoverFocus.h"

#include "ui/Accessibility.h"

#include <QApplication>
#include <utility>

namespace halvrick {

FocusMove focusMove(const FocusFacts& facts) {
    // Focus is free to take when nothing inside had it or when what had it no longer shows.
    const bool focusFree = !facts.hadFocus || !facts.focusShows;
    // Opening on a rest prompt always focuses it; a prompt that arrives later takes focus only
    // when that pulls it from no visible control.
    if (facts.header == PopoverHeader::restPrompt && (facts.opening || (facts.promptArrives && focusFree))) {
        return FocusMove::toPrompt;
    }
    if (facts.promptArrives) {
        // A prompt that cannot take focus is only said.
        return FocusMove::sayPrompt;
    }
    if (facts.opening) {
        // Opened on the cool-down or the break, the popover starts on its card; else on what the panel keeps.
        const bool card = facts.header == PopoverHeader::coolDown || facts.header == PopoverHeader::nap;
        return card ? FocusMove::toHeaderCard : FocusMove::stay;
    }
    // Focus lost with its control and not claimed since moves to a neighbour: hadFocus true,
    // focusShows false and focusMovedOn false give toNeighbour, and any other mix stays.
    return facts.hadFocus && !facts.focusShows && !facts.focusMovedOn ? FocusMove::toNeighbour
                                                                      : FocusMove::stay;
}

PopoverFocus::PopoverFocus(QWidget& view) : view_(view) {}

QWidget* PopoverFocus::focusInside() const {
    QWidget* focus = view_.window()->focusWidget();
    // Focus elsewhere in the window, or none at all, counts as none.
    return focus && view_.isAncestorOf(focus) ? focus : nullptr;
}

void PopoverFocus::orderTabs() {
    const std::vector<QWidget*> stops = FocusHeir::tabStops(view_);
    // Chains the stops in order: for A, B, C it sets A→B, then B→C; zero or one stop sets nothing.
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

PopoverFocus::Before PopoverFocus::remember() const {
    FocusHeir heir(view_);
    const bool hadFocus = heir.hadFocus();
    QWidget* focus = heir.focus();
    return Before{.heir = std::move(heir), .hadFocus = hadFocus, .focus = focus};
}

bool PopoverFocus::shows(const Before& before) {
    return before.heir.focusStays();
}

bool PopoverFocus::movedOn(const Before& before) const {
    QWidget* now = focusInside();
    // Only a different named control counts; focus landing on an unnamed widget does not.
    return now && now != before.focus && Accessibility::isNamedControl(*now);
}

void PopoverFocus::setCounterparts(std::function<std::vector<QWidget*>()> counterparts) {
    counterparts_ = std::move(counterparts);
}

void PopoverFocus::focusNeighbour(const Before& before) {
    before.heir.settle(counterparts_ ? counterparts_() : std::vector<QWidget*>{},
                       [this](QWidget& heir) { moveFocus(heir); });
}

void PopoverFocus::focusFirstControlOf(QWidget& card) {
    // Walks the focus chain from the card until it wraps back, taking the first named control
    // inside the card; a card with none leaves focus alone.
    for (QWidget* next = card.nextInFocusChain(); next && next != &card; next = next->nextInFocusChain()) {
        if (card.isAncestorOf(next) && Accessibility::isNamedControl(*next)) {
            moveFocus(*next);
            return;
        }
    }
}

void PopoverFocus::moveFocus(QWidget& control) {
    // Setting focus on the widget that already holds it would not be heard again, so it is said
    // directly instead.
    if (QApplication::focusWidget() == &control) {
        Accessibility::sayFocus(control);
    } else {
        control.setFocus(Qt::OtherFocusReason);
    }
}

void PopoverFocus::noteAsking(const std::optional<std::string>& message, QWidget* firstAnswer,
                              bool windowActive) {
    if (!message || !firstAnswer) {
        asking_.reset();
        awaitedAnswer_ = nullptr;
        return;
    }
    // The same question asked again keeps the earlier wait.
    if (message == asking_) {
        return;
    }
    asking_ = message;
    // With the window active the person is present, so nothing waits; otherwise personReturned()
    // later focuses this answer.
    awaitedAnswer_ = windowActive ? nullptr : firstAnswer;
}

void PopoverFocus::personReturned() {
    // std::exchange clears the wait, so an answer is focused at most once.
    QWidget* answer = std::exchange(awaitedAnswer_, nullptr);
    // Answered elsewhere meanwhile (its notification, the tray's menu): nothing waits any longer.
    if (answer && Accessibility::isNamedControl(*answer)) {
        moveFocus(*answer);
    }
}

} // namespace halvrick
