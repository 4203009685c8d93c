/*
 * Paints the interface's symbols as vector shapes in one colour, each traced on the 20 by 20 grid
 * and scaled into the area asked for. Glyphs::paint fits the grid square into the area's shorter
 * side, centred, and hands the painter to the routine for the glyph. Several routines share ring
 * for the circle outline, and marked fills a shape with a stroke-wide mark cut through it.
 * Glyphs::icon paints the same glyph into images at pixel ratios 1, 2 and 3 and gathers them into
 * one icon.
 */
#include "ui/Glyphs.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace halvrick {

namespace {

// Every glyph is drawn on a 20 x 20 grid, then scaled into its area.
constexpr qreal grid = 20;

void chevron(QPainter& painter, const QColor& colour) {
    QPainterPath path;
    path.moveTo(7.5, 4);
    path.lineTo(13.5, 10);
    path.lineTo(7.5, 16);
    painter.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

// Declared here because ellipsisCircle, defined before it, draws it.
void ring(QPainter& painter, const QColor& colour);

void ellipsisCircle(QPainter& painter, const QColor& colour) {
    ring(painter, colour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const qreal x : {6.0, 10.0, 14.0}) {
        painter.drawEllipse(QPointF(x, 10), 1.3, 1.3);
    }
}

void gear(QPainter& painter, const QColor& colour) {
    constexpr int teeth = 8;
    constexpr qreal outer = 9;
    constexpr qreal inner = 6.8;
    QPainterPath wheel;
    wheel.setFillRule(Qt::WindingFill);
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the inner one.
        const qreal angle = (i - 0.5) * 2 * std::numbers::pi / (teeth * 4);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF point(10 + radius * std::cos(angle), 10 + radius * std::sin(angle));
        if (i == 0) {
            wheel.moveTo(point);
        } else {
            wheel.lineTo(point);
        }
    }
    wheel.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(10, 10), 3, 3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(wheel.subtracted(hole));
}

void ring(QPainter& painter, const QColor& colour) {
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Radius 8.25 with a 1.5 pen: the outer edge of the line reaches 9, one unit inside the grid.
    painter.drawEllipse(QPointF(10, 10), 8.25, 8.25);
}

void infoCircle(QPainter& painter, const QColor& colour) {
    ring(painter, colour);
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10, 9), QPointF(10, 14.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(10, 6), 1.2, 1.2);
}

// A filled shape with the mark cut out of it.
void marked(QPainter& painter, const QColor& colour, const QPainterPath& shape, const QPainterPath& mark) {
    QPainterPathStroker stroker;
    stroker.setWidth(2.2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The mark becomes its 2.2-wide round-ended outline, and that outline is taken out of the
    // shape, so the mark shows as a gap onto whatever lies beneath.
    painter.drawPath(shape.subtracted(stroker.createStroke(mark)));
}

QPainterPath checkmark() {
    QPainterPath check;
    check.moveTo(5.8, 10.3);
    check.lineTo(8.7, 13.2);
    check.lineTo(14.3, 7.2);
    return check;
}

void checkmarkCircle(QPainter& painter, const QColor& colour) {
    QPainterPath disc;
    disc.addEllipse(QPointF(10, 10), 9, 9);
    marked(painter, colour, disc, checkmark());
}

// A rosette of twelve rounded lobes, as an award seal.
void checkmarkSeal(QPainter& painter, const QColor& colour) {
    constexpr int lobes = 12;
    constexpr int steps = lobes * 8;
    QPainterPath seal;
    // 96 steps, 8 to a lobe; the loop runs to steps inclusive, so the last point lands back on the
    // first. The radius swings between 8.1 and 9.7: at angle 0 it is 8.9 + 0.8 = 9.7, the tip of a
    // lobe.
    for (int i = 0; i <= steps; ++i) {
        const qreal angle = i * 2 * std::numbers::pi / steps;
        const qreal radius = 8.9 + 0.8 * std::cos(lobes * angle);
        const QPointF point(10 + radius * std::cos(angle), 10 + radius * std::sin(angle));
        if (i == 0) {
            seal.moveTo(point);
        } else {
            seal.lineTo(point);
        }
    }
    seal.closeSubpath();
    marked(painter, colour, seal, checkmark());
}

void xmarkCircle(QPainter& painter, const QColor& colour) {
    ring(painter, colour);
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(7, 7), QPointF(13, 13));
    painter.drawLine(QPointF(13, 7), QPointF(7, 13));
}

