/*
 * Lays out a heads-up card with a pea and a wrapped plain-text message in one row at a fixed
 * width. It turns a left press followed by a left release inside the card into one call of onTap.
 * The pea and the label let mouse events through, so the card itself gets every click on it.
 */
#include "menubar/HeadsUpView.h"

#include "pea/AnimatedPeaView.h"
#include "ui/Accessibility.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace halvrick {

HeadsUpView::HeadsUpView(QString message, PeaFace face, PeaStyle style, bool animate,
                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
    setFixedWidth(cardWidth);
    Accessibility::setRole(*this, QAccessible::Grouping);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(10);
    pea_ = new AnimatedPeaView(face, PeaFace::Detail::full, style, animate, std::nullopt, this);
    pea_->setFixedSize(peaSide, peaSide);
    pea_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(pea_, 0, Qt::AlignVCenter);
    message_ = Theme::label(this, TextStyle::callout);
    message_->setWordWrap(true);
    // PlainText keeps any markup-like characters in the message from being read as rich text.
    message_->setTextFormat(Qt::PlainText);
    message_->setText(message);
    message_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(message_, 1, Qt::AlignVCenter);
    // The accessible name is the whole message, so a screen reader says the sentence.
    setAccessibleName(message);
}

void HeadsUpView::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the flag, so its release cannot tap.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void HeadsUpView::mouseReleaseEvent(QMouseEvent* event) {
    const bool tapped =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (tapped && onTap_) {
        // The host may close and delete the card from its tap.
        const std::function<void()> tap = onTap_;
        tap();
    }
}

} // namespace halvrick
