/*
 * Holds the popover's four message cards (reminder, heads-up, evening summary, weekly-summary
 * offer) in one column with at most one visible, plus a HeldRoom that can keep a blank in a card's
 * place. refresh() fills the chosen card from the model, ends any kept room and switches
 * visibility. say() speaks a card once per message key, checked against SpokenMessages, whether a
 * show event or a refresh of an already visible slot triggers it. shareSpeech() swaps in the
 * record and keys shared with the status item, so both sides check one record.
 */
#include "menubar/PopoverCardSlot.h"

#include "menubar/EveningCardView.h"
#include "menubar/MessageKeys.h"
#include "menubar/ReminderBubbleView.h"
#include "menubar/SpokenMessages.h"
#include "ui/PlainText.h"
#include "model/AppModel.h"
#include "model/Copy.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/HeldRoom.h"
#include "ui/RoundedPanel.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// Caps the reminder card's visible lines; spokenText() still reads the whole reminder.
constexpr int reminderCardLines = 4;

RoundedPanel* hiddenPanel(QWidget* parent) {
    // Starts with a default-constructed colour; applyLooks() in the constructor sets the real tint
    // from the palette.
    auto* panel = new RoundedPanel({QColor(), 10, std::nullopt, 1}, parent);
    panel->hide();
    return panel;
}

} // namespace

PopoverCardSlot::PopoverCardSlot(AppModel& model, const PopoverActions& actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(actions), spoken_(std::make_shared<SpokenMessages>()),
      keys_(std::make_shared<MessageKeys>(model_)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    reminderPanel_ = hiddenPanel(this);
    auto* reminderLayout = new QVBoxLayout(reminderPanel_);
    reminderLayout->setContentsMargins(10, 10, 10, 10);
    reminder_ = new ReminderBubbleView(model_.reminders(), model_.displayOptions(), reminderPanel_);
    // A long reminder leaves room for the rest of the popover; the editor has the whole text.
    reminder_->setTextLines(reminderCardLines);
    reminderLayout->addWidget(reminder_);
    stack->addWidget(reminderPanel_);

    headsUpPanel_ = hiddenPanel(this);
    auto* headsUpLayout = new QVBoxLayout(headsUpPanel_);
    headsUpLayout->setContentsMargins(10, 10, 10, 10);
    headsUp_ = Theme::label(headsUpPanel_, TextStyle::callout);
    headsUp_->setWordWrap(true);
    headsUpLayout->addWidget(headsUp_);
    stack->addWidget(headsUpPanel_);

    // Starts on an empty summary, which fill() replaces once the model has one.
    evening_ = new EveningCardView(
        EveningSummary{}, model_.habits(), [this] { PopoverActions::call(actions_.openHistory); }, this);
    evening_->hide();
    stack->addWidget(evening_);

    wrappedPanel_ = hiddenPanel(this);
    auto* wrappedRow = new QHBoxLayout(wrappedPanel_);
    wrappedRow->setContentsMargins(10, 10, 10, 10);
    QLabel* wrapped = Theme::label(wrappedPanel_, TextStyle::callout);
    wrapped->setText(QStringLiteral("Your Zurez Erazuri is ready 🎉"));
    wrapped->setWordWrap(true);
    wrappedRow->addWidget(wrapped, 1);
    wrappedOpen_ = new QPushButton(QStringLiteral("Open"), wrappedPanel_);
    wrappedOpen_->setFont(Theme::font(TextStyle::body, wrappedOpen_->font(), true));
    connect(wrappedOpen_, &QPushButton::clicked, this, [this] { PopoverActions::call(actions_.openWrapped); });
    wrappedRow->addWidget(wrappedOpen_);
    stack->addWidget(wrappedPanel_);
    room_ = new HeldRoom(this);
    stack->addWidget(room_);

    applyLooks();
    // Stays hidden until refresh() is given a card other than none.
    hide();
}

PopoverCardSlot::~PopoverCardSlot() = default;

void PopoverCardSlot::shareSpeech(std::shared_ptr<SpokenMessages> spoken, std::shared_ptr<MessageKeys> keys) {
    spoken_ = std::move(spoken);
    keys_ = std::move(keys);
}

void PopoverCardSlot::fill(PopoverCard card) {
    switch (card) {
    case PopoverCard::reminder:
        reminder_->refresh();
        break;
    case PopoverCard::headsUp:
        Theme::setTextIfChanged(*headsUp_, PlainText::shown(model_.headsUpMessage().value_or("")));
        break;
    case PopoverCard::evening:
        // Only a different summary is set, so an unchanged card is not rebuilt on every fill.
        if (model_.habits().eveningSummary() && !(*model_.habits().eveningSummary() == evening_->summary())) {
            evening_->setSummary(*model_.habits().eveningSummary());
        }
        break;
    // The weekly-summary card's text is fixed, and no card has nothing to fill.
    case PopoverCard::none:
    case PopoverCard::wrapped:
        break;
    }
}

QWidget* PopoverCardSlot::cardView(PopoverCard card) const {
    switch (card) {
    case PopoverCard::reminder:
        return reminderPanel_;
    case PopoverCard::headsUp:
        return headsUpPanel_;
    case PopoverCard::evening:
        return evening_;
    case PopoverCard::wrapped:
        return wrappedPanel_;
    case PopoverCard::none:
        break;
    }
    return nullptr;
}

QString PopoverCardSlot::spokenText(PopoverCard card) {
    if (card == PopoverCard::reminder) {
        // The whole reminder, not the lines the card has room for.
        const std::optional<Reminder>& reminder = model_.reminders().active();
        // The prefix plus the plain reminder text, or an empty string when no reminder is active.
        return reminder ? QString::fromUtf8(Copy::reminderPrefix.data(), Copy::reminderPrefix.size()) +
                              PlainText::shown(reminder->text)
                        : QString();
    }
    // Other cards are filled first, so the text read from the view matches the model even when the
    // card is hidden.
    fill(card);
    const QWidget* view = cardView(card);
    return view ? Accessibility::shownText(*view) : QString();
}

std::optional<std::string> PopoverCardSlot::messageKey(PopoverCard card) const {
    switch (card) {
    case PopoverCard::reminder:
        return keys_->reminder();
    case PopoverCard::headsUp:
        return keys_->headsUp();
    case PopoverCard::evening:
        return keys_->evening();
    case PopoverCard::wrapped:
        return keys_->wrapped();
    case PopoverCard::none:
        break;
    }
    return std::nullopt;
}

void PopoverCardSlot::say(PopoverCard card) {
    const std::optional<std::string> key = messageKey(card);
    // A card with no message, or with one already said here or by a bubble sharing the record,
    // stays silent.
    if (!key || spoken_->wasSaid(*key)) {
        return;
    }
    AccessibleAnnouncer announcer(*this);
    spoken_->say(*key, spokenText(card), announcer);
}

void PopoverCardSlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // While a blank keeps the room the card is gone, so nothing is said.
    if (!keepsRoom()) {
        say(card_);
    }
}

