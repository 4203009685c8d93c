/*
 * Painting helpers shared by the square cards: an ink colour whose alpha is given, a top-to-bottom
 * gradient, rows of stat tiles, the pea and signature, and an on-screen focus frame. A tile's
 * height comes from statRowHeight, which derives it from the value and label fonts. paintStats
 * uses that same height for every tile, so callers that lay out rows with statRowHeight match what
 * is drawn. The helpers that change the painter wrap their work in save and restore.
 */
#include "ui/CardLook.h"

#include "pea/PeaRenderer.h"
#include "ui/CardText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

namespace halvrick::CardLook {

namespace {

// Inset of a tile's text from its edges, on every side.
constexpr qreal tilePadding = 10;
// Corner radius of each tile.
constexpr qreal tileRadius = 10;
// Vertical gap between the value line and the label line.
constexpr qreal valueToLabel = 2;

QFont valueFont() {
    return CardText::font(20, QFont::Bold);
}
QFont labelFont() {
    return CardText::font(9, QFont::DemiBold);
}

} // namespace

QColor ink(double opacity) {
    QColor colour(23, 48, 66);
    // The opacity sets the alpha of the fixed ink colour.
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

void paintGradient(QPainter& painter, QSizeF size, const QColor& top, const QColor& bottom) {
    // Runs straight down through the horizontal centre, from `top` at y = 0 to `bottom` at the
    // full height.
    QLinearGradient gradient(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(QRectF(QPointF(), size), gradient);
}

qreal statRowHeight() {
    return tilePadding * 2 + QFontMetricsF(valueFont()).height() + valueToLabel +
           QFontMetricsF(labelFont()).height();
}

void paintStats(QPainter& painter, const QRectF& row, const std::vector<Stat>& stats, qreal spacing) {
    if (stats.empty()) {
        return;
    }
    const auto count = static_cast<qreal>(stats.size());
    // The spacing is shared only between tiles: for a row 500 wide with 3 stats and spacing 10,
    // each tile is (500 - 20) / 3 = 160 wide.
    const qreal width = (row.width() - spacing * (count - 1)) / count;
    const qreal valueHeight = QFontMetricsF(valueFont()).height();
    const qreal labelHeight = QFontMetricsF(labelFont()).height();
    painter.save();
    for (std::size_t i = 0; i < stats.size(); ++i) {
        // Tiles start at the row's top and take statRowHeight() as their height, whatever the
        // row's own height is.
        const QRectF tile(row.left() + static_cast<qreal>(i) * (width + spacing), row.top(), width,
                          statRowHeight());
        QPainterPath shape;
        shape.addRoundedRect(tile, tileRadius, tileRadius);
        // White at alpha 140 of 255 over the card's background.
        painter.fillPath(shape, QColor(255, 255, 255, 140));
        const QRectF inner = tile.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
        painter.setPen(ink());
        // The value is drawn in full ink and may shrink to 0.65 of its font before it is cut.
        CardText::drawLine(painter, QRectF(inner.left(), inner.top(), inner.width(), valueHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, valueFont(), stats[i].first, 0.65);
        painter.setPen(ink(0.6));
        // The label sits valueToLabel below the value line, in ink at 0.6 opacity.
        CardText::drawLine(
            painter,
            QRectF(inner.left(), inner.top() + valueHeight + valueToLabel, inner.width(), labelHeight),
            Qt::AlignLeft | Qt::AlignVCenter, labelFont(), stats[i].second);
    }
    painter.restore();
}

void paintPea(QPainter& painter, const QRectF& area, const PeaFace& face) {
    painter.save();
    // The renderer draws from the origin, so the painter is moved to the area's corner and given
    // the area's size.
    painter.translate(area.topLeft());
    PeaRenderer::draw(face, PeaFace::Detail::full, PeaStyle{}, painter, area.size());
    painter.restore();
}

qreal paintSignature(QPainter& painter, const QRectF& footer, qreal peaSide, qreal gap, const QFont& font) {
    // The pea is centred vertically in the footer, flush with its left edge.
    paintPea(painter, QRectF(footer.left(), footer.center().y() - peaSide / 2, peaSide, peaSide),
             PeaFace::mark());
    const QString name = QStringLiteral("Halvrick");
    const qreal left = footer.left() + peaSide + gap;
    const qreal width = QFontMetricsF(font).horizontalAdvance(name);
    painter.save();
    painter.setFont(font);
    painter.drawText(QRectF(left, footer.top(), width + 1, footer.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    painter.restore();
    // The right edge of the name, not the width that was drawn.
    return left + width;
}

void paintFocusFrame(QPainter& painter, const QWidget& card) {
    if (!card.hasFocus()) {
        return;
    }
    constexpr qreal width = 3;
    painter.save();
    // The frame is drawn in widget pixels, whatever transform the card was painted with.
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(card.palette().color(QPalette::Highlight), width));
    painter.setBrush(Qt::NoBrush);
    // The card's corner radius is scaled from its 600-unit size to the widget: a widget 300 wide
    // gives 16 × 300 / 600 = 8.
    const qreal radius = screenCornerRadius * card.width() / size.width();
    // Insetting by half the pen width keeps the whole 3-unit stroke inside the widget.
    const qreal inset = width / 2;
    painter.drawRoundedRect(QRectF(card.rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
    painter.restore();
}

} // namespace halvrick::CardLook
