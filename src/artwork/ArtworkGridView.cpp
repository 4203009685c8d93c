/*
 * Draws a reference sheet of the pea face in every face state: a header of column titles, then one
 * row per state holding its label, a menu-bar-sized pea on each bar background and three larger
 * popover-style cells. ArtworkGrid::paint draws through any painter into any size, and size()
 * derives the sheet's extent from the same bar and popover lists that the painters step through,
 * so the two stay in step when a column is added. Rows outside the painter's clip are skipped.
 * ArtworkGridView only fixes its own size to that extent and clips each paint to the region being
 * repainted.
 */
#include "artwork/ArtworkGridView.h"

#include "artwork/BusyBackground.h"
#include "artwork/PeaTile.h"

#include <QPaintEvent>
#include <QPainter>
#include <QRectF>

namespace halvrick {

namespace ArtworkGrid {

namespace {

// The same level goes into all three channels, so 0 is black, 1 is white and 0.5 is the mid grey
// of the "Gray" bar.
QColor grey(double white) {
    return QColor::fromRgbF(white, white, white);
}

// Wraps one colour as a background painter of the kind a Bar holds; the colour is captured by
// value, so the returned function outlives its argument.
std::function<void(QPainter&, const QRectF&)> solid(const QColor& colour) {
    return [colour](QPainter& painter, const QRectF& area) { painter.fillRect(area, colour); };
}

QFont font(int pixels, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

const QColor primaryText = Qt::black;
const QColor secondaryText = QColor::fromRgbF(0, 0, 0, 0.5);
const QColor separator = QColor::fromRgbF(0, 0, 0, 0.1);
constexpr double titleGap = 2;

// The x where the popover cells begin: leading pad, label column, then one barWidth per bar.
// paintHeader and paintRow reach the same x by stepping across the bars, and size() builds on
// this.
double popoverColumnsX() {
    return leadingPad + labelWidth + static_cast<double>(bars().size()) * barWidth;
}

// Steps x across the bar columns and then the popover columns exactly as paintRow does, so each
// title sits above its column.
void paintHeader(QPainter& painter) {
    painter.setPen(primaryText);
    painter.setFont(font(9, QFont::DemiBold));
    painter.drawText(QRectF(leadingPad, 0, labelWidth, headerHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, QString::fromUtf8(headerTitle));
    painter.setFont(font(8, QFont::Normal));
    double x = leadingPad + labelWidth;
    for (const Bar& bar : bars()) {
        // A title keeps clear of its neighbours; two words that do not fit take two lines.
        painter.drawText(QRectF(x + titleGap, 0, barWidth - 2 * titleGap, headerHeight),
                         Qt::AlignCenter | Qt::TextWordWrap, bar.title);
        x += barWidth;
    }
    painter.setFont(font(9, QFont::Normal));
    for (const QString& title : popoverTitles()) {
        painter.drawText(QRectF(x, 0, cellSide, headerHeight), Qt::AlignCenter, title);
        x += cellSide;
    }
}

// A state whose keepsHeatFaceInMenuBar is true gets a smaller note under its title, and the title
// and note are centred in the row as one block: with a 14-pixel title and a 10-pixel note the
// block is 26 high and starts (rowHeight - 26) / 2 below the row's top.
void paintLabel(QPainter& painter, FaceState state, double top) {
    const QFont titleFont = font(11, QFont::Medium);
    const QFont noteFont = font(8, QFont::Normal);
    const bool noted = keepsHeatFaceInMenuBar(state);
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double noteHeight = QFontMetricsF(noteFont).height();
    const double height = titleHeight + (noted ? 2 + noteHeight : 0);
    double y = top + (rowHeight - height) / 2;
    painter.setFont(titleFont);
    painter.setPen(primaryText);
    painter.drawText(QRectF(leadingPad, y, labelWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(title(state).data(), static_cast<int>(title(state).size())));
    if (noted) {
        y += titleHeight + 2;
        painter.setFont(noteFont);
        painter.setPen(secondaryText);
        painter.drawText(QRectF(leadingPad, y, labelWidth, noteHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(heatFaceNote));
    }
}

// Fills the cell, draws the pea in a peaSide square centred on it, then a faint border inset by a
// quarter pixel so the half-pixel pen stays inside the cell.
void paintPopoverCell(QPainter& painter, const QRectF& cell, const QColor& background, double peaSide,
                      const PeaFace& face, const PeaStyle& style) {
    painter.fillRect(cell, background);
    const QRectF frame(cell.center().x() - peaSide / 2, cell.center().y() - peaSide / 2, peaSide, peaSide);
    PeaTile::draw(painter, frame, face, PeaFace::Detail::full, style);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.06), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
}

// Every row draws the same face kind, its state at sweating heat, so rows differ only by state.
// Bars are centred vertically in the row; popover cells start at the row's top.
void paintRow(QPainter& painter, FaceState state, double top) {
    const PeaFace face = rowFace(state);
    paintLabel(painter, state, top);
    double x = leadingPad + labelWidth;
    const double barTop = top + (rowHeight - barHeight) / 2;
    for (const Bar& bar : bars()) {
        const QRectF cell(x, barTop, barWidth, barHeight);
        bar.background(painter, cell);
        const QRectF frame(cell.center().x() - 9, cell.center().y() - 9, 18, 18);
        // An 18-pixel square centred in the bar, drawn at menu-bar detail with that bar's own
        // style and invert flag.
        PeaTile::draw(painter, frame, face, PeaFace::Detail::menuBar, bar.style, bar.invert);
        x += barWidth;
    }
    // Three cells in the order of popoverTitles(): white at 64, dark grey at 96, white at 64 with
    // high contrast.
    paintPopoverCell(painter, QRectF(x, top, cellSide, cellSide), Qt::white, 64, face, {});
    paintPopoverCell(painter, QRectF(x + cellSide, top, cellSide, cellSide), grey(0.12), 96, face, {});
    paintPopoverCell(painter, QRectF(x + 2 * cellSide, top, cellSide, cellSide), Qt::white, 64, face,
                     PeaStyle{false, true});
    // The separator spans the sheet's full width from size(), not the area handed to paint.
    painter.fillRect(QRectF(0, top + rowHeight - 1, size().width(), 1), separator);
}

} // namespace

// Built once; the order here is the left-to-right column order, and only the two mono bars use a
// monochrome style, with only "Mono dark" passing its invert flag as true.
const std::vector<Bar>& bars() {
    static const std::vector<Bar> bars{
        {QStringLiteral("White"), solid(Qt::white), {}, false},
        {QStringLiteral("Black"), solid(Qt::black), {}, false},
        {QStringLiteral("Gray"), solid(grey(0.5)), {}, false},
        {QStringLiteral("Busy"), BusyBackground::paint, {}, false},
        {QStringLiteral("Mono light"), solid(grey(0.93)), PeaStyle{true, false}, false},
        {QStringLiteral("Mono dark"), solid(grey(0.15)), PeaStyle{true, false}, true},
    };
    return bars;
}

const std::vector<QString>& popoverTitles() {
    static const std::vector<QString> titles{QStringLiteral("64 pt"), QStringLiteral("96 pt dark"),
                                             QStringLiteral("64 pt contrast")};
    return titles;
}

PeaFace rowFace(FaceState state) {
    return face(state, HeatState::sweating);
}

// Width is where the popover cells start plus one cellSide per popover title; height is the header
// plus one rowHeight per face state.
QSizeF size() {
    return {popoverColumnsX() + static_cast<double>(popoverTitles().size()) * cellSide,
            headerHeight + rowHeight * static_cast<double>(allFaceStates.size())};
}

// An empty area draws nothing; save and restore hand the caller's painter back unchanged.
void paint(QPainter& painter, QSizeF area) {
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), area), grey(0.97));
    paintHeader(painter);
    // On screen only the rows in the scrolled-to part are drawn.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF(QPointF(0, 0), area);
    double top = headerHeight;
    for (const FaceState state : allFaceStates) {
        // A row is drawn only when its band meets the visible rect, but top advances for skipped
        // rows too, so every later row still lands in its own place.
        if (visible.intersects(QRectF(0, top, area.width(), rowHeight))) {
            paintRow(painter, state, top);
        }
        top += rowHeight;
    }
    painter.restore();
}

} // namespace ArtworkGrid

ArtworkGridView::ArtworkGridView(QWidget* parent) : QWidget(parent) {
    // toSize rounds the fractional extent to whole pixels.
    setFixedSize(ArtworkGrid::size().toSize());
}

void ArtworkGridView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Clipping to the exposed rect lets paint read it back through clipBoundingRect, so scrolling
    // repaints only the rows that came into view.
    painter.setClipRect(event->rect());
    ArtworkGrid::paint(painter, size());
}

} // namespace halvrick
