/*
 * Lays out, paints and voices a share card of fixed size that roasts one app: a header line, the
 * pea face beside a headline and subhead, a box with the app's icon, name and share, and a
 * signature footer. layout works in the card's own units and runs again on each paint, which
 * scales those units to the area given. spokenName and spokenDescription give a screen reader the
 * same text, and RoastCardWidget sets them on itself as it is made, as it shows and as it takes
 * the focus.
 */
#include "ui/RoastCard.h"

#include "core/PeaFace.h"
#include "model/Copy.h"
#include "sampling/AppIcons.h"
#include "ui/Accessibility.h"
#include "ui/CardLook.h"
#include "ui/CardText.h"
#include "ui/HistoryDates.h"
#include "ui/PlainText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace halvrick::RoastCard {

namespace {

// The cream ink of the card's text, drawn at 0.6 or 0.7 opacity for the lesser lines through
// inkAt.
const QColor ink(255, 243, 226);
constexpr qreal spacing = 18;
constexpr qreal headerHeight = 17;
constexpr qreal peaGap = 18;
constexpr qreal headlineGap = 8;
constexpr qreal boxPadding = 14;
constexpr qreal iconSide = 46;
constexpr qreal footerSide = 24;
// The headline shrinks in steps of 2 pixels from 40, stopping at 22, with a line gap of -2.
constexpr int headlinePixels = 40;
constexpr int smallestHeadlinePixels = 22;
constexpr qreal headlineLineGap = -2;

QString headline(const RoastCardData& data) {
    return PlainText::shown(Copy::roastHeadline(data.app.displayName, data.state, data.personality));
}

QString subhead(const RoastCardData& data) { return QString::fromStdString(Copy::roastSubhead(data.cpuLoad)); }

QString shareLine(const RoastCardData& data) {
    return QString::fromStdString(Copy::percent(data.share)) + QStringLiteral(" of my computer. Personally.");
}

QString title() { return QStringLiteral("CURRENT ROAST"); }

QFont subheadFont() { return CardText::font(17, QFont::Medium); }

// The icon plus padding above and below: 46 + 2 x 14 = 74.
qreal boxHeight() { return iconSide + 2 * boxPadding; }

QColor inkAt(qreal opacity) {
    QColor colour = ink;
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

} // namespace

Layout layout(const RoastCardData& data) {
    Layout result;
    const qreal width = size.width() - 2 * padding;
    result.header = QRectF(padding, padding, width, headerHeight);
    result.footer = QRectF(padding, size.height() - padding - footerSide, width, footerSide);

    const qreal top = result.header.bottom() + spacing;
    const qreal columnLeft = padding + peaSide + peaGap;
    const qreal columnWidth = size.width() - padding - columnLeft;
    const qreal subheadHeight = CardText::wrappedHeight(subheadFont(), subhead(data), columnWidth, 2);
    // The box may sit no lower than a spacing above the footer.
    const qreal lowestBoxTop = result.footer.top() - spacing - boxHeight();
    // What the headline may take: from the row's top to a spacing above the lowest box top, less
    // the gap and the subhead's height.
    const qreal roomForHeadline = lowestBoxTop - spacing - top - headlineGap - subheadHeight;

    const QString text = headline(data);
    // Tries 40, 38 and so on down to 22 pixels, laying out the first size whose lines fit; at 22,
    // with 20 below the least, the loop goes on to lay out whatever fits.
    for (int pixels = headlinePixels;; pixels -= 2) {
        result.headlineFont = CardText::font(pixels, QFont::ExtraBold);
        int lines = CardText::lineCount(result.headlineFont, text, columnWidth, 0);
        const bool fits =
            CardText::linesHeight(result.headlineFont, lines, headlineLineGap) <= roomForHeadline;
        if (!fits && pixels - 2 >= smallestHeadlinePixels) {
            continue;
        }
        if (!fits) {
            // Only a name of hundreds of letters gets here: the lines that fit, the last one cut.
            const qreal step = QFontMetricsF(result.headlineFont).lineSpacing() + headlineLineGap;
            // The room plus the gap, in whole steps of line spacing plus gap: a room of 100 with a
            // line spacing of 26 gives floor(98 / 24) = 4 lines. At least one line is kept even
            // where none fits.
            lines = std::max(1, static_cast<int>(std::floor((roomForHeadline + headlineLineGap) / step)));
        }
        result.headlineLines = lines;
        const qreal headlineHeight = CardText::linesHeight(result.headlineFont, lines, headlineLineGap);
        // The pea and the text beside it are centred on one another.
        const qreal columnHeight = headlineHeight + headlineGap + subheadHeight;
        // The row is as tall as the taller of the pea and the column, and each goes down by half
        // the difference: a pea of side 100 beside a column 60 high puts the column 20 below the
        // row's top.
        const qreal rowHeight = std::max(peaSide, columnHeight);
        result.pea = QRectF(padding, top + (rowHeight - peaSide) / 2, peaSide, peaSide);
        result.headline =
            QRectF(columnLeft, top + (rowHeight - columnHeight) / 2, columnWidth, headlineHeight);
        result.subhead =
            QRectF(columnLeft, result.headline.bottom() + headlineGap, columnWidth, subheadHeight);
        // A spacing under the row, but held at lowestBoxTop when the row runs longer, so the box
        // keeps its distance from the footer.
        result.appBox =
            QRectF(padding, std::min(top + rowHeight + spacing, lowestBoxTop), width, boxHeight());
        return result;
    }
}

QString dateText(Date date, const Calendar& calendar) {
    return HistoryDates::dateAndTime(date, calendar);
}

QString spokenName(const RoastCardData& data) { return headline(data); }

QString spokenDescription(const RoastCardData& data) {
    // The title is capitals on the card only; each line ends, so that none runs on into the next.
    return QStringList{Accessibility::spokenCaption(title().toLower()),
                       Accessibility::spokenSentence(data.dateText),
                       Accessibility::spokenSentence(subhead(data)),
                       Accessibility::spokenSentence(PlainText::name(data.app.displayName)),
                       Accessibility::spokenSentence(shareLine(data))}
        .join(QLatin1Char('\n'));
}

void paint(QPainter& painter, QSizeF area, const RoastCardData& data) {
    // An empty area draws nothing and leaves the painter as it was.
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    // Width and height scale apart, so an area of another shape stretches the card rather than
    // fitting it.
    painter.scale(area.width() / size.width(), area.height() / size.height());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const QRectF card(QPointF(0, 0), size);
    QLinearGradient background(card.topLeft(), card.bottomRight());
    background.setColorAt(0, QColor(39, 18, 8));
    background.setColorAt(1, QColor(127, 59, 16));
    painter.fillRect(card, background);

    const Layout parts = layout(data);

    QFont caps = CardText::font(13, QFont::ExtraBold);
    caps.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setPen(inkAt(0.6));
    CardText::drawLine(painter, parts.header, Qt::AlignLeft | Qt::AlignVCenter, caps, title());
    CardText::drawLine(painter, parts.header, Qt::AlignRight | Qt::AlignVCenter, CardText::font(13, QFont::Medium),
                       data.dateText);

    CardLook::paintPea(painter, parts.pea, PeaFace::heat(data.state));

    painter.setPen(ink);
    CardText::drawWrapped(painter, parts.headline, parts.headlineFont, headline(data), parts.headlineLines,
                          headlineLineGap);
    painter.setPen(inkAt(0.7));
    CardText::drawWrapped(painter, parts.subhead, subheadFont(), subhead(data), 2);

    QPainterPath box;
    box.addRoundedRect(parts.appBox, 14, 14);
    painter.fillPath(box, QColor(255, 255, 255, 23));
    const QRectF icon(parts.appBox.left() + boxPadding, parts.appBox.top() + boxPadding, iconSide, iconSide);
    // An app without an icon gets one painted from its name; either is rendered at 92 pixels,
    // twice its side on the card, and drawn into the 46-unit square.
    const QIcon shown = data.icon.isNull() ? AppIcons::paintedIcon(data.app.displayName) : data.icon;
    painter.drawImage(icon, AppIcons::render(shown, static_cast<int>(iconSide * 2)));
    const qreal textLeft = icon.right() + 12;
    const QRectF textArea(textLeft, icon.top(), parts.appBox.right() - boxPadding - textLeft, iconSide);
    const QFont nameFont = CardText::font(21, QFont::Bold);
    const QFont shareFont = CardText::font(14, QFont::Normal);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal shareHeight = QFontMetricsF(shareFont).height();
    // The name, a 2-unit gap and the share line are centred as one block on the icon's middle.
    const qreal textTop = textArea.center().y() - (nameHeight + 2 + shareHeight) / 2;
    painter.setPen(ink);
    CardText::drawLine(painter, QRectF(textArea.left(), textTop, textArea.width(), nameHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, nameFont, PlainText::name(data.app.displayName));
    painter.setPen(inkAt(0.7));
    CardText::drawLine(painter, QRectF(textArea.left(), textTop + nameHeight + 2, textArea.width(), shareHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, shareFont, shareLine(data));

    painter.setPen(ink);
    CardLook::paintSignature(painter, parts.footer, footerSide, 8, CardText::font(16, QFont::Bold));
    painter.restore();
}

} // namespace halvrick::RoastCard

namespace halvrick {

RoastCardWidget::RoastCardWidget(RoastCardData data, QWidget* parent) : QWidget(parent), data_(std::move(data)) {
    // Fixed to the card's size in whole pixels, so paint's scale stays at or near one.
    setFixedSize(RoastCard::size.toSize());
    // A Tab stop, so that a screen reader reads the whole card, not only the headline flat review finds.
    setFocusPolicy(Qt::TabFocus);
    Accessibility::setRole(*this, QAccessible::Graphic);
    // Set at once, before the widget shows, so a reader finds the name and description from the
    // start.
    speakData();
}

void RoastCardWidget::setData(RoastCardData data) {
    data_ = std::move(data);
    // Repaints with the new data; the spoken text follows at the next show or focus.
    update();
}

void RoastCardWidget::speakData() {
    const QString name = RoastCard::spokenName(data_);
    // Set only when changed: setting either one raises a change event for a reader even when the
    // text is the same.
    if (accessibleName() != name) {
        setAccessibleName(name);
    }
    const QString description = RoastCard::spokenDescription(data_);
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
}

void RoastCardWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again, the card gives a reader the text of the data it now holds.
    speakData();
}

void RoastCardWidget::focusInEvent(QFocusEvent* event) {
    // Before the reader is told of the focus, so it reads the figures of this moment.
    speakData();
    QWidget::focusInEvent(event);
}

void RoastCardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    RoastCard::paint(painter, size(), data_);
    CardLook::paintFocusFrame(painter, *this);
}

} // namespace halvrick
