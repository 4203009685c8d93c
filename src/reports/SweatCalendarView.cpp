/*
 * Draws a heatmap of daily heat: one column per week, one rounded square per day coloured by heat
 * level, today ringed, with weekday and month labels. setDays turns the totals into weeks and into
 * a spoken description, the summary followed by one line per hot day, then asks for a repaint.
 * paintEvent hands the stored weeks, today's key and the calendar to the free painting function
 * with the widget's current width.
 */
#include "reports/SweatCalendarView.h"

#include "core/HeatLevel.h"
#include "core/StatsLedger.h"
#include "model/Copy.h"
#include "ui/HistoryDates.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <array>

namespace halvrick {

namespace SweatCalendarPainting {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QFont labelFont(QFont::Weight weight) {
    QFont font;
    font.setPixelSize(11);
    font.setWeight(weight);
    return font;
}

// Text whose left edge is at x and whose middle is at y.
void drawLeading(QPainter& painter, qreal x, qreal y, const QString& label) {
    // The label sits in a box 200 wide and one line high, centred on y, so callers pass the middle
    // of a row rather than the text's top.
    const qreal height = QFontMetricsF(painter.font()).height();
    painter.drawText(QRectF(x, y - height / 2, 200, height), Qt::AlignLeft | Qt::AlignVCenter, label);
}

} // namespace

QColor heatColour(int level, const QPalette& palette) {
    // The index is the level; index 0 is never read because non-positive levels take the grey
    // branch. Level 3 gives orange at 0.70, and any level above 5 is held at 5, full opacity.
    constexpr std::array<double, HeatLevel::count> opacities{0, 0.38, 0.54, 0.70, 0.86, 1};
    if (level <= 0) {
        return Theme::text(Theme::Tone::secondary, palette, 0.12);
    }
    return Theme::colour(Theme::Colour::orange, palette,
                         opacities[static_cast<std::size_t>(std::min(level, 5))]);
}

void paint(QPainter& painter, qreal width, const std::vector<CalendarWeek>& weeks, const Geometry& geometry,
           const std::string& todayKey, const Calendar& calendar, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = Theme::text(Theme::Tone::secondary, palette);
    // One column or row advance; with a 10-pixel cell and a 2-pixel gap, step is 12 and row r's
    // centre is topInset + 12r + 5.
    const qreal step = geometry.cell + geometry.gap;
    const qreal half = geometry.cell * 0.5;

    painter.setPen(secondary);
    painter.setFont(labelFont(QFont::Normal));
    drawLeading(painter, 0, geometry.topInset + step + half, QStringLiteral("Mon"));
    drawLeading(painter, 0, geometry.topInset + 3 * step + half, QStringLiteral("Wed"));
    drawLeading(painter, 0, geometry.topInset + 5 * step + half, QStringLiteral("Fri"));

    painter.setFont(labelFont(QFont::Medium));
    // -1 makes the first week with a day start a month; -99 lets the first month label pass the
    // three-column spacing test.
    int lastMonth = -1;
    int lastLabelled = -99;
    QPen ring(Theme::text(Theme::Tone::primary, palette, 0.75), 1);
    for (std::size_t c = 0; c < weeks.size(); ++c) {
        const auto column = static_cast<int>(c);
        const qreal x = geometry.leftInset + column * step;
        const CalendarWeek& week = weeks[c];
        const auto first =
            std::find_if(week.days.begin(), week.days.end(), [](const auto& d) { return d.has_value(); });
        if (first != week.days.end()) {
            const int month = calendar.components((*first)->date).month;
            if (month != lastMonth) {
                const QString name = HistoryDates::format((*first)->date, calendar, HistoryDates::shortMonth);
                // A month is labelled only when at least three columns separate it from the last
                // label and its name fits in the width; a skipped month still updates lastMonth,
                // so its name never appears in a later column. Example: a label at column 0 and a
                // new month at column 2 gives 2 - 0 = 2, so that month goes unlabelled.
                if (column - lastLabelled >= 3 &&
                    x + QFontMetricsF(painter.font()).horizontalAdvance(name) <= width) {
                    // The pen may still be today's ring from an earlier column, so the label
                    // colour is set again.
                    painter.setPen(secondary);
                    drawLeading(painter, x, 3, name);
                    lastLabelled = column;
                }
                lastMonth = month;
            }
        }
        for (std::size_t r = 0; r < week.days.size(); ++r) {
            const auto& day = week.days[r];
            if (!day) {
                continue;
            }
            const QRectF square(x, geometry.topInset + static_cast<qreal>(r) * step, geometry.cell,
                                geometry.cell);
            QPainterPath path;
            path.addRoundedRect(square, 2, 2);
            painter.fillPath(path, heatColour(HeatLevel::of(day->heatSeconds()), palette));
            // Today's ring is stroked over the filled square, with no fill.
            if (day->day == todayKey) {
                painter.setPen(ring);
                painter.setBrush(Qt::NoBrush);
                painter.drawPath(path);
            }
        }
    }
    painter.restore();
}

// Only days with heat above zero count toward the number and the total; the worst day is the first
// one with the highest heat, since a tie doesn't replace it, and it is named only when its heat is
// above zero. An empty list yields a count of 0 and the total for zero seconds.
QString summary(const std::vector<DailyTotals>& days, const Calendar& calendar) {
    std::int64_t hotDays = 0;
    double total = 0;
    const DailyTotals* worst = nullptr;
    for (const DailyTotals& day : days) {
        const double heat = day.heatSeconds();
        if (heat > 0) {
            ++hotDays;
            total += heat;
        }
        if (!worst || heat > worst->heatSeconds()) {
            worst = &day;
        }
    }
    QStringList sentences{QString::number(hotDays) + (hotDays == 1 ? QStringLiteral(" day with sweat.")
                                                                   : QStringLiteral(" days with sweat.")),
                          text(Copy::duration(total)) + QStringLiteral(" in total.")};
    if (worst && worst->heatSeconds() > 0) {
        sentences << QStringLiteral("Worst day ") +
                         HistoryDates::format(worst->date, calendar, HistoryDates::longDay) +
                         QStringLiteral(", ") + text(Copy::duration(worst->heatSeconds())) +
                         QStringLiteral(".");
    }
    return sentences.join(QLatin1Char(' '));
}

QStringList dayLines(const std::vector<DailyTotals>& days, const Calendar& calendar) {
    QStringList lines;
    for (const DailyTotals& day : days) {
        if (day.heatSeconds() > 0) {
            lines << HistoryDates::format(day.date, calendar, HistoryDates::longDay) + QStringLiteral(": ") +
                         text(Copy::duration(day.heatSeconds()));
        }
    }
    return lines;
}

} // namespace SweatCalendarPainting