void flag(QPainter& painter, const QColor& colour) {
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 3), QPointF(5, 18));
    QPainterPath cloth;
    cloth.moveTo(5, 3.5);
    cloth.cubicTo(9, 1.5, 11, 5.5, 16, 3.5);
    cloth.lineTo(16, 11);
    cloth.cubicTo(11, 13, 9, 9, 5, 11);
    cloth.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(cloth);
}

// A padlock: the shackle over a body with a keyhole cut out of it.
void lock(QPainter& painter, const QColor& colour) {
    QPainterPath shackle;
    shackle.moveTo(6.5, 9.5);
    shackle.lineTo(6.5, 6.5);
    // The arc, centred at (10, 6.5) with radius 3.5, starts at the left leg's end (180 degrees)
    // and sweeps -180 degrees over the top to the right one at (13.5, 6.5).
    shackle.arcTo(QRectF(6.5, 3, 7, 7), 180, -180);
    shackle.lineTo(13.5, 9.5);
    // Flat caps end the legs square at y 9.5, half a unit inside the body that starts at y 9, so
    // no gap shows between them.
    painter.setPen(QPen(colour, 1.8, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
    QPainterPath body;
    body.addRoundedRect(QRectF(4, 9, 12, 9), 2, 2);
    QPainterPath keyhole;
    keyhole.moveTo(10, 12.6);
    keyhole.lineTo(10, 14.6);
    marked(painter, colour, body, keyhole);
}

} // namespace

void Glyphs::paint(QPainter& painter, Glyph glyph, const QRectF& area, const QColor& colour) {
    const qreal side = std::min(area.width(), area.height());
    // The negated test also turns away a NaN side, which side <= 0 would let through; an empty
    // area leaves the painter untouched.
    if (!(side > 0)) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // For a 100 x 40 area the side is 40: the origin moves to (50, 20) - (20, 20) = (30, 0), and a
    // scale of 2 stretches the grid to a 40-unit square in the middle.
    painter.translate(area.center() - QPointF(side / 2, side / 2));
    painter.scale(side / grid, side / grid);
    switch (glyph) {
    case Glyph::chevronRight:
        chevron(painter, colour);
        break;
    case Glyph::ellipsisCircle:
        ellipsisCircle(painter, colour);
        break;
    case Glyph::gear:
        gear(painter, colour);
        break;
    case Glyph::infoCircle:
        infoCircle(painter, colour);
        break;
    case Glyph::circle:
        ring(painter, colour);
        break;
    case Glyph::checkmarkCircle:
        checkmarkCircle(painter, colour);
        break;
    case Glyph::checkmarkSeal:
        checkmarkSeal(painter, colour);
        break;
    case Glyph::xmarkCircle:
        xmarkCircle(painter, colour);
        break;
    case Glyph::flag:
        flag(painter, colour);
        break;
    case Glyph::lock:
        lock(painter, colour);
        break;
    }
    painter.restore();
}

// For size 16 the images are 16, 32 and 48 pixels; the device pixel ratio makes each 16 logical
// units across, so paint draws into the same rectangle and the icon picks the image that suits the
// screen.
QIcon Glyphs::icon(Glyph glyph, const QColor& colour, int size) {
    QIcon icon;
    for (const int scale : {1, 2, 3}) {
        QImage image(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        QPainter painter(&image);
        paint(painter, glyph, QRectF(0, 0, size, size), colour);
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace halvrick