void PopoverCardSlot::keepRoom() {
    // With no card there is no height to keep.
    if (QWidget* view = cardView(card_)) {
        room_->keep(*view);
    }
}

bool PopoverCardSlot::keepsRoom() const {
    return room_->kept();
}

void PopoverCardSlot::refresh(PopoverCard card) {
    if (card != PopoverCard::reminder) {
        // The reminder card follows its model itself.
        fill(card);
    }
    // Read before release(), so a kept blank still counts as a change when the card kind is the
    // same.
    const bool wasBlank = keepsRoom();
    room_->release();
    // Same card and no blank: visibility stays as it is, and only a message with a new key gets
    // spoken.
    if (card == card_ && !wasBlank) {
        // The same kind of card with a new message (a reminder that came due again) is said as well.
        if (isVisible()) {
            say(card_);
        }
        return;
    }
    card_ = card;
    // Exactly one card panel is visible, or none for PopoverCard::none.
    reminderPanel_->setVisible(card == PopoverCard::reminder);
    headsUpPanel_->setVisible(card == PopoverCard::headsUp);
    evening_->setVisible(card == PopoverCard::evening);
    wrappedPanel_->setVisible(card == PopoverCard::wrapped);
    const bool wasVisible = isVisible();
    // Showing a hidden slot triggers showEvent(), which does the speaking in that case.
    setVisible(card != PopoverCard::none);
    // A slot that was already on show gets no show event for its new card.
    if (wasVisible && isVisible()) {
        say(card_);
    }
}

void PopoverCardSlot::applyLooks() {
    const QPalette& p = palette();
    // The tints come from the palette, so changeEvent() recomputes them when it changes.
    reminderPanel_->setLook({Theme::accent(p, 0.12), 10, std::nullopt, 1});
    headsUpPanel_->setLook({Theme::colour(Theme::Colour::orange, p, 0.15), 10, std::nullopt, 1});
    wrappedPanel_->setLook({Theme::colour(Theme::Colour::green, p, 0.12), 10, std::nullopt, 1});
}

void PopoverCardSlot::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Both the widget's and the application's palette changes recolour the panels.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyLooks();
    }
}

} // namespace halvrick
