#include "menubar/PopoverHold.h"

#include "ui/SubtreeWatch.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QSinglePointEvent>
#include <QWidget>
#include <utility>

namespace halvrick {

bool keyboardHolds(const HoldFacts& facts) {
    return facts.keyed && facts.windowActive && facts.shows && facts.wouldHideFocus;
}

bool pointerHolds(const HoldFacts& facts) {
    return facts.pointerInside && facts.shows && (facts.windowActive || facts.pointerAiming);
}

PopoverHold::PopoverHold(QWidget& view, std::function<PopoverSnapshot()> snapshot,
                         std::function<void()> changed)
    : view_(view), snapshot_(std::move(snapshot)), changed_(std::move(changed)) {
    aim_.setSingleShot(true);
    aim_.setInterval(aimTime);
    // No click came: the pointer rests on a window left for another program, and what waited shows.
    QObject::connect(&aim_, &QTimer::timeout, [this] { changed_(); });
    watch_ = std::make_unique<SubtreeWatch>(view,
                                            [this](QWidget& widget, QEvent& event) { watch(widget, event); });
}

PopoverHold::~PopoverHold() = default;

bool PopoverHold::holdsLayout() const {
    return keyHold_ || pointerHolds(facts());
}

void PopoverHold::updateKeyHold(bool wouldHideFocus) {
    HoldFacts now = facts();
    now.wouldHideFocus = wouldHideFocus;
    keyHold_ = keyboardHolds(now);
}

std::optional<PopoverSnapshot> PopoverHold::takeBeforeInput() {
    return std::exchange(beforeInput_, std::nullopt);
}

HoldFacts PopoverHold::facts() const {
    return {.keyed = keyed_,
            .windowActive = view_.isActiveWindow(),
            .shows = view_.isVisible(),
            .pointerInside = pointerInside_,
            .pointerAiming = aim_.isActive()};
}

void PopoverHold::watch(QWidget& widget, QEvent& event) {
    switch (event.type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        // The popover's menus are windows of their own: the pointer on one is not on the popover.
        if (event.isPointerEvent() && widget.window() == view_.window()) {
            const bool pressed = event.type() != QEvent::Enter && event.type() != QEvent::MouseMove;
            pointerAt(static_cast<QSinglePointEvent&>(event).globalPosition(), pressed);
        }
        break;
    case QEvent::Leave:
        if (&widget == &view_) {
            pointerGone();
        }
        break;
    case QEvent::WindowActivate:
        if (&widget == &view_) {
            // The press that activated the window may come after the activation, its pointer later still.
            const QWidget* under = QApplication::widgetAt(QCursor::pos());
            pointerInside_ = pointerInside_ || (under && (under == &view_ || view_.isAncestorOf(under)));
            aim_.stop();
            changed_();
        }
        break;
    case QEvent::WindowDeactivate:
        if (&widget == &view_) {
            // Left for another program: a pointer resting on it holds nothing.
            aim_.stop();
            changed_();
        }
        break;
    case QEvent::Hide:
        // A popover that closed under the pointer gets no leave; the next opening starts unkeyed.
        if (&widget == &view_) {
            keyed_ = false;
            keyHold_ = false;
            pointerGone();
        }
        break;
    default:
        break;
    }
    noteInput(event);
}

void PopoverHold::pointerAt(QPointF global, bool pressed) {
    const QPoint at = global.toPoint();
    // A widget that shows under a resting pointer tells of it too, without any aim.
    const bool moved = pressed || pointerSeen_ != at;
    pointerInside_ = true;
    pointerSeen_ = at;
    if (moved && !view_.isActiveWindow()) {
        aim_.start();
    }
}

void PopoverHold::pointerGone() {
    pointerInside_ = false;
    pointerSeen_.reset();
    aim_.stop();
    beforeInput_.reset();
    // What waited shows now, or as the popover opens again.
    changed_();
}

void PopoverHold::noteInput(QEvent& event) {
    const QEvent::Type type = event.type();
    const bool keyFocus = type == QEvent::FocusIn && [reason = static_cast<QFocusEvent&>(event).reason()] {
        return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
               reason == Qt::ShortcutFocusReason;
    }();
    if (type != QEvent::MouseButtonRelease && type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        !keyFocus) {
        return;
    }
    if (type == QEvent::KeyPress || keyFocus) {
        keyed_ = true;
    }
    if (!beforeInput_ && !keyFocus && (pointerInside_ || keyed_)) {
        beforeInput_ = snapshot_();
        // The refresh after the input takes what it changed; a later one must not.
        changed_();
    }
}

} // namespace halvrick
