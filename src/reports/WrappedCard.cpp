/*
 * Draws the weekly wrapped card and gives its spoken form. The text helpers are shared by paint
 * and by spokenName and spokenDescription, so what is read matches what is drawn. layout places
 * every part in the card's own units. paint scales the painter from those units to the target
 * area, fills the gradient and draws each part at its rectangle. WrappedCardWidget keeps one
 * WrappedCardData, sets its accessible text once and paints through paint with a focus frame.
 */
#include "reports/WrappedCard.h"

#include "core/FaceState.h"
#include "core/PeaFace.h"
#include "model/Copy.h"
#include "sampling/AppIcons.h"
#include "ui/Accessibility.h"
#include "ui/CardLook.h"
#include "ui/CardText.h"
#include "ui/PlainText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>

namespace halvrick {

namespace {

const QColor ink(31, 51, 21);
const QColor softInk(46, 74, 31);
// Every measure here is in card units, before paint scales the painter to the target area.
constexpr qreal gap = 18;
constexpr qreal peaSide = 150;
constexpr qreal rowGap = 10;
constexpr qreal iconSide = 34;
constexpr qreal tilePadding = 14;
constexpr qreal footerSide = 22;

QFont titleFont() { return CardText::font(54, QFont::ExtraBold); }
QFont subtitleFont() { return CardText::font(17, QFont::Normal); }
QFont headingFont() { return CardText::font(15, QFont::DemiBold); }
QFont valueFont() { return CardText::font(28, QFont::ExtraBold); }
QFont labelFont() { return CardText::font(13, QFont::Normal); }

// Heights come from font metrics, so the layout follows the fonts that CardText resolves.
qreal lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

// One tile: padding, the value line, a 2-unit gap, the label line, then padding. drawTile stacks
// its two lines the same way.
qreal tileHeight() { return 2 * tilePadding + lineHeight(valueFont()) + 2 + lineHeight(labelFont()); }

// Content width is the card width less padding on both sides. Every row, tile pair and footer
// spans it.
qreal width() { return WrappedCard::size.width() - 2 * WrappedCard::padding; }

QString peaName() { return QStringLiteral("Zurez Erazuri"); }
QString culpritsHeading() { return QStringLiteral("WHO MADE ME SWEAT"); }
QString noCulprits() { return QStringLiteral("Nobody. A perfectly chill week."); }
QString stretchLabel() { return QStringLiteral("longest stretch without a break"); }
QString privacyNote() { return QStringLiteral("No analytics. Your CPU data never leaves this computer."); }

// The tile is a rounded, partly transparent white shape. The value sits at the top of the padded
// inner area, with the label 2 units below it.
void drawTile(QPainter& painter, const QRectF& tile, const QString& value, const QString& label) {
    QPainterPath shape;
    shape.addRoundedRect(tile, 14, 14);
    painter.fillPath(shape, QColor(255, 255, 255, 140));
    const QRectF inner = tile.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
    painter.setPen(ink);
    CardText::drawLine(painter, QRectF(inner.left(), inner.top(), inner.width(), lineHeight(valueFont())),
                       Qt::AlignLeft | Qt::AlignVCenter, valueFont(), value, 0.6);
    painter.setPen(withOpacity(ink, 0.75));
    CardText::drawLine(painter,
                       QRectF(inner.left(), inner.top() + lineHeight(valueFont()) + 2, inner.width(),
                              lineHeight(labelFont())),
                       Qt::AlignLeft | Qt::AlignVCenter, labelFont(), label, 0.8);
}

// Under a minute of heat the headline is a sentence of its own; otherwise it is a duration that its
// line goes on from ("3 h spent sweating…").
bool coolWeek(const WrappedSummary& summary) {
    // At 59 seconds the title reads "Cool all week"; at 60 it is Copy::duration(60).
    return summary.hotSeconds < 60;
}

// A tile's figure and its caption, said as the two lines they are on the card: "None. Breaks needed
// this week."
QString spokenTile(const QString& value, const QString& label) {
    return Accessibility::spokenSentence(value) + QLatin1Char(' ') + Accessibility::spokenCaption(label);
}

// Breaks taken counts the ones taken unasked too, so it can pass the prompts: then it is no part of
// them, and the tile says it went beyond them.
bool beyondTheAsks(const WrappedSummary& summary) {
    return summary.breaksTaken > summary.breaksAsked;
}

} // namespace

// The range text comes from Copy::wrappedRange for firstDay to lastDay under the given calendar.
// paint matches icons to culprits by index.
WrappedCardData WrappedCardData::of(const WrappedSummary& summary, const Calendar& calendar,
                                    std::vector<QIcon> icons) {
    return {summary, QString::fromStdString(Copy::wrappedRange(summary.firstDay, summary.lastDay, calendar)),
            std::move(icons)};
}

namespace WrappedCard {

QString title(const WrappedSummary& summary) {
    if (coolWeek(summary)) {
        return QStringLiteral("Cool all week");
    }
    return QString::fromStdString(Copy::duration(summary.hotSeconds));
}

QString subtitle(const WrappedSummary& summary) {
    if (coolWeek(summary)) {
        return QStringLiteral("I barely broke a sweat. Love this for us.");
    }
    QString text = QStringLiteral("spent sweating or melting this week");
    // The meltdown clause uses the same one-minute threshold as coolWeek. 59 seconds of meltdown
    // adds nothing.
    if (summary.meltdownSeconds >= 60) {
        text += QStringLiteral(", ") + QString::fromStdString(Copy::duration(summary.meltdownSeconds)) +
                QStringLiteral(" of it in full meltdown");
    }
    return text;
}

QString culpritLine(const WrappedSummary::Culprit& culprit) {
    // The same sentence is drawn beside the culprit's icon and read in the description.
    return PlainText::name(culprit.app.displayName) +
           QString::fromStdString(" made me sweat " + Copy::duration(culprit.sweatSeconds));
}

QString breaksValue(const WrappedSummary& summary) {
    // No asks wins even when breaks were taken: 0 asked with 4 taken still reads "None" and
    // "breaks needed this week".
    if (summary.breaksAsked == 0) {
        return QStringLiteral("None");
    }
    if (beyondTheAsks(summary)) {
        return QString::number(summary.breaksTaken);
    }
    return QStringLiteral("%1 of %2").arg(summary.breaksTaken).arg(summary.breaksAsked);
}

QString breaksLabel(const WrappedSummary& summary) {
    if (summary.breaksAsked == 0) {
        return QStringLiteral("breaks needed this week");
    }
    return beyondTheAsks(summary) ? QStringLiteral("breaks taken, more than I asked for")
                                  : QStringLiteral("breaks taken, of the ones I asked for");
}

Layout layout(const WrappedSummary& summary) {
    // The subtitle is measured with the same limit of 2 that paint passes to drawWrapped, so its
    // rectangle fits what is drawn.
    const qreal subtitleHeight = CardText::wrappedHeight(subtitleFont(), subtitle(summary), width(), 2);
    // An empty culprit list still keeps one row, at the height of an 18-point line, for the
    // noCulprits sentence. Culprit rows are iconSide tall.
    const std::size_t rows = std::max<std::size_t>(summary.culprits.size(), 1);
    const qreal rowHeight = summary.culprits.empty() ? lineHeight(CardText::font(18, QFont::Normal)) : iconSide;
    // The heading, then each row with rowGap above it. Three culprits give the heading height plus
    // 3 × (10 + 34) = 132.
    const qreal culpritsHeight = lineHeight(headingFont()) + static_cast<qreal>(rows) * (rowGap + rowHeight);
    // Five gaps: between the header, headline, culprits, tiles, the spacer and the footer.
    const qreal stack = peaSide + lineHeight(titleFont()) + 2 + subtitleHeight + culpritsHeight +
                        tileHeight() + footerSide + 5 * gap;
    // A stack taller than the room inside the padding keeps its sizes: the spacer closes and the stack,
    // centred on the card, reaches into the padding.
    const qreal room = size.height() - 2 * padding;
    // When the stack fits, it starts at the padding and the footer is pinned to the bottom
    // padding, with the spare room above the footer. When it does not fit, a stack 40 units over
    // the room starts at padding − 20 and ends 20 units into the bottom padding.
    const qreal top = stack <= room ? padding : (size.height() - stack) / 2;

    Layout result;
    qreal y = top;
    result.pea = QRectF(padding, y, peaSide, peaSide);
    y += peaSide + gap;
    result.title = QRectF(padding, y, width(), lineHeight(titleFont()));
    y = result.title.bottom() + 2;
    result.subtitle = QRectF(padding, y, width(), subtitleHeight);
    y = result.subtitle.bottom() + gap;
    result.culpritsHeading = QRectF(padding, y, width(), lineHeight(headingFont()));
    y = result.culpritsHeading.bottom();
    // y starts below the heading. Each pass adds rowGap and then the row, as culpritsHeight
    // assumes.
    for (std::size_t i = 0; i < rows; ++i) {
        y += rowGap;
        result.culpritRows.emplace_back(padding, y, width(), rowHeight);
        y += rowHeight;
    }
    result.tiles = QRectF(padding, y + gap, width(), tileHeight());
    // With an overflowing stack, the footer ends where the stack does instead of at the bottom
    // padding.
    const qreal bottom = stack <= room ? size.height() - padding : top + stack;
    result.footer = QRectF(padding, bottom - footerSide, width(), footerSide);
    return result;
}

QString spokenName(const WrappedSummary& summary) {
    if (coolWeek(summary)) {
        return Accessibility::spokenSentence(title(summary)) + QLatin1Char(' ') +
               Accessibility::spokenSentence(subtitle(summary));
    }
    // On a warm week the title is a bare duration that the subtitle goes on from, so both become
    // one sentence. On a cool week they are two.
    return Accessibility::spokenSentence(title(summary) + QLatin1Char(' ') + subtitle(summary));
}

// The lines follow the card from top to bottom, joined by newlines: name, range, heading,
// culprits, the two tiles and the note.
QString spokenDescription(const WrappedCardData& data) {
    const WrappedSummary& summary = data.summary;
    // The heading is capitals on the card only.
    QStringList lines{Accessibility::spokenSentence(peaName()), Accessibility::spokenSentence(data.range),
                      Accessibility::spokenCaption(culpritsHeading().toLower())};
    if (summary.culprits.empty()) {
        lines.append(Accessibility::spokenSentence(noCulprits()));
    }
    for (const WrappedSummary::Culprit& culprit : summary.culprits) {
        lines.append(Accessibility::spokenSentence(culpritLine(culprit)));
    }
    lines.append(spokenTile(breaksValue(summary), breaksLabel(summary)));
    lines.append(
        spokenTile(QString::fromStdString(Copy::duration(summary.longestStretchSeconds)), stretchLabel()));
    lines.append(Accessibility::spokenSentence(privacyNote()));
    return lines.join(QLatin1Char('\n'));
}

void paint(QPainter& painter, QSizeF area, const WrappedCardData& data) {
    // Returns before save, so an empty area never scales the painter to zero and leaves save and
    // restore paired.
    if (area.isEmpty()) {
        return;
    }
    const WrappedSummary& summary = data.summary;
    painter.save();
    // x and y are scaled separately, so an area with another aspect ratio stretches the card
    // instead of letterboxing it.
    painter.scale(area.width() / size.width(), area.height() / size.height());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const QRectF card(QPointF(0, 0), size);
    QLinearGradient background(QPointF(card.center().x(), 0), QPointF(card.center().x(), card.bottom()));
    background.setColorAt(0, QColor(244, 251, 233));
    background.setColorAt(1, QColor(205, 235, 169));
    painter.fillRect(card, background);

    const Layout parts = layout(summary);
    CardLook::paintPea(painter, parts.pea, face(FaceState::celebrating, HeatState::chill));

    const QFont nameFont = CardText::font(40, QFont::ExtraBold);
    const QFont rangeFont = CardText::font(17, QFont::Medium);
    // The header sits right of the pea. Its two lines, with a 4-unit gap between them, are centred
    // on the pea's vertical middle.
    const qreal headerLeft = parts.pea.right() + 18;
    const qreal headerWidth = size.width() - padding - headerLeft;
    const qreal headerTextHeight = lineHeight(nameFont) + 4 + lineHeight(rangeFont);
    const qreal headerTop = parts.pea.center().y() - headerTextHeight / 2;
    painter.setPen(ink);
    CardText::drawLine(painter, QRectF(headerLeft, headerTop, headerWidth, lineHeight(nameFont)),
                       Qt::AlignLeft | Qt::AlignVCenter, nameFont, peaName(), 0.6);
    painter.setPen(withOpacity(softInk, 0.7));
    CardText::drawLine(painter,
                       QRectF(headerLeft, headerTop + lineHeight(nameFont) + 4, headerWidth, lineHeight(rangeFont)),
                       Qt::AlignLeft | Qt::AlignVCenter, rangeFont, data.range);

    painter.setPen(ink);
    CardText::drawLine(painter, parts.title, Qt::AlignLeft | Qt::AlignVCenter, titleFont(), title(summary), 0.6);
    CardText::drawWrapped(painter, parts.subtitle, subtitleFont(), subtitle(summary), 2);

    painter.setPen(withOpacity(softInk, 0.7));
    CardText::drawLine(painter, parts.culpritsHeading, Qt::AlignLeft | Qt::AlignVCenter, headingFont(),
                       culpritsHeading());
    painter.setPen(ink);
    // front() is safe here because layout always makes at least one culprit row.
    if (summary.culprits.empty()) {
        CardText::drawLine(painter, parts.culpritRows.front(), Qt::AlignLeft | Qt::AlignVCenter,
                           CardText::font(18, QFont::Normal), noCulprits());
    }
    for (std::size_t i = 0; i < summary.culprits.size(); ++i) {
        const WrappedSummary::Culprit& culprit = summary.culprits[i];
        const QRectF& row = parts.culpritRows[i];
        // Missing or null icons fall back to one painted from the display name. Each icon is
        // rendered at twice iconSide and drawn into an iconSide square.
        const QIcon given = i < data.icons.size() ? data.icons[i] : QIcon();
        const QIcon icon = given.isNull() ? AppIcons::paintedIcon(culprit.app.displayName) : given;
        painter.drawImage(QRectF(row.left(), row.top(), iconSide, iconSide),
                          AppIcons::render(icon, static_cast<int>(iconSide * 2)));
        // The text starts 12 units past the icon. Only the first culprit is bold.
        CardText::drawLine(painter, row.adjusted(iconSide + 12, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           CardText::font(19, i == 0 ? QFont::Bold : QFont::Normal), culpritLine(culprit));
    }

    // The two tiles share the tiles width with a 14-unit gap between them. The second is placed
    // from the right edge, so rounding never shifts it.
    const qreal tileWidth = (parts.tiles.width() - 14) / 2;
    drawTile(painter, QRectF(parts.tiles.left(), parts.tiles.top(), tileWidth, parts.tiles.height()),
             breaksValue(summary), breaksLabel(summary));
    drawTile(painter, QRectF(parts.tiles.right() - tileWidth, parts.tiles.top(), tileWidth, parts.tiles.height()),
             QString::fromStdString(Copy::duration(summary.longestStretchSeconds)),
             stretchLabel());

    painter.setPen(ink);
    // paintSignature returns the right edge of what it drew. The note is right-aligned in what
    // remains, starting 6 units past that edge.
    const qreal brandRight =
        CardLook::paintSignature(painter, parts.footer, footerSide, 6, CardText::font(15, QFont::Bold));
    painter.setPen(withOpacity(ink, 0.6));
    CardText::drawLine(painter, parts.footer.adjusted(brandRight - parts.footer.left() + 6, 0, 0, 0),
                       Qt::AlignRight | Qt::AlignVCenter, CardText::font(11, QFont::Normal),
                       privacyNote(), 0.8);
    // Undoes the scale and render hints, so the caller's focus frame is drawn in widget pixels.
    painter.restore();
}

} // namespace WrappedCard

WrappedCardWidget::WrappedCardWidget(WrappedCardData data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)) {
    // Fixed at the card's design size, so paint scales by exactly 1 inside this widget.
    setFixedSize(WrappedCard::size.toSize());
    // A Tab stop, so that a screen reader reads the whole card, not only the headline flat review finds.
    setFocusPolicy(Qt::TabFocus);
    Accessibility::setRole(*this, QAccessible::Graphic);
    // Both accessible texts are computed once here from data_, not in paintEvent.
    setAccessibleName(WrappedCard::spokenName(data_.summary));
    setAccessibleDescription(WrappedCard::spokenDescription(data_));
}

void WrappedCardWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    WrappedCard::paint(painter, size(), data_);
    // The focus frame goes on top of the card, after paint has restored the painter.
    CardLook::paintFocusFrame(painter, *this);
}

} // namespace halvrick
