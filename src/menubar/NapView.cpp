/*
 * Builds the break card shown in the popover during a rest and keeps it current: a ring dial whose
 * fill tracks how much of the required idle time has passed, a title, a countdown and an end
 * button. Every relevant model signal only asks the refresher for a refresh, and refresh() rereads
 * everything from the model, so signals arriving in any order end in the same state. Ending the
 * break goes through the rest model and is announced only when it really ended.
 */
#include "menubar/NapView.h"

#include "model/AppModel.h"
#include "model/Copy.h"
#include "ui/RingDial.h"
#include "ui/Theme.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace halvrick {

namespace {

// The card's own words.
const QString napTitle = QStringLiteral("Shh. Recovering.");
const QString almostThere = QStringLiteral("Almost there…");
const QString endTitle = QStringLiteral("End break");
const QString breakEnded = QStringLiteral("Break ended.");

// Of the display options, only contrast reaches the pea's style on this card.
PeaStyle styleFor(const AppModel& model) {
    return PeaStyle{false, model.displayOptions().increaseContrast()};
}

// The popover's own pea dozes along only while someone can see it.
bool animates(const AppModel& model) {
    return model.isPopoverOpen() && !model.displayOptions().reduceMotion();
}

} // namespace

NapView::NapView(AppModel& model, QWidget* parent, std::shared_ptr<Announcer> announcer)
    : QWidget(parent), model_(model), announcer_(std::move(announcer)),
      refresher_(*this, [this] { refresh(); }) {
    // With no announcer given, the view speaks through one of its own, so endBreak() can always
    // call announce.
    if (!announcer_) {
        announcer_ = std::make_shared<AccessibleAnnouncer>(*this);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Built with the current face, style and animation so the first paint matches; refresh() keeps
    // them in step from then on.
    dial_ = new RingDial(Theme::Colour::green, true, model_.styled(model_.popoverFaceWithoutStyle()),
                         styleFor(model_), animates(model_), this);
    column->addWidget(dial_, 0, Qt::AlignHCenter);

    QLabel* title = Theme::label(this, TextStyle::headline);
    title->setText(napTitle);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    countdown_ = Theme::label(this, TextStyle::callout, Theme::Tone::secondary);
    countdown_->setAlignment(Qt::AlignHCenter);
    countdown_->setWordWrap(true);
    column->addWidget(countdown_);

    end_ = new QPushButton(endTitle, this);
    end_->setToolTip(endTitle);
    connect(end_, &QPushButton::clicked, this, &NapView::endBreak);
    column->addWidget(end_, 0, Qt::AlignHCenter);

    // Signals only request a refresh, and refresher_ decides when refresh() runs.
    const auto request = [this] { refresher_.request(); };
    for (const auto signal :
         {&AppModel::isPopoverOpenChanged, &AppModel::stateChanged, &AppModel::momentaryFaceChanged,
          &AppModel::samplingFailedChanged, &AppModel::isDozingChanged}) {
        connect(&model_, signal, this, request);
    }
    connect(&model_.displayOptions(), &DisplayOptionsModel::changed, this, request);
    for (const auto signal :
         {&RestModel::restRemainingChanged, &RestModel::restPhaseChanged, &RestModel::coolDownChanged}) {
        connect(&model_.rest(), signal, this, request);
    }
    connect(&model_.settings(), &SettingsStore::personalityChanged, this, request);
    // One direct refresh fills the card before any signal arrives.
    refresh();
}

double NapView::progress(std::optional<double> remaining, double required) {
    // A required time of zero (or nonsense) has nothing to fill against.
    if (!remaining || !(required > 0)) {
        return 0;
    }
    // With 30 s left of 120 required, done is 1 − 0.25 = 0.75. When more time is left than
    // required, done is negative and clamps to 0.
    const double done = 1 - *remaining / required;
    // A NaN would pass through std::clamp unchanged, so it is caught first and mapped to 0.
    return std::isnan(done) ? 0 : std::clamp(done, 0.0, 1.0);
}

void NapView::refresh() {
    const std::optional<double> remaining = model_.rest().restRemaining();
    dial_->setProgress(progress(remaining, model_.config().restRequiredIdle));
    AnimatedPeaView& pea = dial_->pea();
    pea.setFace(model_.styled(model_.popoverFaceWithoutStyle()));
    pea.setStyle(styleFor(model_));
    pea.setAnimating(animates(model_));
    Theme::setTextIfChanged(*countdown_, countdownText(remaining));
}

QString NapView::countdownText(std::optional<double> remaining) {
    // Zero, negative or unknown remaining time shows the "almost there" line in place of a
    // countdown.
    return remaining && *remaining > 0 ? QString::fromStdString(Copy::restCountdown(*remaining))
                                       : almostThere;
}

void NapView::endBreak() {
    // A card left over from a break that already ended touches nothing and says nothing.
    if (model_.rest().endBreak()) {
        announcer_->announce(breakEnded);
    }
}

} // namespace halvrick
