/*
 * Sizes the blank to the part's height on the first keep only; later keeps only hide the part.
 */
#include "ui/HeldRoom.h"

namespace halvrick {

HeldRoom::HeldRoom(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void HeldRoom::keep(QWidget& part) {
    if (!kept()) {
        setFixedHeight(part.isHidden() ? 0 : part.height());
        show();
    }
    part.hide();
}

void HeldRoom::release() {
    hide();
}

} // namespace halvrick
