#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace halvrick::accessibletree {

// Turns on what the application turns on at start: windows read as windows, open popups listed. The
// offscreen platform has no accessibility bridge, so Qt posts no events here; tests read the tree.
void activate();

// The controls and fields in `window`'s tree, as a screen reader walks it, that it would read without a
// name: every shown button, box, field, tab or other focusable item whose name is empty. Each is
// described by its role, class and place, for the failure message. The window must be shown.
QStringList unnamedControls(QWidget& window);

// Fails the test unless `window` reads as a window (or dialog) named by its title, and names every
// control in it.
void expectReadable(QWidget& window, QAccessible::Role role = QAccessible::Window);

} // namespace halvrick::accessibletree
