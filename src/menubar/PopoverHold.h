#pragma once

#include "menubar/PopoverLayout.h"

#include <QPoint>
#include <QPointF>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QWidget;

namespace halvrick {

class SubtreeWatch;

struct HoldFacts {
    // A key was pressed in the popover, or Tab moved its focus, since it opened.
    bool keyed = false;
    // The popover's window is the one the keyboard types into.
    bool windowActive = false;
    bool shows = false;
    // What the model wants shown now would hide the control with the focus.
    bool wouldHideFocus = false;
    // The pointer is on the popover.
    bool pointerInside = false;
    // The pointer came in, moved or pressed on the popover's window while it was not active, a moment ago:
    // a click is on its way, which activates the window only once it has landed.
    bool pointerAiming = false;
};

// Whether what would hide the keyboard's control waits for it. No key lands in a window that is not
// active: a person who went to another program holds nothing up.
bool keyboardHolds(const HoldFacts& facts);
// Whether the popover holds still for the pointer on it, so that nothing moves under a click (what comes of
// itself waits, what goes keeps its room): on the active window, or aiming at a window that its click will
// activate. A pointer left over a window that is not active, while the person works in another program,
// holds nothing up.
bool pointerHolds(const HoldFacts& facts);

// What the person's pointer and keys hold still in the popover, and the model as their own last click or
// key found it (what that input changed shows at once). It watches the popover's own widgets and the menus
// they open: the pointer from the moment it is on the window, whichever of the window's events says so
// first (its coming in, a move, a press, or the window's activation with the pointer on it), and the
// person's clicks and keys. Owned by the popover's view; main thread only.
class PopoverHold {
public:
    // How long a pointer that came in, moved or pressed on the window while another program had the
    // keyboard holds the layout for the click it aims: the press activates the window, which a busy machine
    // reports well after the press and its release. Longer than a loaded machine leaves a click waiting;
    // short beside a pointer merely left there.
    static constexpr std::chrono::milliseconds aimTime{3000};

    // `snapshot` reads the model as the popover goes by; `changed` asks the popover to refresh, as a hold
    // ends or input is noted.
    PopoverHold(QWidget& view, std::function<PopoverSnapshot()> snapshot, std::function<void()> changed);
    ~PopoverHold();

    // Whether the popover holds still, what comes of itself waiting and what goes keeping its room: for the
    // pointer (pointerHolds), or for the control the keyboard reached (updateKeyHold).
    bool holdsLayout() const;
    // Each refresh says whether what the model wants shown would hide the control with the focus, and so
    // whether that waits (keyboardHolds).
    void updateKeyHold(bool wouldHideFocus);
    bool holdsForKeyboard() const { return keyHold_; }
    // The model as the person's last click or key in the popover found it; the refresh after it takes it.
    std::optional<PopoverSnapshot> takeBeforeInput();

private:
    void watch(QWidget& widget, QEvent& event);
    // Pointer on the window at `global`; a press or release says so even where the pointer did not move.
    void pointerAt(QPointF global, bool pressed);
    void noteInput(QEvent& event);
    // The pointer left, or the popover closed: nothing waits for it any longer.
    void pointerGone();
    HoldFacts facts() const;

    QWidget& view_;
    std::function<PopoverSnapshot()> snapshot_;
    std::function<void()> changed_;
    bool pointerInside_ = false;
    // Where the pointer was last seen on the window: a widget showing under a resting pointer is no aim.
    std::optional<QPoint> pointerSeen_;
    // Runs while the pointer aims at the window that is not active.
    QTimer aim_;
    // The person's own key in the popover, or a focus they moved with the keyboard, since it opened.
    bool keyed_ = false;
    bool keyHold_ = false;
    std::optional<PopoverSnapshot> beforeInput_;
    std::unique_ptr<SubtreeWatch> watch_;
};

} // namespace halvrick
