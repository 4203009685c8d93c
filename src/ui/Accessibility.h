#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace halvrick {

// What a screen reader gets of the windows: each window read as a window with its title, the popover
// among the application's windows, a bubble's words spoken as it appears, a window opened for the
// keyboard starting on a control that names itself, a painted card read by a role of its own. Main
// thread only.
namespace Accessibility {

// Qt reads a top-level window built on a plain QWidget as a nameless pane and leaves popups out of the
// application's windows; from this call on, such a window reads as a window and an open popup is listed.
// Once the application object exists, before the first window is made; a second call does nothing.
void install();

// Reads `widget`, a plain QWidget or a class of its own on it, as `role` from now on, whenever its
// interface was made. Without a role such a widget reads as a window while it is one and as a pane
// once it is placed in another, whatever it was when it was first asked for.
void setRole(QWidget& widget, QAccessible::Role role);

// The texts of the labels under `root` that are not hidden, one a line, in the order they were made:
// what a card or bubble shows, for the one sentence a screen reader says of it.
QString shownText(const QWidget& root);

// Puts the focus on the first control Tab reaches in `window` that has a name, passing over the panes
// and scroll areas before it; leaves a focus already placed alone.
void focusFirstControl(QWidget& window);

} // namespace Accessibility

} // namespace halvrick
