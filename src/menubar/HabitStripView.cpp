/*
 * Shows today's grade and any running challenge as one line, and makes that line act as a single
 * button for the mouse, the keyboard and screen readers. refresh reads the habits model at the
 * time now_ gives and turns it into Content through the static content function. It touches the
 * labels, the accessible name and the look only when that content differs from what is shown. The
 * accessible name waits while the strip has the focus and catches up on focus in and out. A
 * factory installed once per process gives each strip a button interface, whose press runs the
 * same press as a click or a key.
 */
#include "menubar/HabitStripView.h"

#include "model/Copy.h"
#include "model/HabitsModel.h"
#include "ui/ElidedLabel.h"
#include "ui/GlyphView.h"
#include "ui/Theme.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace halvrick {

namespace {

RoundedPanel::Look stripLook(const QPalette& palette) {
    return {Theme::text(Theme::Tone::secondary, palette, 0.08), 7, std::nullopt, 1};
}

// The strip is one button for a screen reader and a switch too: its press opens the history.
class StripInterface final : public QAccessibleWidget {
public:
    // Reported with the Button role, whatever its children are.
    explicit StripInterface(HabitStripView* strip) : QAccessibleWidget(strip, QAccessible::Button) {}

    // Offers press and set focus. Set focus, like any other action, falls through to the base
    // class.
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // A disabled strip ignores the accessible press.
            if (widget()->isEnabled()) {
                static_cast<HabitStripView*>(widget())->press();
            }
        } else {
            QAccessibleWidget::doAction(action);
        }
    }
};

// The strip's class has no meta-object of its own to be named by.
QAccessibleInterface* factory(const QString&, QObject* object) {
    // Only HabitStripView objects get this interface. For anything else nullptr lets Qt try other
    // factories and its default.
    if (auto* strip = dynamic_cast<HabitStripView*>(object)) {
        return new StripInterface(strip);
    }
    return nullptr;
}

} // namespace

// Example: grade B 82 and no challenge gives gradeText "Today's grade · B 82" with no
// challengeText. No grade, but a kind with 3 of 5 days met, gives "Today · warming up" and
// "<title> · 3/5". No grade and no progress gives nothing.
std::optional<HabitStripView::Content> HabitStripView::content(const std::optional<DailyGrade>& grade,
                                                               std::optional<ChallengeKind> kind,
                                                               const std::optional<ChallengeProgress>& progress) {
    // A kind without progress counts as no challenge, so it can neither show nor keep the strip
    // visible.
    const bool challenge = kind && progress;
    if (!grade && !challenge) {
        return std::nullopt;
    }
    Content c;
    c.hasGrade = grade.has_value();
    // hasGrade is set apart from the text, so the look can tell a real grade from warming up.
    c.gradeText = grade ? "Today's grade · " + std::string(toString(grade->letter)) + " " + std::to_string(grade->value)
                        : "Today · warming up";
    if (challenge) {
        c.challengeText = std::string(Copy::challengeTitle(*kind)) + " · " +
                          std::to_string(progress->metOfRequired()) + "/" +
                          std::to_string(progress->requiredDays);
    }
    return c;
}

HabitStripView::HabitStripView(HabitsModel& habits, std::function<void()> openHistory,
                               std::function<Date()> now, QWidget* parent)
    : RoundedPanel(stripLook(QPalette()), parent), habits_(habits), openHistory_(std::move(openHistory)),
      now_(std::move(now)) {
    // The static initialiser runs the lambda once per process, so the factory is installed once
    // however many strips are made.
    static const bool readable = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)readable;
    setToolTip(QString::fromUtf8(Copy::habitStripHint.data(), static_cast<qsizetype>(Copy::habitStripHint.size())));
    // StrongFocus lets Tab and a click give the strip the focus, which Space and Return need.
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(7);
    grade_ = new ElidedLabel(this, Qt::ElideRight);
    row->addWidget(grade_);
    dot_ = Theme::label(this, TextStyle::caption, Theme::Tone::secondary);
    dot_->setText(QStringLiteral("·"));
    row->addWidget(dot_);
    challenge_ = new ElidedLabel(this, Qt::ElideRight);
    challenge_->setFont(Theme::font(TextStyle::caption, challenge_->font()));
    row->addWidget(challenge_);
    // The expanding spacer pushes the chevron to the right edge. The labels keep their width and
    // elide only when the row is narrow.
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    chevron_ = new GlyphView(Glyph::chevronRight, Theme::Tone::tertiary, Theme::pixelSize(TextStyle::caption2), this);
    row->addWidget(chevron_);
    // The strip is one button: the texts must not take its clicks or hide its tooltip.
    for (QWidget* child : {static_cast<QWidget*>(grade_), static_cast<QWidget*>(dot_),
                           static_cast<QWidget*>(challenge_), static_cast<QWidget*>(chevron_)}) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    refresh();
}

