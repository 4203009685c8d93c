#include "menubar/RestPromptView.h"

#include "core/FaceState.h"
#include "model/AppModel.h"
#include "model/Copy.h"
#include "pea/AnimatedPeaView.h"
#include "ui/Accessibility.h"
#include "ui/ReturnKey.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace halvrick {

namespace {

// The card's own words.
const QString notNowTitle = QStringLiteral("Not now");
const QString snoozeTitle = QStringLiteral("Snooze 15 min");
const QString restTitle = QStringLiteral("Let's rest (2 min)");
const QString breatheTitle = QStringLiteral("Breathe instead (1 min)");

// The three answers share one row of a 320-point bubble: a push button's usual minimum width and margins
// would push the last one out, so these take the small control size and only the width their text needs.
class AnswerButton : public QPushButton {
public:
    static constexpr int sidePadding = 8;

    AnswerButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setFont(Theme::font(TextStyle::callout, font(), true));
    }

    QSize sizeHint() const override {
        const QSize natural = QPushButton::sizeHint();
        const int compact = fontMetrics().horizontalAdvance(text()) + 2 * sidePadding;
        return {std::min(natural.width(), compact), natural.height()};
    }
    // Never narrower than the text: a row that cannot fit widens its host instead of cutting a label.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

PeaFace tiredFace(const AppModel& model) {
    return face(FaceState::tired, model.state());
}

} // namespace

RestPromptView::RestPromptView(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), refresher_(*this, [this] { refresh(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    pea_ = new AnimatedPeaView(tiredFace(model_), PeaFace::Detail::full,
                               PeaStyle{false, model_.displayOptions().increaseContrast()},
                               !model_.displayOptions().reduceMotion(), std::nullopt, this);
    pea_->setFixedSize(peaSide, peaSide);
    column->addWidget(pea_, 0, Qt::AlignHCenter);

    request_ = Theme::label(this, TextStyle::headline);
    request_->setWordWrap(true);
    request_->setAlignment(Qt::AlignHCenter);
    request_->setTextFormat(Qt::PlainText);
    column->addWidget(request_);

    const auto answer = [this](void (RestModel::*call)()) {
        return [this, call] { (model_.rest().*call)(); };
    };
    auto* answers = new QHBoxLayout;
    answers->setSpacing(12);
    answers->addStretch(1);
    notNow_ = new AnswerButton(notNowTitle, this);
    connect(notNow_, &QPushButton::clicked, this, answer(&RestModel::notNow));
    answers->addWidget(notNow_);
    snooze_ = new AnswerButton(snoozeTitle, this);
    connect(snooze_, &QPushButton::clicked, this, answer(&RestModel::snooze));
    answers->addWidget(snooze_);
    rest_ = new AnswerButton(restTitle, this);
    rest_->setDefault(true);
    connect(rest_, &QPushButton::clicked, this, answer(&RestModel::acceptRest));
    answers->addWidget(rest_);
    answers->addStretch(1);
    column->addLayout(answers);

    breathe_ = new QPushButton(breatheTitle, this);
    breathe_->setFlat(true);
    breathe_->setCursor(Qt::PointingHandCursor);
    // The model answers the prompt itself when the cool-down starts.
    connect(breathe_, &QPushButton::clicked, this, [this] { model_.rest().startCoolDown(); });
    column->addSpacing(4);
    column->addWidget(breathe_, 0, Qt::AlignHCenter);
    column->addSpacing(4);

    const auto request = [this] { refresher_.request(); };
    connect(&model_, &AppModel::stateChanged, this, request);
    connect(&model_.displayOptions(), &DisplayOptionsModel::changed, this, request);
    connect(&model_.rest(), &RestModel::restPhaseChanged, this, request);
    // The coach takes a changed rest interval on the next tick.
    connect(&model_, &AppModel::cpuLoadChanged, this, request);
    connect(&model_.settings(), &SettingsStore::personalityChanged, this, request);
    refresh();
}

void RestPromptView::refresh() {
    pea_->setFace(tiredFace(model_));
    pea_->setStyle(PeaStyle{false, model_.displayOptions().increaseContrast()});
    // Unlike the popover's own pea, this one moves in the bubble too.
    pea_->setAnimating(!model_.displayOptions().reduceMotion());
    Theme::setTextIfChanged(*request_, QString::fromStdString(Copy::restPrompt(
                                           model_.rest().restInterval(), model_.settings().personality())));
    // The card takes the focus on "Not now" where it can (the popover): a screen reader says the question
    // with it.
    if (notNow_->accessibleDescription() != request_->text()) {
        notNow_->setAccessibleDescription(request_->text());
    }
}

void RestPromptView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Qt passes the focus of a control that hides on to the next in its chain, not to the card that
    // replaced this one beside it; here, before Qt does, it goes there.
    QWidget* focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus) || !window()->isVisible() || !parentWidget()) {
        return;
    }
    for (QWidget* card : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (card == this || !card->isVisible()) {
            continue;
        }
        for (QWidget* next = card->nextInFocusChain(); next && next != card;
             next = next->nextInFocusChain()) {
            if (card->isAncestorOf(next) && Accessibility::isNamedControl(*next)) {
                next->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
    }
}

void RestPromptView::keyPressEvent(QKeyEvent* event) {
    if (ReturnKey::is(*event)) {
        if (!ReturnKey::pressFocusedButton(*this)) {
            rest_->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace halvrick
