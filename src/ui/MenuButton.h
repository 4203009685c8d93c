#pragma once

#include <QToolButton>

class QMenu;

namespace halvrick {

// A tool button whose one purpose is its menu: a click, Space, Return or Down opens it, and so does a
// screen reader's press or show-menu action (what switch access and voice control send). The menu then
// has the keyboard, on its first item unless a click opened it, so that a reader says that item; Escape
// closes it and the focus is back on the button, which the reader hears. A screen reader hears a menu
// button with a popup. Main thread only.
class MenuButton : public QToolButton {
    Q_OBJECT

public:
    explicit MenuButton(QWidget* parent = nullptr);

    // Opens the menu once the caller has returned: the open menu runs an event loop of its own until it
    // closes, which must not hold up an accessibility request waiting for its answer.
    void openMenuLater();

    // Readies `menu`, about to open from `opener` by a key or an accessible action. Once it shows, its first
    // item that can be chosen is current: a reader says that item, where a menu opened on none says nothing
    // at all. Once it closes with the focus back on `opener`, the reader hears that too; else it would
    // still stand on the item, and say nothing of it when the menu opens on it again. A menu the pointer
    // opened starts on no item, as the desktop's do.
    static void openByKeys(QMenu& menu, QWidget& opener);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readyMenu();
};

} // namespace halvrick
