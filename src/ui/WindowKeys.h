#pragma once

class QWidget;

namespace halvrick {

// The keys every window of ours answers alike, as the popover does. Return and Enter press the button
// with the focus; what a view makes of Return itself (a card's or a dialog's default) comes first, and is
// for where no button has the focus. Space presses the focused button as it goes down. A key held down
// presses once: the repeats of Return, Enter and Space press no button, choose no menu item and send a
// dialog no second Return (Space still types into a field), also where a busy moment kept Qt from marking
// them as repeats. It covers the window it is installed on and the dialogs and menus that window opens.
// Installed by the window's shell; main thread only.
namespace WindowKeys {

// Gives `window` (a top-level widget) these keys. A second call does nothing.
void install(QWidget& window);
// Whether `widget` answers these keys: it lies in a window that has them, or in a dialog or menu opened
// from one.
bool covers(const QWidget& widget);

} // namespace WindowKeys

} // namespace halvrick