void HabitStripView::refresh() {
    const Date now = now_();
    const std::optional<DailyGrade> grade = habits_.todayGrade(now);
    std::optional<ChallengeKind> kind;
    std::optional<ChallengeProgress> progress;
    if (habits_.activeChallenge()) {
        kind = habits_.activeChallenge()->kind;
        progress = habits_.challengeProgress(now);
    }
    std::optional<Content> next = content(grade, kind, progress);
    if (next != shown_) {
        // The look depends only on hasGrade. It is redone when the strip appears, or flips between
        // a grade and warming up. This must be worked out before shown_ is replaced.
        const bool toneChanged = !shown_ || !next || shown_->hasGrade != next->hasGrade;
        shown_ = std::move(next);
        if (shown_) {
            grade_->setFullText(QString::fromStdString(shown_->gradeText));
            // With no challenge the label is emptied as well as hidden.
            challenge_->setFullText(QString::fromStdString(shown_->challengeText.value_or("")));
            dot_->setVisible(shown_->challengeText.has_value());
            challenge_->setVisible(shown_->challengeText.has_value());
            // A screen reader resting on the strip would hear each new grade: its name waits for the focus
            // to leave.
            if (!hasFocus()) {
                applyName();
            }
            if (toneChanged) {
                applyLook();
            }
        }
    }
    // The popover may have hidden the strip meanwhile.
    setVisible(shown_.has_value());
}

void HabitStripView::applyName() {
    if (!shown_) {
        return;
    }
    // Uses the full texts, not the elided ones, e.g. "Today's grade · B 82, Chill week · 3/5".
    const QString name =
        grade_->fullText() + (shown_->challengeText ? QStringLiteral(", ") + challenge_->fullText() : QString());
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
}

void HabitStripView::applyLook() {
    setLook(stripLook(palette()));
    // Bold text in the primary tone for a real grade; regular text in the secondary tone while
    // warming up.
    const bool hasGrade = shown_ && shown_->hasGrade;
    QFont font = Theme::font(TextStyle::caption, grade_->font());
    if (hasGrade) {
        font.setWeight(QFont::DemiBold);
    }
    grade_->setFont(font);
    Theme::setTextColour(*grade_, Theme::text(hasGrade ? Theme::Tone::primary : Theme::Tone::secondary, palette()));
    Theme::setTextColour(*challenge_, Theme::text(Theme::Tone::primary, palette()));
}

void HabitStripView::press() {
    if (openHistory_) {
        openHistory_();
    }
}

// The press is accepted but does nothing; the strip acts on the release.
void HabitStripView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void HabitStripView::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left release inside the strip presses, so dragging off before letting go cancels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        press();
    }
    event->accept();
}

void HabitStripView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Other keys go to the base class, so Tab and the rest keep working.
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        press();
        return;
    }
    RoundedPanel::keyPressEvent(event);
}

void HabitStripView::focusInEvent(QFocusEvent* event) {
    // Before the reader is told of the focus, so that it hears the grade of this moment.
    applyName();
    RoundedPanel::focusInEvent(event);
}

void HabitStripView::focusOutEvent(QFocusEvent* event) {
    // After the base handler, the name catches up with any refresh that came while the strip had
    // the focus.
    RoundedPanel::focusOutEvent(event);
    applyName();
}

void HabitStripView::paintEvent(QPaintEvent* event) {
    RoundedPanel::paintEvent(event);
    if (hasFocus()) {
        // The strip is a button: the keyboard on it shows as a ring.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        // Inset by 1 so the 1.5 pen stays inside the widget, with radius 7 as in stripLook.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
    }
}

void HabitStripView::changeEvent(QEvent* event) {
    RoundedPanel::changeEvent(event);
    // Both palette changes recolour the strip, as they do the evening card.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyLook();
    }
}

} // namespace halvrick
