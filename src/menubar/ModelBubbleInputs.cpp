/*
 * Answers the bubble router's questions by reading the rest, reminder, display-option and settings
 * objects on every call, so nothing is cached and each answer reflects the model at that moment.
 */
#include "menubar/ModelBubbleInputs.h"

#include "model/DisplayOptionsModel.h"
#include "model/ReminderModel.h"
#include "model/RestModel.h"
#include "model/SettingsStore.h"

namespace halvrick {

bool ModelBubbleInputs::isCoolDownRunning() const {
    return rest_.coolDown().has_value();
}

bool ModelBubbleInputs::hasActiveReminder() const {
    return reminders_.active().has_value();
}

RestPhase ModelBubbleInputs::restPhase() const {
    return rest_.restPhase();
}

bool ModelBubbleInputs::increaseContrast() const {
    return options_.increaseContrast();
}

bool ModelBubbleInputs::reduceMotion() const {
    return options_.reduceMotion();
}

bool ModelBubbleInputs::notchPeekEnabled() const {
    return settings_.notchPeekEnabled();
}

} // namespace halvrick
