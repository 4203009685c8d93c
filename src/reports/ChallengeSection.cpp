/*
 * Shows the habit model's weekly challenge as one card that is replaced whole when the model
 * changes. The card is a result card, the running challenge with its day dots and give-up
 * confirmation, or a grid with one starter per kind. rebuild reads the model into a Shown state
 * and builds only when that differs from what was last built. It then removes the old card and
 * hands keyboard focus to a counterpart in the new one. Button handlers go through act, which
 * names the control that should get focus, runs the change and refreshes. confirmingGiveUp_ is
 * local state that is cleared whenever the active challenge changes.
 */
#include "reports/ChallengeSection.h"

#include "model/ChallengeStore.h"
#include "model/Copy.h"
#include "model/HabitsModel.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/GlyphView.h"
#include "ui/FocusHeir.h"
#include "ui/Glyphs.h"
#include "ui/HistoryDates.h"
#include "ui/RoundedPanel.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// Converts with an explicit length, so the view need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Styles a themed label; semibold only raises the weight of the label's current font.
QLabel* label(QWidget* parent, const QString& value, TextStyle style, Theme::Tone tone = Theme::Tone::primary,
              bool semibold = false) {
    QLabel* result = Theme::label(parent, style, tone);
    result->setText(value);
    if (semibold) {
        QFont font = result->font();
        font.setWeight(QFont::DemiBold);
        result->setFont(font);
    }
    return result;
}

// A caption-font button that never becomes the auto default; borderless makes it flat.
QPushButton* smallButton(QWidget* parent, const QString& title, bool borderless = false) {
    auto* button = new QPushButton(title, parent);
    button->setAutoDefault(false);
    button->setFont(Theme::font(TextStyle::caption, button->font(), true));
    button->setFlat(borderless);
    return button;
}

// The surface every card of the section sits on.
RoundedPanel* surface(QWidget* parent) {
    return new RoundedPanel({Theme::text(Theme::Tone::secondary, parent->palette(), 0.06), 10, std::nullopt, 1},
                            parent);
}

// One day of the running challenge: met, missed, today or still to come, over its weekday.
class DayDot : public QWidget {
public:
    DayDot(ChallengeDay day, QString weekday, QWidget* parent)
        : QWidget(parent), day_(day), weekday_(std::move(weekday)) {
        // 34 x 38 holds the 14-point icon at y 4 to 18 and the weekday line at y 21 to 35.
        setFixedSize(34, 38);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (day_.isToday) {
            QPainterPath shape;
            // Only today gets the tinted box. The 0.6 inset is half the 1.2 pen width, so the
            // outline stays inside the widget.
            shape.addRoundedRect(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6), 6, 6);
            painter.fillPath(shape, Theme::accent(palette(), 0.1));
            painter.setPen(QPen(Theme::accent(palette()), 1.2));
            painter.drawPath(shape);
        }
        const QRectF icon(10, 4, 14, 14);
        // Met outranks everything else. A day that is neither today nor future and not met is
        // missed. Today and future days get a plain circle, the future one at half strength.
        if (day_.isMet) {
            Glyphs::paint(painter, Glyph::checkmarkCircle, icon, Theme::colour(Theme::Colour::green, palette()));
        } else if (!day_.isToday && !day_.isFuture) {
            Glyphs::paint(painter, Glyph::xmarkCircle, icon, Theme::colour(Theme::Colour::orange, palette()));
        } else {
            Glyphs::paint(painter, Glyph::circle, icon,
                          Theme::text(Theme::Tone::secondary, palette(), day_.isFuture ? 0.5 : 1));
        }
        painter.setPen(Theme::text(Theme::Tone::secondary, palette()));
        QFont small = font();
        small.setPixelSize(10);
        painter.setFont(small);
        painter.drawText(QRectF(0, 21, width(), 14), Qt::AlignCenter, weekday_);
    }

private:
    ChallengeDay day_;
    QString weekday_;
};

} // namespace

