/*
 * Builds the welcome window's content as a scrolling body over a fixed footer. The body holds the
 * hello pea, the greeting, what the program does, a privacy line, the two choices and a
 * scaled-down sample roast card. The footer has "Skip" and "Let's go". `Choices` decides whether
 * each box starts ticked or is usable, and which explaining note appears. "Let's go" hands the
 * boxes' states to `onDone`; "Skip" and Escape call `onSkip`. `sizeHint` swaps the scroll area's
 * natural height for the designed `scrollHeight`, so the window opens at a set height whatever the
 * body's length.
 */
#include "settings/FirstRunView.h"

#include "core/FaceState.h"
#include "model/Copy.h"
#include "pea/AnimatedPeaView.h"
#include "settings/GeneralPane.h"
#include "ui/RoastCard.h"
#include "ui/Theme.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace halvrick {

namespace {

constexpr int cardSide = 252;

// The sample roast card at 0.42 of its size, with its corners rounded at that scale.
class SampleCard : public QWidget {
public:
    SampleCard(RoastCardData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
        setFixedSize(cardSide, cardSide);
        setAccessibleName(QString::fromUtf8(Copy::firstRunCardLabel.data(),
                                            static_cast<qsizetype>(Copy::firstRunCardLabel.size())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        // The 16-pixel corner of the full-size card shrinks by the same factor as the card,
        // cardSide over the full card width.
        const qreal radius = 16 * cardSide / RoastCard::size.width();
        corners.addRoundedRect(QRectF(rect()), radius, radius);
        // Clipping before painting keeps the card's square corners from showing outside the
        // rounded shape.
        painter.setClipPath(corners);
        // The card paints into the widget's fixed cardSide square, so it comes out scaled down
        // from its full size.
        RoastCard::paint(painter, size(), data_);
    }

private:
    RoastCardData data_;
};

QLabel* wrappingLabel(QWidget* parent, const QString& text, TextStyle style, Theme::Tone tone) {
    QLabel* label = Theme::wrappingLabel(parent, text, style, tone);
    // Wrapping text takes the width it is given instead of asking for a line's worth.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

// Every field is fixed except the date text, which follows `now` and `calendar` so the sample
// looks current.
RoastCardData FirstRunView::sampleCard(Date now, const Calendar& calendar) {
    RoastCardData data;
    data.app = AppKey(AppKey::Kind::app, "/usr/share/applications/firefox.desktop", "Firefox");
    data.state = HeatState::sweating;
    data.cpuLoad = 78;
    data.share = 0.42;
    data.personality = Personality::mild;
    data.dateText = RoastCard::dateText(now, calendar);
    return data;
}

FirstRunView::FirstRunView(Choices choices, Date now, const Calendar& calendar,
                           std::function<void(bool openAtLogin, bool notify)> onDone, std::function<void()> onSkip,
                           QWidget* parent)
    : QWidget(parent) {
    // A floor only: the scroll area's minimum below may make the window wider.
    setMinimumWidth(width);

    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(24, 24, 24, 20);
    stack->setSpacing(16);
    pea_ = new AnimatedPeaView(face(FaceState::hello, HeatState::chill), PeaFace::Detail::full, PeaStyle{},
                               true, std::nullopt, body);
    pea_->setFixedSize(96, 96);
    stack->addWidget(pea_, 0, Qt::AlignHCenter);
    QLabel* hello = Theme::label(body, TextStyle::title2);
    hello->setText(QStringLiteral("Hi, I'm Halvrick."));
    stack->addWidget(hello, 0, Qt::AlignHCenter);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(14);
    left->addWidget(wrappingLabel(body,
                                  QStringLiteral("I live in your tray. I sweat when your computer works hard, tell "
                                                 "you which app is doing it, and ask for a break now and then. For "
                                                 "both of us."),
                                  TextStyle::body, Theme::Tone::primary));
    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(6);
    privacy->addWidget(GeneralPane::privacyLock(TextStyle::callout, body), 0, Qt::AlignTop);
    QLabel* privacyLine =
        wrappingLabel(body, QStringLiteral("Everything stays on this computer. No accounts, no analytics."),
                      TextStyle::callout, Theme::Tone::secondary);
    privacy->addWidget(privacyLine, 1);
    left->addLayout(privacy);
    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(8);
    openAtLogin_ = new QCheckBox(QStringLiteral("Open Halvrick when I log in"), body);
    // Ticked only when the packaged app already has the login item on; outside the packaged app
    // the box always starts unticked.
    openAtLogin_->setChecked(choices.packaged && choices.openAtLogin);
    notify_ = new QCheckBox(QStringLiteral("Also send notifications for breaks and reminders"), body);
    // The notifications box always starts unticked; both boxes are disabled outside the packaged
    // app.
    openAtLogin_->setEnabled(choices.packaged && choices.loginAvailable);
    notify_->setEnabled(choices.packaged);
    toggles->addWidget(openAtLogin_);
    // Without the packaged app the development note below says why.
    if (choices.packaged && !choices.loginAvailable) {
        const QString reason = QString::fromUtf8(Copy::loginItemUnavailable.data(),
                                                 static_cast<qsizetype>(Copy::loginItemUnavailable.size()));
        toggles->addWidget(wrappingLabel(body, reason, TextStyle::caption, Theme::Tone::secondary));
        // The reason is also the box's accessible description, so a screen reader gives it with
        // the disabled choice.
        openAtLogin_->setAccessibleDescription(reason);
    }
    toggles->addWidget(notify_);
    if (!choices.packaged) {
        toggles->addWidget(wrappingLabel(body, QString::fromUtf8(developmentNote), TextStyle::caption,
                                         Theme::Tone::secondary));
    }
    left->addLayout(toggles);
    left->addStretch(1);
    columns->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    card_ = new SampleCard(sampleCard(now, calendar), body);
    auto* shadow = new QGraphicsDropShadowEffect(card_);
    shadow->setColor(QColor(0, 0, 0, 46));
    shadow->setBlurRadius(16);
    shadow->setOffset(0, 3);
    card_->setGraphicsEffect(shadow);
    right->addWidget(card_);
    QLabel* caption = wrappingLabel(
        body, QStringLiteral("When an app is cooking your computer, the pea makes one of these. Save it, send it, or "
                             "keep it."),
        TextStyle::caption, Theme::Tone::secondary);
    // Fixing the caption to the card's width makes it wrap under the card instead of widening the
    // right column.
    caption->setFixedWidth(cardSide);
    right->addWidget(caption);
    right->addStretch(1);
    columns->addLayout(right);
    stack->addLayout(columns);

    // `scroll_` is kept so `sizeHint` can take away the scroll area's own height.
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Welcome"));
    // The window opens with the focus here: a screen reader says the greeting and the privacy promise then.
    scroll->setAccessibleDescription(hello->text() + QLatin1Char(' ') + privacyLine->text());
    scroll->setWidget(body);
    // The body follows the viewport's width, so the wrapping labels re-wrap to it; only vertical
    // scrolling is left.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wider than designed when the desktop's font needs it: a choice must never be cut off.
    scroll->setMinimumWidth(std::max(width, body->minimumSizeHint().width() +
                                                scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent)));

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 16, 16, 16);
    footer->setSpacing(12);
    footer->addWidget(wrappingLabel(this, QStringLiteral("I'll be in the tray. Click me there any time."),
                                    TextStyle::caption, Theme::Tone::secondary),
                      1);
    skip_ = new QPushButton(QStringLiteral("Skip"), this);
    go_ = new QPushButton(QStringLiteral("Let's go"), this);
    go_->setDefault(true);
    go_->setMinimumHeight(32);
    footer->addWidget(skip_);
    footer->addWidget(go_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll);
    layout->addWidget(divider);
    layout->addLayout(footer);

    connect(skip_, &QPushButton::clicked, this, [onSkip] { onSkip(); });
    // The boxes are read at the moment of the click, so `onDone` gets what the user left ticked.
    connect(go_, &QPushButton::clicked, this, [this, onDone] { onDone(openAtLogin_->isChecked(), notify_->isChecked()); });
    // "Let's go" is the window's default: Return on a button presses that button, on a choice or anywhere
    // else "Let's go", as in every window with a default. A plain window has no cancel button: Escape skips.
    skip_->setAutoDefault(true);
    go_->setAutoDefault(true);
    // Escape clicks "Skip" itself, so it takes the same path to `onSkip` as a mouse click.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, skip_, &QPushButton::click);
}

QSize FirstRunView::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    // Only the scroll part's height is replaced. For example, a natural hint of 900 with the
    // scroll area asking 800 becomes 900 - 800 + 530 = 630.
    hint.setHeight(hint.height() - scroll_->sizeHint().height() + scrollHeight);
    return hint;
}

} // namespace halvrick
