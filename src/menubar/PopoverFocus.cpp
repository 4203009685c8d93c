#include "menubar/PopoverFocus.h"

#include "ui/Accessibility.h"

#include <QApplication>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <algorithm>

namespace halvrick {

namespace {

// The widgets Tab reaches under `widget`, shown or not, in the order its layouts show them: top to bottom,
// and left to right within a row.
void collectTabStops(QWidget* widget, std::vector<QWidget*>& stops);

void collectTabStops(QLayout* layout, std::vector<QWidget*>& stops) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget()) {
            collectTabStops(child, stops);
        } else if (QLayout* inner = item->layout()) {
            collectTabStops(inner, stops);
        }
    }
}

void collectTabStops(QWidget* widget, std::vector<QWidget*>& stops) {
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
        stops.push_back(widget);
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(widget)) {
        if (scroll->widget()) {
            collectTabStops(scroll->widget(), stops);
        }
    } else if (auto* stack = qobject_cast<QStackedWidget*>(widget)) {
        for (int i = 0; i < stack->count(); ++i) {
            collectTabStops(stack->widget(i), stops);
        }
    } else if (widget->layout()) {
        collectTabStops(widget->layout(), stops);
    }
}

} // namespace

FocusMove focusMove(const FocusFacts& facts) {
    const bool focusFree = !facts.hadFocus || !facts.focusShows;
    if (facts.header == PopoverHeader::restPrompt && (facts.opening || (facts.promptArrives && focusFree))) {
        return FocusMove::toPrompt;
    }
    if (facts.promptArrives) {
        return FocusMove::sayPrompt;
    }
    if (facts.opening) {
        // Opened on the cool-down or the break, the popover starts on its card; else on what the panel keeps.
        const bool card = facts.header == PopoverHeader::coolDown || facts.header == PopoverHeader::nap;
        return card ? FocusMove::toHeaderCard : FocusMove::stay;
    }
    return facts.hadFocus && !facts.focusShows && !facts.focusMovedOn ? FocusMove::toNeighbour
                                                                      : FocusMove::stay;
}

bool keyboardHolds(const HoldFacts& facts) {
    return facts.keyed && facts.windowActive && facts.shows && facts.wouldHideFocus;
}

bool pointerHolds(const HoldFacts& facts) {
    return facts.pointerInside && facts.windowActive && facts.shows;
}

PopoverFocus::PopoverFocus(QWidget& view) : view_(view) {}

QWidget* PopoverFocus::focusInside() const {
    QWidget* focus = view_.window()->focusWidget();
    return focus && view_.isAncestorOf(focus) ? focus : nullptr;
}

std::vector<QWidget*> PopoverFocus::tabStops() const {
    std::vector<QWidget*> stops;
    collectTabStops(&view_, stops);
    return stops;
}

void PopoverFocus::orderTabs() {
    const std::vector<QWidget*> stops = tabStops();
    for (std::size_t i = 1; i < stops.size(); ++i) {
        QWidget::setTabOrder(stops[i - 1], stops[i]);
    }
}

PopoverFocus::Before PopoverFocus::remember() const {
    Before before;
    before.focus = focusInside();
    before.hadFocus = !before.focus.isNull();
    if (!before.hadFocus) {
        return before;
    }
    const std::vector<QWidget*> stops = tabStops();
    const auto at = std::find(stops.begin(), stops.end(), before.focus.data());
    if (at == stops.end()) {
        return before;
    }
    for (auto below = at + 1; below != stops.end(); ++below) {
        before.neighbours.emplace_back(*below);
    }
    for (auto above = std::make_reverse_iterator(at); above != stops.rend(); ++above) {
        before.neighbours.emplace_back(*above);
    }
    return before;
}

bool PopoverFocus::shows(const Before& before) {
    return before.focus && before.focus->isVisibleTo(before.focus->window()) && before.focus->isEnabled();
}

bool PopoverFocus::movedOn(const Before& before) const {
    QWidget* now = focusInside();
    return now && now != before.focus && Accessibility::isNamedControl(*now);
}

void PopoverFocus::focusNeighbour(const Before& before) {
    for (const QPointer<QWidget>& neighbour : before.neighbours) {
        if (neighbour && Accessibility::isNamedControl(*neighbour)) {
            moveFocus(*neighbour);
            return;
        }
    }
    QWidget* now = focusInside();
    if (now && !Accessibility::isNamedControl(*now)) {
        now->clearFocus();
    }
    Accessibility::focusFirstControl(*view_.window());
}

bool PopoverFocus::focusFirstOf(const std::vector<QWidget*>& candidates) {
    for (QWidget* candidate : candidates) {
        if (candidate && Accessibility::isNamedControl(*candidate)) {
            moveFocus(*candidate);
            return true;
        }
    }
    return false;
}

void PopoverFocus::focusFirstControlOf(QWidget& card) {
    for (QWidget* next = card.nextInFocusChain(); next && next != &card; next = next->nextInFocusChain()) {
        if (card.isAncestorOf(next) && Accessibility::isNamedControl(*next)) {
            moveFocus(*next);
            return;
        }
    }
}

void PopoverFocus::moveFocus(QWidget& control) {
    if (QApplication::focusWidget() == &control) {
        Accessibility::sayFocus(control);
    } else {
        control.setFocus(Qt::OtherFocusReason);
    }
}

} // namespace halvrick
