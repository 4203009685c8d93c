/*
 * Chooses where the keyboard focus should land when widgets inside a scope change. The constructor
 * records the focus widget, if it lies in the scope, along with the scope's Tab stops after it and
 * before it, nearest first. heir() checks which of those, and of the counterparts it is given, are
 * named controls now, and feeds the answers to the pure decision focusHeir(). settle() applies the
 * choice through a given move, or through setFocus, and falls back to the window's first control.
 * letGo() clears the focus from a subtree that is going away. A FocusHeir must therefore be made
 * before the change and settled after it.
 */
#include "ui/FocusHeir.h"

#include "ui/Accessibility.h"

#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <algorithm>
#include <optional>

namespace halvrick {

namespace {

// Declared first because the widget and layout walks call each other.
void collectTabStops(QWidget* widget, std::vector<QWidget*>& stops);

// Layout items are visited in layout order; items that hold neither a widget nor a layout are
// skipped.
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
    // Both bits of Qt::TabFocus must be set; StrongFocus and WheelFocus include them.
    if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
        stops.push_back(widget);
    }
    // A scroll area is searched through its content widget, and a stacked widget through every
    // page, hidden ones included; any other widget is searched through its layout only.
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

// Index of the first true entry, or nothing when no entry is true or the list is empty.
std::optional<std::size_t> firstTaking(const std::vector<bool>& takes) {
    const auto at = std::find(takes.begin(), takes.end(), true);
    if (at == takes.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - takes.begin());
}

bool takes(const QWidget* widget) {
    return widget && Accessibility::isNamedControl(*widget);
}

std::vector<bool> taking(const std::vector<QPointer<QWidget>>& widgets) {
    std::vector<bool> result;
    for (const QPointer<QWidget>& widget : widgets) {
        result.push_back(takes(widget));
    }
    return result;
}

} // namespace

FocusHeirChoice focusHeir(const FocusHeirFacts& facts) {
    using From = FocusHeirChoice::From;
    if (facts.focusStays) {
        return {From::stay, 0};
    }
    // Priority order: counterparts first, then the stops below the old focus, then those above it.
    for (const auto& [from, list] :
         {std::pair{From::counterpart, &facts.counterparts}, std::pair{From::below, &facts.below},
          std::pair{From::above, &facts.above}}) {
        if (const std::optional<std::size_t> index = firstTaking(*list)) {
            return {from, *index};
        }
    }
    return {From::nowhere, 0};
}

FocusHeir::FocusHeir(QWidget& scope) : scope_(scope) {
    QWidget* focus = scope.window()->focusWidget();
    // When the focus is outside the scope, had_ stays false, and heir() and settle() do nothing.
    if (!focus || (focus != &scope && !scope.isAncestorOf(focus))) {
        return;
    }
    had_ = true;
    focus_ = focus;
    const std::vector<QWidget*> stops = tabStops(scope);
    const auto at = std::find(stops.begin(), stops.end(), focus);
    // When the focus widget is not among the Tab stops, below_ and above_ stay empty, leaving only
    // staying or a counterpart.
    if (at == stops.end()) {
        return;
    }
    below_.assign(at + 1, stops.end());
    // Stops above run nearest first: with stops [a, b, c, d] and the focus on c, below_ is [d] and
    // above_ is [b, a].
    above_.assign(std::make_reverse_iterator(at), stops.rend());
}

bool FocusHeir::focusStays() const {
    // Staying needs only that the old focus is still shown in its window and enabled; it need not
    // be a named control.
    return focus_ && focus_->isVisibleTo(focus_->window()) && focus_->isEnabled();
}

void FocusHeir::letGo(QWidget& going) const {
    if (focus_ && (focus_ == &going || going.isAncestorOf(focus_))) {
        // The focus is cleared only when `going` is the focus widget or one of its ancestors.
        focus_->clearFocus();
    }
}

QWidget* FocusHeir::heir(const std::vector<QWidget*>& counterparts) const {
    if (!had_) {
        return nullptr;
    }
    std::vector<bool> counterpartsTake;
    for (const QWidget* counterpart : counterparts) {
        counterpartsTake.push_back(takes(counterpart));
    }
    // The counterparts, below_ and above_ are tested now, not at construction, so changes made
    // since then count.
    const FocusHeirChoice choice =
        focusHeir({focusStays(), counterpartsTake, taking(below_), taking(above_)});
    switch (choice.from) {
    case FocusHeirChoice::From::stay:
        return focus_;
    case FocusHeirChoice::From::counterpart:
        // The index is valid because it was found in a list built from these same widgets.
        return counterparts[choice.index];
    case FocusHeirChoice::From::below:
        return below_[choice.index];
    case FocusHeirChoice::From::above:
        return above_[choice.index];
    case FocusHeirChoice::From::nowhere:
        break;
    }
    return nullptr;
}

void FocusHeir::settle(const std::vector<QWidget*>& counterparts, const Move& move) const {
    if (!had_) {
        return;
    }
    QWidget* window = scope_.window();
    QWidget* control = heir(counterparts);
    if (!control) {
        // A focus widget that is not a named control is cleared first, since focusFirstControl
        // keeps a focus only when it is one.
        if (QWidget* now = window->focusWidget(); now && !Accessibility::isNamedControl(*now)) {
            now->clearFocus();
        }
        Accessibility::focusFirstControl(*window);
        return;
    }
    // A given move decides how the control takes the focus; without one, setFocus is called only
    // when the focus is elsewhere, and OtherFocusReason makes FittingScrollView scroll the control
    // into view.
    if (move) {
        move(*control);
    } else if (window->focusWidget() != control) {
        control->setFocus(Qt::OtherFocusReason);
    }
}

// Stops are listed in layout order, which need not match the focus chain.
std::vector<QWidget*> FocusHeir::tabStops(QWidget& root) {
    std::vector<QWidget*> stops;
    collectTabStops(&root, stops);
    return stops;
}

} // namespace halvrick
