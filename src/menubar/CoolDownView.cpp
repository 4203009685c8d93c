/*
 * Shows the breathing cool-down as a card: a ring dial with the pea, a title, the current step and
 * round, and a Stop or Done button. Every model signal the card depends on asks refresher_ for a
 * refresh; refresh() computes a Display from the rest model's cool-down through the static
 * display() and writes it into the widgets, then says a starting exercise or a new step through
 * the announcer. updateHold() asks the rest model to keep a finished exercise while its Done
 * button has the focus in the active, visible window, and runs again on focus changes, window
 * activation, hiding and each refresh. Return presses Done once the exercise is over.
 */
#include "menubar/CoolDownView.h"

#include "model/AppModel.h"
#include "model/Copy.h"
#include "ui/ReturnKey.h"
#include "ui/RingDial.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace halvrick {

namespace {

// The card's own words.
const QString afterwards = QStringLiteral("There. Better.");
const QString roundOf = QStringLiteral("Round %1 of %2");
const QString stopTitle = QStringLiteral("Stop");
const QString doneTitle = QStringLiteral("Done");

// The explicit length means the view needs no terminating null.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

PeaStyle styleFor(const AppModel& model) {
    return PeaStyle{false, model.displayOptions().increaseContrast()};
}

// The pea moves only while the popover is open and the user has not asked for reduced motion.
bool animates(const AppModel& model) {
    return model.isPopoverOpen() && !model.displayOptions().reduceMotion();
}

} // namespace

// With no cool-down, elapsed is 0 and isOver is true. Progress is elapsed over the pattern's
// length: half the length gives 0.5, one and a half times gives 1 after the clamp, and a NaN
// quotient gives 0.
CoolDownView::Display CoolDownView::display(const std::optional<CoolDownState>& coolDown, bool reduceMotion) {
    const double elapsed = coolDown ? coolDown->elapsed : 0;
    Display shown;
    const double progress = elapsed / CoolDownPattern::totalSeconds;
    shown.progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    shown.position = CoolDownPattern::stage(elapsed);
    const bool exhaling = shown.position && shown.position->stage == CoolDownPattern::Stage::exhale;
    // The pea is swollen in every stage but exhale, and never with reduced motion.
    shown.peaScale = reduceMotion || exhaling ? 1.0 : swollenScale;
    shown.isOver = !coolDown || coolDown->isFinished;
    return shown;
}

// Past the last stage there is no position, and the card says its closing line instead.
QString CoolDownView::stepText(const std::optional<CoolDownPattern::Position>& position) {
    return position ? QString::fromStdString(Copy::coolDownStage(position->stage, position->remaining))
                    : afterwards;
}

// An announcer passed in is used as it is; without one the card speaks through its own
// accessibility.
CoolDownView::CoolDownView(AppModel& model, QWidget* parent, std::shared_ptr<Announcer> announcer)
    : QWidget(parent), model_(model), announcer_(std::move(announcer)),
      refresher_(*this, [this] { refresh(); }) {
    if (!announcer_) {
        announcer_ = std::make_shared<AccessibleAnnouncer>(*this);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    dial_ = new RingDial(Theme::Colour::blue, false, model_.styled(model_.popoverFaceWithoutStyle()),
                         styleFor(model_), animates(model_), this);
    dial_->setAccessibleName(qt(Copy::coolDownTitle));
    column->addWidget(dial_, 0, Qt::AlignHCenter);

    QLabel* title = Theme::label(this, TextStyle::headline);
    title->setText(qt(Copy::coolDownTitle));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);

    step_ = Theme::label(this, TextStyle::callout, Theme::Tone::secondary);
    step_->setAlignment(Qt::AlignHCenter);
    column->addWidget(step_);
    round_ = Theme::label(this, TextStyle::caption, Theme::Tone::tertiary);
    round_->setAlignment(Qt::AlignHCenter);
    column->addWidget(round_);

    button_ = new QPushButton(this);
    connect(button_, &QPushButton::clicked, this, &CoolDownView::stop);
    column->addWidget(button_, 0, Qt::AlignHCenter);

    // Each signal only asks refresher_; refresh() runs when the refresher calls it.
    const auto request = [this] { refresher_.request(); };
    for (const auto signal :
         {&AppModel::isPopoverOpenChanged, &AppModel::stateChanged, &AppModel::momentaryFaceChanged,
          &AppModel::samplingFailedChanged, &AppModel::isDozingChanged}) {
        connect(&model_, signal, this, request);
    }
    connect(&model_.displayOptions(), &DisplayOptionsModel::changed, this, request);
    for (const auto signal : {&RestModel::coolDownChanged, &RestModel::restPhaseChanged}) {
        connect(&model_.rest(), signal, this, request);
    }
    connect(&model_.settings(), &SettingsStore::personalityChanged, this, request);
    // Kept so the destructor can cut this one connection before the widgets go.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &CoolDownView::updateHold);
    // Fills the card at once, before any signal arrives.
    refresh();
}