// A result outranks everything. The running card needs both a challenge and its progress, and
// without them the starters show.
ChallengeSection::Card ChallengeSection::choose(const std::optional<ChallengeResult>& result,
                                                const std::optional<ActiveChallenge>& active,
                                                const std::optional<ChallengeProgress>& progress) {
    if (result) {
        return Card::result;
    }
    return active && progress ? Card::active : Card::starters;
}

// Checked in the order met, future, today: a met today reads "met", an unmet today "today, not met
// yet", and whatever is left is "missed".
QString ChallengeSection::dotLabel(const ChallengeDay& day, const Calendar& calendar) {
    const QString weekday = HistoryDates::format(day.date, calendar, "ddd");
    if (day.isMet) {
        return weekday + QStringLiteral(": met");
    }
    if (day.isFuture) {
        return weekday + QStringLiteral(": upcoming");
    }
    if (day.isToday) {
        return weekday + QStringLiteral(": today, not met yet");
    }
    return weekday + QStringLiteral(": missed");
}

ChallengeSection::ChallengeSection(HabitsModel& habits, std::function<Date()> now,
                                   std::function<Calendar()> calendar, QWidget* parent)
    : QWidget(parent), habits_(habits), now_(std::move(now)), calendar_(std::move(calendar)),
      lastActive_(habits.activeChallenge()) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    column_->addWidget(label(this, QStringLiteral("This week's challenge"), TextStyle::headline));
    connect(&habits_, &HabitsModel::activeChallengeChanged, this, &ChallengeSection::refresh);
    connect(&habits_, &HabitsModel::challengeResultChanged, this, &ChallengeSection::refresh);
    rebuild();
}

// The give-up question is dropped whenever the active challenge differs from the one last seen, so
// a new or ended challenge never opens on it.
void ChallengeSection::refresh() {
    if (habits_.activeChallenge() != lastActive_) {
        lastActive_ = habits_.activeChallenge();
        confirmingGiveUp_ = false;
    }
    rebuild();
}

// heir_ is set before the change and cleared after the refresh, so only rebuilds within this call
// aim focus at it. The refresh runs even when the model emitted nothing, which is how a change to
// confirmingGiveUp_ alone, with no signal of its own, gets shown.
void ChallengeSection::act(const QString& heir, const std::function<void()>& change) {
    // The model's own signals may rebuild the card before `change` returns.
    heir_ = heir;
    change();
    refresh();
    heir_.clear();
}

void ChallengeSection::setConfirmingGiveUp(bool confirming) {
    // The heir is the button that exists after the change: "Keep going" when the question opens,
    // the footer's "Give up" when it closes.
    act(QString::fromLatin1(confirming ? keepGoingName : giveUpName), [this, confirming] {
        confirmingGiveUp_ = confirming;
    });
    // The focus lands on "Keep going", which names no question.
    if (confirmingGiveUp_) {
        AccessibleAnnouncer(*this).announce(QString::fromUtf8(giveUpQuestion));
    }
}

void ChallengeSection::start(ChallengeKind kind) {
    act(QString::fromLatin1(giveUpName), [this, kind] { habits_.startChallenge(kind, now_()); });
    // The focus lands on "Give up": what began is said as its card shows it.
    if (card_ != Card::active || built_->active->kind != kind) {
        return;
    }
    AccessibleAnnouncer(*this).announce(
        Accessibility::spokenSentence(text(Copy::challengeTitle(kind))) + QLatin1Char(' ') +
        Accessibility::spokenSentence(text(Copy::challengeDay(*built_->progress))) + QLatin1Char(' ') +
        text(Copy::challengeGoal(kind)));
}

