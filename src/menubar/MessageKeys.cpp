/*
 * Builds string keys that name each message the model shows now, so a listener can tell a new
 * message from one already spoken. The constructor watches model signals and counts arrivals. Each
 * accessor joins the current model state with its counter and returns nothing when there is no
 * such message.
 */
#include "menubar/MessageKeys.h"

#include "model/AppModel.h"

namespace halvrick {

// phase_ starts at the current phase, so a prompt already showing at construction is not counted
// as an arrival, and restPrompts_ stays 0 for it.
MessageKeys::MessageKeys(AppModel& model) : model_(model), phase_(model.rest().restPhase()) {
    const auto countReminder = [this] {
        const std::optional<Reminder>& active = model_.reminders().active();
        // Taken down and shown again, or another in its place: a new firing.
        if (active && (!reminderShown_ || *reminderShown_ != active->id)) {
            ++reminderFirings_;
        }
        reminderShown_ = active ? std::optional(active->id) : std::nullopt;
    };
    // Runs once now, so a reminder already active at construction counts as firing 1 rather than
    // 0.
    countReminder();
    connect(&model_.reminders(), &ReminderModel::activeChanged, this, countReminder);
    connect(&model_, &AppModel::headsUpMessageChanged, this, [this] {
        if (model_.headsUpMessage()) {
            // Counts each change that leaves a message in place but not one that clears it, so
            // every new line moves the key on, for example to headsUp#3.
            ++headsUps_;
        }
    });
    const auto countOffer = [this] {
        const bool ready = model_.habits().wrappedReady();
        // Only a change from false to true counts, so repeated signals while the offer is ready
        // keep the same key.
        if (ready && !wrappedShown_) {
            ++wrappedOffers_;
        }
        wrappedShown_ = ready;
    };
    countOffer();
    connect(&model_.habits(), &HabitsModel::wrappedReadyChanged, this, countOffer);
    connect(&model_.rest(), &RestModel::restPhaseChanged, this, [this] {
        const RestPhase phase = model_.rest().restPhase();
        // Counts entries into prompting, not every phase signal, so staying in prompting keeps the
        // key.
        if (phase == RestPhase::prompting && phase_ != RestPhase::prompting) {
            ++restPrompts_;
        }
        phase_ = phase;
    });
}

std::optional<std::string> MessageKeys::reminder() const {
    const std::optional<Reminder>& active = model_.reminders().active();
    if (!active) {
        return std::nullopt;
    }
    // Reminder <id> on its second firing gives "reminder:<id>#2", so the same reminder coming due
    // again reads as a new key.
    return "reminder:" + active->id.toString() + "#" + std::to_string(reminderFirings_);
}

std::optional<std::string> MessageKeys::headsUp() const {
    if (!model_.headsUpMessage()) {
        return std::nullopt;
    }
    return "headsUp#" + std::to_string(headsUps_);
}

std::optional<std::string> MessageKeys::evening() const {
    const std::optional<EveningSummary>& summary = model_.habits().eveningSummary();
    if (!summary) {
        return std::nullopt;
    }
    // Keyed by the summary's day rather than a counter, so a card for the same day stays one
    // message.
    return "evening:" + summary->dayKey;
}

std::optional<std::string> MessageKeys::wrapped() const {
    if (!model_.habits().wrappedReady()) {
        return std::nullopt;
    }
    return "wrapped#" + std::to_string(wrappedOffers_);
}

// Never empty: before any prompt it reads restPrompt#0.
std::string MessageKeys::restPrompt() const {
    return "restPrompt#" + std::to_string(restPrompts_);
}

} // namespace halvrick
