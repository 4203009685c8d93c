#pragma once

class QKeyEvent;
class QWidget;

namespace halvrick {

// Return and Enter press the button with the focus, as everywhere on the desktop, once however long the key
// is held; a view's own answer to Return (its default button) is for where no button has the focus. Every
// window gets this through WindowKeys; a view that answers Return itself asks here. Main thread only.
namespace ReturnKey {

// Return, or Enter on the keypad, with no modifier but the keypad's, pressed: a key held down repeats,
// and a repeat is no new press.
bool is(const QKeyEvent& event);

// Presses the button inside `area` that holds the focus, for a Return that came up to `area` from it;
// false when no enabled button of `area` holds the focus.
bool pressFocusedButton(const QWidget& area);

} // namespace ReturnKey

} // namespace halvrick
