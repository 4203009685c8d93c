#include "ui/MenuChain.h"

#include <QMenu>

namespace halvrick::MenuChain {

void close(QMenu& menu) {
    for (QMenu* open = &menu; open; open = qobject_cast<QMenu*>(open->parentWidget())) {
        if (open->isVisible()) {
            open->hide();
        }
    }
}

void closeOnChoice(QMenu& menu) {
    // The menu hears of its item before the item's own handlers do.
    QObject::connect(&menu, &QMenu::triggered, &menu, [&menu] { close(menu); });
}

} // namespace halvrick::MenuChain
