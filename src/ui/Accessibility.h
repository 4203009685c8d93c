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

// A line of a painted card as a reader says it: ended, so that it pauses before the next instead of running
// on into it ("…of the ones I asked for 2 min").
QString spokenSentence(const QString& line);
// A caption of ours, lower case on the card, said as a sentence of its own.
QString spokenCaption(const QString& caption);

// Whether `widget` can hold the keyboard focus for a person now: a Tab stop that shows in its window, is
// enabled and reads as a control with a name (not a pane or a scroll area).
bool isNamedControl(const QWidget& widget);

// Puts the focus of `window` on a named control: the one it kept when it still is one, else the first
// Tab reaches, passing over the panes and scroll areas before it. A focus kept on a widget that was
// hidden, disabled or is no control moves. Returns where the focus is (none when `window` has no such
// control).
QWidget* focusFirstControl(QWidget& window);

// Tells a screen reader the focus is on `widget`: Qt says so only when its focus widget changes, and a
// window that opens again on the control it kept would otherwise be read by its title alone.
void sayFocus(QWidget& widget);
// Tells a screen reader that `window`, a popup, is no longer the active window as it closes: Qt says so of
// ordinary windows alone, and a reader that still takes the closed popup for the active one says nothing
// when it opens again on the control it kept.
void sayPopupClosed(QWidget& window);

} // namespace Accessibility

} // namespace halvrick
