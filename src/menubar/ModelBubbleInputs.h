/*
 * Declares the adapter that feeds the bubble router from live model objects. It holds only const
 * references, so it never changes them, and each object must outlive it.
 */
#pragma once

#include "menubar/BubbleRouter.h"

namespace halvrick {

// Forward declarations are enough here because only references are held; the source file includes
// the full types.
class DisplayOptionsModel;
class ReminderModel;
class RestModel;
class SettingsStore;

// What the bubble router weighs, read from the model at the moment it asks.
class ModelBubbleInputs final : public BubbleRouter::Inputs {
public:
    ModelBubbleInputs(const RestModel& rest, const ReminderModel& reminders,
                      const DisplayOptionsModel& options, const SettingsStore& settings)
        : rest_(rest), reminders_(reminders), options_(options), settings_(settings) {}
    bool isCoolDownRunning() const override;
    bool hasActiveReminder() const override;
    RestPhase restPhase() const override;
    bool increaseContrast() const override;
    bool reduceMotion() const override;
    bool notchPeekEnabled() const override;

private:
    const RestModel& rest_;
    const ReminderModel& reminders_;
    const DisplayOptionsModel& options_;
    const SettingsStore& settings_;
};

} // namespace halvrick
