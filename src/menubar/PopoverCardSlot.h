#pragma once

#include "menubar/PopoverActions.h"
#include "menubar/PopoverLayout.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace halvrick {

class AppModel;
class EveningCardView;
class HeldRoom;
class MessageKeys;
class SpokenMessages;
class ReminderBubbleView;
class RoundedPanel;

// The popover's one card at a time. Every card is made once and shown or hidden; with no card the
// slot is hidden and takes no room. A card that goes while the popover holds still leaves a blank of its
// height until the hold ends, so that nothing below it moves. The slot is the one speaker of its cards: a
// card's message is said once, as it first shows in the open popover or waits there under the pointer; a
// message a bubble or the status item already said is not said again.
class PopoverCardSlot : public QWidget {
public:
    PopoverCardSlot(AppModel& model, const PopoverActions& actions, QWidget* parent = nullptr);
    ~PopoverCardSlot() override;

    // Shows `card`, filled from the model; a room kept blank ends.
    void refresh(PopoverCard card);
    // The card on show has nothing left to show while the popover holds still: it goes, from the screen,
    // the keyboard and a screen reader alike, and a blank as high as it stood keeps its room until the
    // next refresh(). Nothing of it is left to answer, and no message that went is said.
    void keepRoom();
    bool keepsRoom() const;
    // What `card` says, filled from the model, whether it shows or waits its turn.
    QString spokenText(PopoverCard card);
    // Says `card`'s message unless it was said, whether the card shows or waits its turn.
    void say(PopoverCard card);
    // The message `card` shows now; none for no card.
    std::optional<std::string> messageKey(PopoverCard card) const;

    // What was said and the messages' identities, shared with the status item's bubbles (the slot has
    // its own until then).
    void shareSpeech(std::shared_ptr<SpokenMessages> spoken, std::shared_ptr<MessageKeys> keys);
    SpokenMessages& spoken() const { return *spoken_; }
    const MessageKeys& keys() const { return *keys_; }

    PopoverCard card() const { return card_; }
    const RoundedPanel& reminderCard() const { return *reminderPanel_; }
    ReminderBubbleView& reminder() const { return *reminder_; }
    const RoundedPanel& headsUpCard() const { return *headsUpPanel_; }
    const QLabel& headsUpLabel() const { return *headsUp_; }
    EveningCardView& eveningCard() const { return *evening_; }
    const RoundedPanel& wrappedCard() const { return *wrappedPanel_; }
    QPushButton& wrappedOpenButton() const { return *wrappedOpen_; }

protected:
    void changeEvent(QEvent* event) override;
    // The popover opening on a card shows it to the person now.
    void showEvent(QShowEvent* event) override;

private:
    void fill(PopoverCard card);
    QWidget* cardView(PopoverCard card) const;
    void applyLooks();

    AppModel& model_;
    const PopoverActions& actions_;
    std::shared_ptr<SpokenMessages> spoken_;
    std::shared_ptr<MessageKeys> keys_;
    PopoverCard card_ = PopoverCard::none;
    RoundedPanel* reminderPanel_;
    ReminderBubbleView* reminder_;
    RoundedPanel* headsUpPanel_;
    QLabel* headsUp_;
    EveningCardView* evening_;
    RoundedPanel* wrappedPanel_;
    QPushButton* wrappedOpen_;
    HeldRoom* room_;
};

} // namespace halvrick
