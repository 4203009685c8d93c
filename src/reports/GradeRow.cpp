/*
 * Builds the "Today's grade" panel: a painted badge with today's letter and value, or a dozing pea
 * when there is no grade, a line of copy, a row of day chips and a share button. GradeRow::set
 * works out today's grade from the last of the given days and shows or hides the badge, the pea
 * and the share button together. It rebuilds the chip widgets only when the newly computed chips
 * differ from the ones on show. The badge keeps a reference to its row and reads grade() and
 * tint() on every paint, so set() must store the grade before asking it to repaint. A palette
 * change works out the panel fill again and repaints the badge.
 */
#include "reports/GradeRow.h"

#include "core/FaceState.h"
#include "model/Copy.h"
#include "pea/PeaView.h"
#include "reports/GradeCard.h"
#include "ui/GlyphView.h"
#include "ui/HistoryDates.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// The badge and the dozing pea share one square slot of this size, so swapping one for the other
// never moves the layout.
constexpr int badgeSide = 62;

// Copies with an explicit length, so the view need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// Pixel sizes, not point sizes, keep the text fitted to the fixed-size badge and chips. DejaVu
// Sans is used where Quicksand is missing.
QFont roundedFont(int pixels, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Quicksand"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The letter and value on the tint, with the tint's underline.
class GradeBadge : public QWidget {
public:
    // Holds the row rather than a copy of the grade, so each repaint shows whatever set() stored
    // last. The badge sits inside a slot owned by the row, so it goes before the row does.
    explicit GradeBadge(const GradeRow& row, QWidget* parent) : QWidget(parent), row_(row) {
        setFixedSize(badgeSide, badgeSide);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const std::optional<DailyGrade>& grade = row_.grade();
        // set() also hides the badge in this case, so an empty paint is never on show.
        if (!grade) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = row_.tint();
        QColor soft = tint;
        soft.setAlphaF(0.14f);
        QPainterPath tile;
        // The tile is the whole 62×62 area, filled with the tint at 14% opacity under a solid
        // underline of the same tint.
        tile.addRoundedRect(QRectF(rect()), 14, 14);
        painter.fillPath(tile, soft);
        QPainterPath underline;
        // A 30×3 bar centred across the badge: x = (62 − 30) / 2 = 16 and y = 62 − 6 − 3 = 53, so
        // its bottom sits 6 pixels above the tile's edge.
        underline.addRoundedRect(QRectF((badgeSide - 30) / 2.0, badgeSide - 6 - 3, 30, 3), 1.5, 1.5);
        painter.fillPath(underline, tint);
        painter.setPen(Theme::text(Theme::Tone::primary, palette()));
        painter.setFont(roundedFont(34, QFont::ExtraBold));
        // The letter fills the band from y 4 to 44 and the value the band from 40 to 53, which
        // ends just where the underline starts.
        painter.drawText(QRectF(0, 4, badgeSide, 40), Qt::AlignCenter, text(toString(grade->letter)));
        painter.setPen(Theme::text(Theme::Tone::secondary, palette()));
        painter.setFont(roundedFont(10, QFont::DemiBold));
        painter.drawText(QRectF(0, 40, badgeSide, 13), Qt::AlignCenter, QString::number(grade->value));
    }

private:
    const GradeRow& row_;
};

// One day of the week: its letter over its weekday, today ringed in the accent colour.
class GradeChipView : public QWidget {
public:
    // Paints from its own copy of the chip, so rebuilding GradeRow::chips_ later does not touch a
    // chip already on show.
    GradeChipView(GradeRow::Chip chip, QWidget* parent) : QWidget(parent), chip_(std::move(chip)) {
        setFixedSize(32, 38);
        setAccessibleName(chip_.accessibleLabel);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of half the 1.5-pixel ring width keeps today's outline from being clipped at
        // the widget's edge.
        const QRectF area = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        QPainterPath shape;
        shape.addRoundedRect(area, 6, 6);
        // Today's chip gets a stronger fill (0.15 against 0.07) as well as the accent ring.
        painter.fillPath(shape, Theme::text(Theme::Tone::secondary, palette(), chip_.isToday ? 0.15 : 0.07));
        if (chip_.isToday) {
            painter.setPen(QPen(Theme::accent(palette()), 1.5));
            painter.drawPath(shape);
        }
        // A day without a grade shows its dash in the secondary tone, so it reads as missing.
        painter.setPen(Theme::text(chip_.hasGrade ? Theme::Tone::primary : Theme::Tone::secondary, palette()));
        painter.setFont(roundedFont(11, QFont::Bold));
        painter.drawText(QRectF(0, 5, width(), 15), Qt::AlignCenter, chip_.letter);
        painter.setPen(Theme::text(Theme::Tone::secondary, palette()));
        QFont weekday = font();
        weekday.setPixelSize(10);
        painter.setFont(weekday);
        painter.drawText(QRectF(0, 21, width(), 13), Qt::AlignCenter, chip_.weekday);
    }

private:
    GradeRow::Chip chip_;
};

} // namespace

// Only the last entry counts as today. An empty list gives no grade, and DailyGrade::evaluate may
// also give none for that day.
std::optional<DailyGrade> GradeRow::todayGrade(const std::vector<DailyTotals>& days) {
    return days.empty() ? std::nullopt : DailyGrade::evaluate(days.back());
}