void ChallengeSection::rebuild() {
    // Shown holds everything the card is drawn from, the local confirmation flag included. When it
    // equals built_, the widgets and the focus are left untouched.
    Shown state{habits_.challengeResult(), habits_.activeChallenge(), habits_.challengeProgress(now_()),
                confirmingGiveUp_};
    if (state == built_) {
        return;
    }
    // card_ is settled before the new card is built, so start() can read which card is showing.
    card_ = choose(state.result, state.active, state.progress);
    QWidget* next = nullptr;
    switch (card_) {
    case Card::result:
        next = resultCard(*state.result);
        break;
    case Card::active:
        next = activeCard(*state.active, *state.progress);
        break;
    case Card::starters:
        next = starterCards();
        break;
    }
    const FocusHeir focus(*window());
    // The button that asked for this may be part of the old card: it goes once its click is over.
    if (shown_) {
        focus.letGo(*shown_);
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = next;
    // built_ is replaced only after the old card is let go, and the card built from it is the one
    // now shown.
    built_ = std::move(state);
    // A scrolling column must not squeeze the card below its content.
    shown_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    column_->addWidget(shown_);
    shown_->show();
    // The focus goes to what the pressed button asked for, else to the new card's control of the same name,
    // else to the new card's first: it takes the old one's place.
    const QString kept = focus.focus() ? focus.focus()->objectName() : QString();
    std::vector<QWidget*> counterparts;
    // Candidates in order: the requested heir, the control with the old focus's name, then every
    // tab stop of the new card. Empty names are skipped.
    for (const QString& name : {heir_, kept}) {
        if (!name.isEmpty()) {
            counterparts.push_back(shown_->findChild<QWidget*>(name));
        }
    }
    const std::vector<QWidget*> replacing = FocusHeir::tabStops(*shown_);
    counterparts.insert(counterparts.end(), replacing.begin(), replacing.end());
    focus.settle(counterparts);
}

QWidget* ChallengeSection::resultCard(const ChallengeResult& result) {
    RoundedPanel* card = surface(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    // A completed challenge shows the green seal, and any other outcome shows the orange flag.
    const bool won = result.outcome == ChallengeResult::Outcome::completed;
    auto* icon = new GlyphView(won ? Glyph::checkmarkSeal : Glyph::flag, Theme::Tone::primary, 26, card);
    Theme::setTextColour(*icon, Theme::colour(won ? Theme::Colour::green : Theme::Colour::orange, palette()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(5);
    column->addWidget(label(card, won ? QStringLiteral("Challenge complete.") : QStringLiteral("Not this time."),
                            TextStyle::callout, Theme::Tone::primary, true));
    QLabel* body = label(card, text(Copy::challengeResultBody(result)), TextStyle::caption, Theme::Tone::secondary);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* another = smallButton(card, QStringLiteral("Start another"));
    QPushButton* dismiss = smallButton(card, QStringLiteral("Dismiss"), true);
    // Both buttons do the same thing: dismiss the result and sync the store. The heir is the
    // challenge's title, the object name that starterCards gives that kind's Start button.
    for (QPushButton* button : {another, dismiss}) {
        connect(button, &QPushButton::clicked, this, [this, kind = result.kind] {
            act(text(Copy::challengeTitle(kind)), [this] {
                habits_.challenges().dismissResult();
                habits_.syncChallengeStore();
            });
        });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    return card;
}

QWidget* ChallengeSection::activeCard(const ActiveChallenge& challenge, const ChallengeProgress& progress) {
    // The calendar is read once, so every dot's weekday and spoken label use the same one.
    const Calendar calendar = calendar_();
    RoundedPanel* card = surface(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto* title = new QHBoxLayout;
    title->addWidget(label(card, text(Copy::challengeTitle(challenge.kind)), TextStyle::callout,
                           Theme::Tone::primary, true));
    title->addStretch(1);
    title->addWidget(label(card, text(Copy::challengeDay(progress)), TextStyle::caption, Theme::Tone::secondary));
    column->addLayout(title);
    column->addWidget(label(card, text(Copy::challengeGoal(challenge.kind)), TextStyle::caption, Theme::Tone::secondary));

    auto* dots = new QHBoxLayout;
    dots->setSpacing(6);
    // One dot per progress day, each given a spoken name by dotLabel.
    for (const ChallengeDay& day : progress.days) {
        auto* dot = new DayDot(day, HistoryDates::format(day.date, calendar, "ddd"), card);
        dot->setAccessibleName(dotLabel(day, calendar));
        dots->addWidget(dot);
    }
    dots->addStretch(1);
    column->addLayout(dots);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(10);
    footer->addWidget(label(card, text(Copy::challengeMet(progress.metOfRequired(), progress.requiredDays)),
                            TextStyle::caption));
    footer->addWidget(label(card, QStringLiteral("·"), TextStyle::caption, Theme::Tone::secondary));
    footer->addWidget(label(card, text(Copy::missesLeft(progress)), TextStyle::caption, Theme::Tone::secondary));
    footer->addStretch(1);
    // While confirming, the footer's flat "Give up" is left out and a row with "Keep going" and a
    // red "Give up" is added. The two "Give up" buttons carry different object names, so focus can
    // tell them apart.
    if (!confirmingGiveUp_) {
        QPushButton* giveUp = smallButton(card, QStringLiteral("Give up"), true);
        giveUp->setObjectName(QString::fromLatin1(giveUpName));
        connect(giveUp, &QPushButton::clicked, this, [this] { setConfirmingGiveUp(true); });
        footer->addWidget(giveUp);
    }
    column->addLayout(footer);

    if (confirmingGiveUp_) {
        auto* confirm = new QHBoxLayout;
        confirm->setSpacing(8);
        QLabel* question = label(card, QString::fromUtf8(giveUpQuestion), TextStyle::caption, Theme::Tone::secondary);
        question->setWordWrap(true);
        confirm->addWidget(question, 1);
        confirm->addSpacing(8);
        QPushButton* keepGoing = smallButton(card, QStringLiteral("Keep going"));
        keepGoing->setObjectName(QString::fromLatin1(keepGoingName));
        connect(keepGoing, &QPushButton::clicked, this, [this] { setConfirmingGiveUp(false); });
        confirm->addWidget(keepGoing);
        QPushButton* giveUp = smallButton(card, QStringLiteral("Give up"));
        Theme::setTextColour(*giveUp, Theme::colour(Theme::Colour::red, palette()));
        giveUp->setObjectName(QString::fromLatin1(confirmGiveUpName));
        // The challenge's own starter takes its place.
        connect(giveUp, &QPushButton::clicked, this, [this, kind = challenge.kind] {
            act(text(Copy::challengeTitle(kind)), [this] {
                habits_.challenges().giveUp();
                habits_.syncChallengeStore();
            });
        });
        confirm->addWidget(giveUp);
        column->addLayout(confirm);
    }
    return card;
}

// Lays out one card per kind in a single grid row with equal column stretch. Each Start button is
// named by its challenge title, the heir that the result and give-up buttons ask for.
QWidget* ChallengeSection::starterCards() {
    auto* grid = new QWidget(this);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(10);
    int column = 0;
    for (const ChallengeKind kind : allChallengeKinds) {
        RoundedPanel* card = surface(grid);
        card->setMinimumHeight(116);
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(6);
        stack->addWidget(label(card, text(Copy::challengeTitle(kind)), TextStyle::callout, Theme::Tone::primary, true));
        QLabel* goal = label(card, text(Copy::challengeGoal(kind)), TextStyle::caption, Theme::Tone::secondary);
        goal->setWordWrap(true);
        stack->addWidget(goal);
        stack->addStretch(1);
        QPushButton* start = smallButton(card, QStringLiteral("Start"));
        start->setObjectName(text(Copy::challengeTitle(kind)));
        start->setAccessibleName(QString::fromStdString(Copy::startChallengeLabel(kind)));
        // this->start is needed because the local button named start hides the member function.
        connect(start, &QPushButton::clicked, this, [this, kind] { this->start(kind); });
        stack->addWidget(start, 0, Qt::AlignLeft);
        layout->addWidget(card, 0, column);
        layout->setColumnStretch(column, 1);
        ++column;
    }
    return grid;
}

} // namespace halvrick
