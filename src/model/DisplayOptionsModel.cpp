/*
 * Stores both display options and emits changed() only when at least one differs, so views redraw
 * on real changes alone.
 */
#include "model/DisplayOptionsModel.h"

namespace halvrick {

bool DisplayOptionsModel::set(bool reduceMotion, bool increaseContrast) {
    if (reduceMotion == reduceMotion_ && increaseContrast == increaseContrast_) {
        return false;
    }
    reduceMotion_ = reduceMotion;
    increaseContrast_ = increaseContrast;
    emit changed();
    return true;
}

} // namespace halvrick
