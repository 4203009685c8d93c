/*
 * Builds a window around a card widget: the card sits in a frame with a drop shadow and a rounded
 * mask, above a row holding a status label and Save and Share buttons. Both buttons go through
 * exportFile, which calls the injected export function and shows the failure text when no path
 * comes back. save then hands the path to CardExport and reports the outcome on the status line.
 * fitCard resizes the card to the room and remakes the mask.
 */
#include "reports/CardWindowView.h"

#include "core/Error.h"
#include "model/Copy.h"
#include "ui/Announcer.h"
#include "ui/CardExport.h"
#include "ui/CardFiles.h"
#include "ui/CardLook.h"
#include "ui/ShareButton.h"
#include "ui/Theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <algorithm>

namespace halvrick {

namespace {

// Below this the card's smallest text stops being legible.
constexpr int minimumCardSide = 200;

// The card's rounded corners on screen, scaled with the card.
QRegion roundedMask(QSize size) {
    QPainterPath path;
    // The radius scales with width: at half the design width it is half the screen radius.
    const qreal radius = CardLook::screenCornerRadius * size.width() / CardLook::size.width();
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    // QRegion has no constructor that takes a path, so the rounded rectangle is flattened to a
    // polygon first.
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

CardWindowView::CardWindowView(QWidget* card, ExportCard exportCard, SavePathChooser& chooser,
                               QWidget* parent)
    : QWidget(parent), card_(card), exportCard_(std::move(exportCard)), chooser_(chooser) {
    auto* frame = new QWidget(this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    card_->setParent(frame);
    // The mask follows the card's current size, so fitCard has to remake it after every resize.
    card_->setMask(roundedMask(card_->size()));
    frameLayout->addWidget(card_);
    auto* shadow = new QGraphicsDropShadowEffect(frame);
    shadow->setColor(QColor(0, 0, 0, 84));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    frame->setGraphicsEffect(shadow);

    message_ = Theme::label(this, TextStyle::caption, Theme::Tone::secondary);
    save_ = new QPushButton(QStringLiteral("Save PNG…"), this);
    save_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &CardWindowView::save);
    share_ = new ShareButton(
        QStringLiteral("Share…"), [this] { return exportFile(); }, this);
    share_->setFixedSize(90, 28);
    connect(share_, &ShareButton::copied, this, [this] { setMessage(Copy::imageCopied); });

    auto* row = new QHBoxLayout;
    row->addWidget(message_);
    row->addStretch(1);
    row->addWidget(save_);
    row->addWidget(share_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(frame, 0, Qt::AlignHCenter);
    layout->addLayout(row);
}

std::optional<QString> CardWindowView::writeCard(const CardPainter& paint, const QString& fileName) {
    // No card folder path gives nothing, and an Error thrown by the PNG writer also gives nothing
    // instead of escaping.
    const std::optional<QString> path = CardFiles::path(fileName);
    if (!path) {
        return std::nullopt;
    }
    try {
        PngExport::writePNG(paint, CardLook::size, CardLook::scale, *path);
    } catch (const Error&) {
        return std::nullopt;
    }
    return path;
}

void CardWindowView::fitCard(QSize room) {
    // chrome is everything around the card: the view's size hint minus the card's current size.
    const QSize chrome = sizeHint() - card_->size();
    // With a design width of 600, a room of 500 x 700 and chrome of 40 x 90, side = min(600, 460,
    // 610) = 460. The result is then raised to at least 200.
    const int side = std::min({static_cast<int>(CardLook::size.width()), room.width() - chrome.width(),
                               room.height() - chrome.height()});
    card_->setFixedSize(QSize(side, side).expandedTo(QSize(minimumCardSide, minimumCardSide)));
    card_->setMask(roundedMask(card_->size()));
}

std::optional<QString> CardWindowView::exportFile() {
    // A missing export function counts as failure too.
    std::optional<QString> path = exportCard_ ? exportCard_() : std::nullopt;
    if (!path) {
        setMessage(failedText);
    }
    return path;
}

void CardWindowView::save() {
    const std::optional<QString> path = exportFile();
    if (!path) {
        return;
    }
    switch (CardExport::save(*path, chooser_, window())) {
    case CardExport::Outcome::saved:
        setMessage(savedText);
        break;
    case CardExport::Outcome::failed:
        setMessage(failedText);
        break;
    case CardExport::Outcome::cancelled:
        break;
    }
}

void CardWindowView::setMessage(std::string_view text) {
    message_->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // The line changes away from the focus, where no reader looks; the same line again is a new outcome.
    AccessibleAnnouncer(*this).announce(message_->text());
}

} // namespace halvrick
