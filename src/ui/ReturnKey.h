#pragma once

class QKeyEvent;
class QWidget;

namespace halvrick {

// Return and Enter press the button with the focus, as everywhere on the desktop, once however long the key
// is held; a view's own answer to Return (its default button) is for where no button has the focus. In a
// window with a default button, as in the desktop's dialogs, Return on a choice (a check box, a segment)
// presses the default. Every window gets this through WindowKeys; a view that answers Return itself asks
// here. Main thread only.
namespace ReturnKey {

// Return, or Enter on the keypad, with no modifier but the keypad's, pressed: a key held down repeats,
// and a repeat is no new press.
bool is(const QKeyEvent& event);

// Presses the button inside `area` that holds the focus, for a Return that came up to `area` from it;
// false when no enabled button of `area` holds the focus.
bool pressFocusedButton(const QWidget& area);

// Answers a Return that reached `window` itself, nothing inside having taken it: presses the focused
// button; on a choice, or where no button has the focus, the window's default button when it has one (a
// disabled default takes the key and does nothing), else the focused choice. False when nothing took it.
bool answerInWindow(const QWidget& window);

} // namespace ReturnKey

} // namespace halvrick
