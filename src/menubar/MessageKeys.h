#pragma once

#include "core/RestPhase.h"
#include "core/Uuid.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

namespace halvrick {

class AppModel;

// The identity of each message the model has for the person now, for SpokenMessages: the shown
// reminder's id and firing (a reminder that comes due again, even at once, is a new firing), the latest
// heads-up (every line the model says is one), the evening card's day, the weekly-summary offer and the
// rest prompt, each counted as it comes. Connects to the model before the views that show the messages,
// so a message's identity is current when any view asks. Main thread only.
class MessageKeys : public QObject {
public:
    // `model` must outlive the keys.
    explicit MessageKeys(AppModel& model);

    std::optional<std::string> reminder() const;
    std::optional<std::string> headsUp() const;
    std::optional<std::string> evening() const;
    std::optional<std::string> wrapped() const;
    // The latest prompt, asked for or on its way.
    std::string restPrompt() const;

private:
    AppModel& model_;
    std::optional<Uuid> reminderShown_;
    std::uint64_t reminderFirings_ = 0;
    std::uint64_t headsUps_ = 0;
    bool wrappedShown_ = false;
    std::uint64_t wrappedOffers_ = 0;
    RestPhase phase_;
    std::uint64_t restPrompts_ = 0;
};

} // namespace halvrick
