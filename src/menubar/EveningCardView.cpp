/*
 * Builds the evening card: a still waving pea beside a bold title and a wrapped body, above a
 * Goodnight button and a flat Look back button. Goodnight asks the habits model to dismiss the
 * evening; Look back calls the history callback, which may be empty. setSummary fills the texts
 * from the copy functions and can run again on a live card. applyLook sets the blue fill and
 * border from the widget's palette and the accent on Look back, and runs again on each palette
 * change.
 */
#include "menubar/EveningCardView.h"

#include "core/DisplayText.h"
#include "core/FaceState.h"
#include "model/Copy.h"
#include "model/HabitsModel.h"
#include "pea/PeaView.h"
#include "ui/PlainText.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// Both colours are the theme's blue, drawn from the given palette at two strengths, so the card
// follows light and dark palettes.
RoundedPanel::Look cardLook(const QPalette& palette) {
    return {Theme::colour(Theme::Colour::blue, palette, 0.1), 10, Theme::colour(Theme::Colour::blue, palette, 0.22),
            1};
}

} // namespace

PeaFace EveningCardView::peaFace() { return face(FaceState::hello, HeatState::chill); }

EveningCardView::EveningCardView(EveningSummary summary, HabitsModel& habits,
                                 std::function<void()> openHistory, QWidget* parent)
    : RoundedPanel(cardLook(QPalette()), parent), habits_(habits), openHistory_(std::move(openHistory)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    // The pea is fixed at 42 by 42 and pinned to the top, so a title that wraps to more lines does
    // not move it.
    pea_ = new PeaView(peaFace(), PeaFace::Detail::full, peaStyle(), this);
    pea_->setFixedSize(42, 42);
    top->addWidget(pea_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = Theme::label(this, TextStyle::callout);
    QFont semibold = title_->font();
    semibold.setWeight(QFont::DemiBold);
    title_->setFont(semibold);
    title_->setWordWrap(true);
    texts->addWidget(title_);
    body_ = Theme::label(this, TextStyle::caption, Theme::Tone::secondary);
    body_->setWordWrap(true);
    texts->addWidget(body_);
    top->addLayout(texts, 1);
    column->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    goodnight_ = new QPushButton(QStringLiteral("Goodnight"), this);
    goodnight_->setFont(Theme::font(TextStyle::body, goodnight_->font(), true));
    // The lambdas hold this; connecting with this as the context drops them when the card is
    // destroyed.
    connect(goodnight_, &QPushButton::clicked, this, [this] { habits_.dismissEvening(); });
    buttons->addWidget(goodnight_);
    lookBack_ = new QPushButton(QStringLiteral("Look back"), this);
    lookBack_->setFont(Theme::font(TextStyle::body, lookBack_->font(), true));
    lookBack_->setFlat(true);
    connect(lookBack_, &QPushButton::clicked, this, [this] {
        // openHistory_ may be empty; then Look back does nothing.
        if (openHistory_) {
            openHistory_();
        }
    });
    buttons->addWidget(lookBack_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    applyLook();
    setSummary(summary);
}

void EveningCardView::setSummary(const EveningSummary& summary) {
    summary_ = summary;
    Theme::setTextIfChanged(*title_, QString::fromStdString(Copy::eveningTitle(summary.grade)));
    // Only a present culprit goes through DisplayText::neutralised with longestName; without one,
    // the body copy gets nullopt.
    const std::optional<std::string> culprit =
        summary.culprit ? std::optional(DisplayText::neutralised(*summary.culprit, DisplayText::longestName))
                        : std::nullopt;
    Theme::setTextIfChanged(
        *body_, PlainText::shown(Copy::eveningBody(summary.heatSeconds, summary.breaksTaken, culprit)));
}

void EveningCardView::applyLook() {
    // Re-reads palette(), so the colours follow whatever palette the card has now.
    setLook(cardLook(palette()));
    QPalette buttonText = lookBack_->palette();
    // Only Look back gets the accent text colour; Goodnight keeps its palette.
    buttonText.setColor(QPalette::ButtonText, Theme::accent(palette()));
    lookBack_->setPalette(buttonText);
}

void EveningCardView::changeEvent(QEvent* event) {
    RoundedPanel::changeEvent(event);
    // Both the widget's own palette change and the application's recolour the card.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyLook();
    }
}

} // namespace halvrick
