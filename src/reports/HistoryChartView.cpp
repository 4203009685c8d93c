/*
 * Draws the "Heat over time" chart. make() turns a period's daily totals into bars, date ticks and
 * a spoken summary. paint() draws the legend, the horizontal minute grid with its labels on the
 * right, vertical date lines with dates below them, and then the stacked bars, all scaled against
 * the last minute mark. HistoryChartView stores one Content, gives its summary to screen readers
 * and on each paint passes its own size and palette to paint(). paint() works on any QPainter and
 * size and saves and restores the painter's state around its work.
 */
#include "reports/HistoryChartView.h"

#include "model/Copy.h"
#include "ui/HistoryDates.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace halvrick {

namespace HistoryChartPainting {

namespace {

// A pixel size keeps the chart's small text the same whatever the platform's point-size setting
// is.
QFont smallFont() {
    QFont font;
    font.setPixelSize(10);
    return font;
}

// Uses up to six significant digits without trailing zeros: 30.0 becomes "30" and 2.5 becomes
// "2.5".
QString minuteLabel(double minutes) {
    return QString::number(minutes, 'g', 6);
}

} // namespace

// HistoryChart::tickIndices picks which day indices get a date, based only on how many days there
// are.
Content make(const std::vector<DailyTotals>& days, const Calendar& calendar) {
    Content content;
    content.bars = HistoryChart::bars(days);
    for (const std::size_t index : HistoryChart::tickIndices(days.size())) {
        content.ticks.emplace_back(index,
                                   HistoryDates::format(days[index].date, calendar, HistoryDates::shortDay));
    }
    content.summary = QString::fromStdString(Copy::historyChartSummary(days, calendar));
    return content;
}

void paint(QPainter& painter, QSizeF size, const Content& content, const QPalette& palette) {
    // Saving and restoring keeps this function's font, pen, brush and render hints from reaching
    // the caller's painter.
    painter.save();
    // Antialiasing is off so the one-pixel grid lines stay sharp. It is turned on only for the
    // legend dots and for bars with wide enough slots.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFont font = smallFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    const QColor yellow = Theme::colour(Theme::Colour::yellow, palette);
    const QColor orange = Theme::colour(Theme::Colour::orange, palette);
    const QColor secondary = Theme::text(Theme::Tone::secondary, palette);
    const QColor grid = Theme::text(Theme::Tone::secondary, palette, 0.35);

    // Legend, top left.
    const qreal legendHeight = metrics.height();
    qreal x = 0;
    for (const auto& [name, colour] :
         {std::pair{Copy::historyHeat, yellow}, std::pair{Copy::historyMeltdown, orange}}) {
        const QString label = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(x, legendHeight / 2 - 4, 8, 8));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(secondary);
        painter.drawText(QRectF(x + 12, 0, 200, legendHeight), Qt::AlignLeft | Qt::AlignVCenter, label);
        // Each entry takes an 8-pixel dot, a 4-pixel gap, its label and a 14-pixel gap. A label 30
        // pixels wide moves the next entry to x = 12 + 30 + 14 = 56.
        x += 12 + metrics.horizontalAdvance(label) + 14;
    }

