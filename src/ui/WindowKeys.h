#pragma once

#include <memory>

class QWidget;

namespace halvrick {

class KeyboardServer;

// The keys every window of ours answers alike, as the popover does. Return and Enter press the button with
// the focus; what a view makes of Return itself (a card's or a dialog's default) comes first, and is for
// where no button has the focus; in a window with a default button Return on a choice presses the default
// (ReturnKey). Space presses the focused button as it goes down. A key pressed once presses once however
// long it is held, whichever road its events take: a press of Return or Enter, or of Space where it types
// nothing, owns its key until the key is let go, and the repeats and the release go nowhere, whatever
// widget, dialog or menu they are sent to, one the press opened included. The display server says when the
// key is let go (KeyboardServer): a screen reader's bridge hands the events on without their moment, and a
// busy moment keeps Qt from marking the repeats. It covers the window it is installed on and the dialogs
// and menus that window opens. Installed by the window's shell; main thread only.
namespace WindowKeys {

// Gives `window` (a top-level widget) these keys. A second call does nothing.
void install(QWidget& window);
// Whether `widget` answers these keys: it lies in a window that has them, or in a dialog or menu opened
// from one.
bool covers(const QWidget& widget);
// Where the state of the keys is asked from now on, the application's X server until then; no key is
// owned afterwards.
void useKeyboard(std::shared_ptr<KeyboardServer> keyboard);

} // namespace WindowKeys

} // namespace halvrick