SweatCalendarView::SweatCalendarView(QWidget* parent) : QWidget(parent) {
    setAccessibleName(QStringLiteral("The sweat calendar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SweatCalendarView::setDays(std::vector<DailyTotals> days, Date now, const Calendar& calendar) {
    // Kept for paintEvent, which draws from these and the weeks without the day totals.
    calendar_ = calendar;
    todayKey_ = StatsLedger::dayKey(now, calendar);
    weeks_ = SweatCalendar::weeks(days, now, calendar);
    QStringList description{SweatCalendarPainting::summary(days, calendar)};
    description << SweatCalendarPainting::dayLines(days, calendar);
    setAccessibleDescription(description.join(QLatin1Char('\n')));
    update();
}

QSize SweatCalendarView::sizeHint() const {
    // Full width of weekCount weeks and the grid height, rounded up; minimumSizeHint returns the
    // same, so layouts are asked not to squeeze the grid.
    return {qCeil(geometry_.width(SweatCalendar::weekCount)), qCeil(geometry_.height())};
}

QSize SweatCalendarView::minimumSizeHint() const {
    return sizeHint();
}

void SweatCalendarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    SweatCalendarPainting::paint(painter, width(), weeks_, geometry_, todayKey_, calendar_, palette());
}

} // namespace halvrick