    double largest = 0;
    for (const HistoryChart::Bar& bar : content.bars) {
        // The tallest stack is what valueTicks is given. Bars are then scaled against the last
        // mark it returns, not against this maximum.
        largest = std::max(largest, bar.totalMinutes());
    }
    const std::vector<double> values = HistoryChart::valueTicks(largest);
    const double top = values.back();
    // The label column is as wide as the widest of "min" and all the mark labels, so none of them
    // is clipped.
    qreal labelWidth = metrics.horizontalAdvance(QStringLiteral("min"));
    for (const double value : values) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(minuteLabel(value)));
    }
    // Room above the plot for "min" over the top mark's label, and below it for the dates.
    const qreal plotTop = legendHeight + 8 + metrics.height() * 1.5 + 2;
    // The floor of 1 keeps the plot's width and height positive when the widget is very small.
    const QRectF plot(0, plotTop, std::max<qreal>(1, size.width() - labelWidth - 6),
                      std::max<qreal>(1, size.height() - plotTop - metrics.height() - 4));
    // Zero minutes maps to the plot's bottom and `top` to its top. With top = 60 and a height of
    // 100, 30 minutes lands 50 pixels above the bottom.
    const auto yOf = [&](double minutes) { return plot.bottom() - minutes / top * plot.height(); };

    // Minute marks on the right, "min" above them.
    painter.setPen(secondary);
    // Sits in the 1.5-line gap kept above the plot, level with the label column.
    painter.drawText(
        QRectF(plot.right() + 6, plot.top() - metrics.height() * 1.5 - 2, labelWidth, metrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("min"));
    for (const double value : values) {
        const qreal y = yOf(value);
        // A pen width of 0 is Qt's cosmetic one-pixel line, whatever the painter's transform is.
        painter.setPen(QPen(grid, 0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(secondary);
        painter.drawText(QRectF(plot.right() + 6, y - metrics.height() / 2, labelWidth, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, minuteLabel(value));
    }

    // Bars: one slot per day, the bar a little narrower than its slot while there is room.
    const auto count = static_cast<qreal>(std::max<std::size_t>(content.bars.size(), 1));
    const qreal slot = plot.width() / count;
    // A 300-pixel plot over 30 days gives 10-pixel slots with 7-pixel bars. Below 3 pixels, a bar
    // fills its whole slot.
    const qreal barWidth = slot >= 3 ? slot * 0.7 : slot;
    const auto slotCentre = [&](std::size_t index) {
        return plot.left() + (static_cast<qreal>(index) + 0.5) * slot;
    };

    // Date marks: a grid line through the day and its date below; a date that would run into the one
    // before it is left out, and the last keeps inside the chart.
    qreal lastLabelRight = -1e9;
    for (const auto& [index, label] : content.ticks) {
        const qreal cx = slotCentre(index);
        painter.setPen(QPen(grid, 0));
        painter.drawLine(QPointF(cx, plot.top()), QPointF(cx, plot.bottom()));
        const qreal width = metrics.horizontalAdvance(label);
        // Keeps the label between 0 and the plot's right edge. The inner max stops the upper bound
        // from falling below 0 when a label is wider than the plot.
        const qreal left = std::clamp(cx - width / 2, 0.0, std::max(0.0, plot.right() - width));
        // A label needs a 6-pixel gap after the last one drawn. A skipped label leaves
        // lastLabelRight unchanged, so the next one is compared with the last label actually
        // drawn.
        if (left < lastLabelRight + 6) {
            continue;
        }
        painter.setPen(secondary);
        painter.drawText(QRectF(left, plot.bottom() + 4, width + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
        lastLabelRight = left + width;
    }

    // Bars in slots under 3 pixels wide are drawn without antialiasing, so thin bars stay solid
    // instead of blurring.
    painter.setRenderHint(QPainter::Antialiasing, slot >= 3);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < content.bars.size(); ++i) {
        const HistoryChart::Bar& bar = content.bars[i];
        // Days with no heat get no bar at all, not a zero-height shape.
        if (bar.totalMinutes() <= 0) {
            continue;
        }
        const qreal left = slotCentre(i) - barWidth / 2;
        // Sweating fills from 0 up to its minutes, and meltdown sits on top from there up to the
        // total. A 20-minute sweat under a 10-minute meltdown spans 0 to 20 in yellow and 20 to 30
        // in orange.
        const qreal sweatTop = yOf(bar.sweatingMinutes);
        const qreal meltTop = yOf(bar.totalMinutes());
        // Corners are rounded only when slots are at least 6 pixels wide.
        const qreal radius = slot >= 6 ? 2 : 0;
        if (bar.sweatingMinutes > 0) {
            painter.setBrush(yellow);
            painter.drawRoundedRect(QRectF(left, sweatTop, barWidth, plot.bottom() - sweatTop), radius,
                                    radius);
        }
        if (bar.meltdownMinutes > 0) {
            painter.setBrush(orange);
            painter.drawRoundedRect(QRectF(left, meltTop, barWidth, sweatTop - meltTop), radius, radius);
        }
    }
    painter.restore();
}

} // namespace HistoryChartPainting

HistoryChartView::HistoryChartView(QWidget* parent) : QWidget(parent) {
    // Height is fixed at 210 pixels and width follows the layout.
    setFixedHeight(chartHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Heat over time"));
}

void HistoryChartView::setContent(HistoryChartPainting::Content content) {
    content_ = std::move(content);
    // The chart's figures reach screen readers through the accessible description, which is
    // updated each time the content changes.
    setAccessibleDescription(content_.summary);
    update();
}

void HistoryChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    HistoryChartPainting::paint(painter, size(), content_, palette());
}

} // namespace halvrick
