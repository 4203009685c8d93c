#pragma once

#include <QToolButton>

namespace halvrick {

// A tool button whose one purpose is its menu: a click, Space, Return or Down opens it, and so does a
// screen reader's press or show-menu action (what switch access and voice control send). The menu then
// has the keyboard, on its first item unless a click opened it, so that a reader says that item; Escape
// closes it and the focus is back on the button. A screen reader hears a menu button with a popup. Main
// thread only.
class MenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

    // Opens the menu once the caller has returned: the open menu runs an event loop of its own until it
    // closes, which must not hold up an accessibility request waiting for its answer.
    void openMenuLater();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Once the menu about to open shows, its first item is current.
    void startOnFirstItem();
};

} // namespace halvrick