// Makes one chip per day, in the order given. Today is found by calendar comparison with `now`,
// not by position, so a list that doesn't end today rings no chip.
std::vector<GradeRow::Chip> GradeRow::chips(const std::vector<DailyTotals>& days, Date now, const Calendar& calendar) {
    std::vector<Chip> result;
    for (const DailyTotals& day : days) {
        const std::optional<DailyGrade> grade = DailyGrade::evaluate(day);
        Chip chip;
        chip.day = day.day;
        chip.hasGrade = grade.has_value();
        // A day with no grade shows an en dash.
        chip.letter = grade ? text(toString(grade->letter)) : QStringLiteral("–");
        chip.weekday = HistoryDates::format(day.date, calendar, "ddd");
        chip.isToday = calendar.isSameDay(day.date, now);
        // The first arg fills %1 and %2 and the second fills %3: weekday "Mon", letter "B" and
        // value 82 give "Mon: B, 82 out of 100".
        chip.accessibleLabel =
            grade ? QStringLiteral("%1: %2, %3 out of 100").arg(chip.weekday, chip.letter).arg(grade->value)
                  : chip.weekday + QStringLiteral(": no grade");
        result.push_back(std::move(chip));
    }
    return result;
}

// The base panel starts with an empty colour. The real fill depends on the palette and is set once
// the children exist, and again on every palette change.
GradeRow::GradeRow(ShareButton::MakeFile makeShareFile, QWidget* parent)
    : RoundedPanel({QColor(), 12, std::nullopt, 1}, parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);

    // Both the badge and the pea sit at the slot's origin at full size, so they overlap. set()
    // keeps exactly one of them visible.
    auto* badgeSlot = new QWidget(this);
    badgeSlot->setFixedSize(badgeSide, badgeSide);
    badge_ = new GradeBadge(*this, badgeSlot);
    dozing_ = new PeaView(face(FaceState::dozing, HeatState::chill), PeaFace::Detail::full, PeaStyle{}, badgeSlot);
    dozing_->setFixedSize(badgeSide, badgeSide);
    row->addWidget(badgeSlot, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(7);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    QLabel* title = Theme::label(this, TextStyle::headline);
    title->setText(QStringLiteral("Today's grade"));
    header->addWidget(title);
    info_ = new GlyphView(Glyph::infoCircle, Theme::Tone::secondary, 12, this);
    // The tooltip is HTML-escaped because tooltips may render rich text. The accessible name keeps
    // the plain text.
    info_->setToolTip(QString::fromUtf8(scaleHelp).toHtmlEscaped());
    info_->setAccessibleName(QString::fromUtf8(scaleHelp));
    header->addWidget(info_);
    header->addStretch(1);
    column->addLayout(header);
    line_ = Theme::label(this, TextStyle::callout, Theme::Tone::secondary);
    line_->setWordWrap(true);
    column->addWidget(line_);
    chipRow_ = new QHBoxLayout;
    chipRow_->setSpacing(5);
    // The stretch goes in first. rebuildChips inserts each chip before it, at count() − 1, so the
    // chips stay left-aligned and the stretch stays last.
    chipRow_->addStretch(1);
    column->addLayout(chipRow_);
    row->addLayout(column, 1);

    row->addSpacing(8);
    share_ = new ShareButton(QString::fromUtf8(shareTitle), std::move(makeShareFile), this);
    share_->setFixedSize(136, 28);
    row->addWidget(share_, 0, Qt::AlignTop);
    setLook({Theme::text(Theme::Tone::secondary, palette(), 0.06), 12, std::nullopt, 1});
    // A scrolling column must not squeeze the row below what its chips need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

// Gives an invalid colour when there is no grade. The badge paints nothing in that case, so the
// colour is never used.
QColor GradeRow::tint() const {
    return grade_ ? GradeCard::tint(grade_->letter, Theme::isDark(palette()), highContrast_) : QColor();
}

// The grade and the contrast flag are stored before anything repaints, because the badge reads
// both through grade() and tint().
void GradeRow::set(const std::vector<DailyTotals>& days, Personality personality, Date now,
                   const Calendar& calendar, bool highContrast) {
    grade_ = todayGrade(days);
    highContrast_ = highContrast;
    badge_->setVisible(grade_.has_value());
    dozing_->setVisible(!grade_);
    badge_->setAccessibleName(grade_ ? text(Copy::gradeAccessibility(*grade_)) : QString());
    // Copy::gradeLine words the line by personality. With no grade, a fixed line is shown instead.
    Theme::setTextIfChanged(*line_, grade_ ? text(Copy::gradeLine(*grade_, personality)) : QString::fromUtf8(noGradeLine));
    share_->setVisible(grade_.has_value());
    std::vector<Chip> next = chips(days, now, calendar);
    // Comparing first avoids deleting and recreating every chip widget on each refresh when
    // nothing changed, such as a refresh a minute later on the same day.
    if (next != chips_) {
        chips_ = std::move(next);
        rebuildChips();
    }
    // Always repainted, because the tint can change while the chips do not, for example when high
    // contrast is switched.
    badge_->update();
}

void GradeRow::rebuildChips() {
    for (QWidget* view : chipViews_) {
        // Deleting a widget also takes it out of chipRow_, so only the trailing stretch is left
        // before the new chips go in.
        delete view;
    }
    chipViews_.clear();
    for (const Chip& chip : chips_) {
        auto* view = new GradeChipView(chip, this);
        chipRow_->insertWidget(chipRow_->count() - 1, view);
        chipViews_.push_back(view);
    }
}

void GradeRow::changeEvent(QEvent* event) {
    // The panel fill comes from the palette's text colour, and the badge tint depends on whether
    // the palette is dark, so both must be redone when the palette changes.
    if (event->type() == QEvent::PaletteChange) {
        setLook({Theme::text(Theme::Tone::secondary, palette(), 0.06), 12, std::nullopt, 1});
        badge_->update();
    }
    RoundedPanel::changeEvent(event);
}

} // namespace halvrick