CoolDownView::~CoolDownView() {
    // Its button gives up the focus as it goes, after this body: there is no card left to tell.
    disconnect(focusWatch_);
}

void CoolDownView::refresh() {
    const Display shown = display(model_.rest().coolDown(), model_.displayOptions().reduceMotion());
    // Without an exercise the card shows the first step, but nothing is going on to be said.
    const std::optional<CoolDownPattern::Stage> stage =
        model_.rest().coolDown() && shown.position ? std::optional(shown.position->stage) : std::nullopt;
    const QString step = stepText(shown.position);

    dial_->setProgress(shown.progress);
    dial_->setPeaScale(shown.peaScale, !model_.displayOptions().reduceMotion());
    AnimatedPeaView& pea = dial_->pea();
    pea.setFace(model_.styled(model_.popoverFaceWithoutStyle()));
    pea.setStyle(styleFor(model_));
    pea.setAnimating(animates(model_));
    if (dial_->accessibleDescription() != step) {
        dial_->setAccessibleDescription(step);
    }

    Theme::setTextIfChanged(*step_, step);
    round_->setVisible(shown.position.has_value());
    if (shown.position) {
        // For example, the second round of the pattern's rounds reads "Round 2 of" followed by
        // CoolDownPattern::rounds.
        Theme::setTextIfChanged(*round_, roundOf.arg(shown.position->round).arg(CoolDownPattern::rounds));
    }
    isOver_ = shown.isOver;
    button_->setText(isOver_ ? doneTitle : stopTitle);
    // Once over, Done becomes the default button.
    button_->setDefault(isOver_);

    // An exercise that starts says what it is and its first step; a new step after that is said alone.
    // The end is not said here (the model says "There. Better." itself).
    const std::optional<CoolDownState>& coolDown = model_.rest().coolDown();
    // A new startedAt marks a new exercise, said once with its title; later refreshes of the same
    // exercise say a step only when it differs from the one shown before.
    if (stage && coolDown && saidStart_ != coolDown->startedAt) {
        saidStart_ = coolDown->startedAt;
        announcer_->announce(qt(Copy::coolDownTitle) + QLatin1Char('\n') + step);
    } else if (stage && shownStage_ && *stage != *shownStage_) {
        announcer_->announce(step);
    }
    // Stored even when empty, so the end of an exercise leaves no old step to compare a new one
    // against.
    shownStage_ = stage;
    updateHold();
}

void CoolDownView::updateHold() {
    const std::optional<CoolDownState>& coolDown = model_.rest().coolDown();
    // All five must hold; losing the focus, the window's activation or the card's visibility
    // releases the hold.
    const bool hold =
        coolDown && coolDown->isFinished && isVisible() && button_->hasFocus() && window()->isActiveWindow();
    // The model is told only when the hold changes, not on every refresh.
    if (hold != holding_) {
        holding_ = hold;
        model_.rest().holdFinishedCoolDown(hold);
    }
}

bool CoolDownView::event(QEvent* event) {
    // The base handles the event first; the hold is then read with the window's new activation.
    const bool result = QWidget::event(event);
    // The window passes its activation on to the widgets it holds.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        updateHold();
    }
    return result;
}

void CoolDownView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateHold();
}

void CoolDownView::stop() {
    // Ended early: the card leaves with the button that had the focus, so the reader hears why.
    const bool running = model_.rest().coolDown() && !model_.rest().coolDown()->isFinished;
    model_.rest().stopCoolDown();
    if (running) {
        announcer_->announce(qt(Copy::coolDownStopped));
    }
}

void CoolDownView::keyPressEvent(QKeyEvent* event) {
    // Before the exercise is over, Return goes to the base class like any other key.
    if (ReturnKey::is(*event) && isOver_) {
        button_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace halvrick
