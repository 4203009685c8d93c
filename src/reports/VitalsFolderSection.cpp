/*
 * Shows the measured sizes of a list of folders: a header with the last measurement time and a
 * Measure now button, a busy line that takes the button's place while a measurement runs, one row
 * per folder, and notes about waiting, the week, unreadable folders and partial measurements. The
 * constructor builds every widget once, with rows in the order of the given folders; setFigures
 * then changes only texts, colours and visibility. A press on Measure now records the time on
 * show, and sayAnswer, called at the end of each setFigures, announces the result once a later
 * update shows that the measurement ended.
 */
#include "reports/VitalsFolderSection.h"

#include "model/Copy.h"
#include "reports/FolderSparkline.h"
#include "reports/VitalsPanel.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/FocusHeir.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// Sized from the view, so the text needn't be null-terminated.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

QLabel* label(QWidget* parent, TextStyle style, Theme::Tone tone, bool wraps = false) {
    QLabel* made = Theme::label(parent, style, tone);
    made->setWordWrap(wraps);
    // A wrapped label may be given room for more lines than it needs: the text stays at its top.
    made->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return made;
}

// The desktop theme's folder icon, falling back to the style's own directory icon.
QIcon folderIcon(const QWidget& widget) {
    return QIcon::fromTheme(QStringLiteral("folder"), widget.style()->standardIcon(QStyle::SP_DirIcon));
}

} // namespace

VitalsFolderSection::VitalsFolderSection(std::vector<FolderSizer::Folder> folders, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);

    auto* header = new QHBoxLayout;
    QLabel* title = label(this, TextStyle::caption, Theme::Tone::secondary);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    title->setText(QStringLiteral("Folders"));
    header->addWidget(title);
    measuredAt_ = label(this, TextStyle::caption2, Theme::Tone::tertiary);
    header->addWidget(measuredAt_);
    header->addStretch(1);
    measureNow_ = new QPushButton(QStringLiteral("Measure now"), this);
    measureNow_->setFont(Theme::font(TextStyle::callout, measureNow_->font(), true));
    // Keeps it from becoming a dialog's default button when it takes focus.
    measureNow_->setAutoDefault(false);
    connect(measureNow_, &QPushButton::clicked, this, [this] {
        // Remembers the time on show before the callback runs, so sayAnswer can tell a finished
        // measurement from the old one; the callback is optional.
        asked_ = Asked{.measuredAt = shownMeasuredAt_};
        if (onMeasureNow) {
            onMeasureNow();
        }
    });
    header->addWidget(measureNow_);
    stack->addLayout(header);

    measuring_ = new QWidget(this);
    auto* measuringLine = new QHBoxLayout(measuring_);
    measuringLine->setContentsMargins(0, 0, 0, 0);
    measuringLine->setSpacing(8);
    spinner_ = new QProgressBar(measuring_);
    // A range of 0 to 0 makes Qt show a busy indicator with no progress value.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(48, 6);
    measuringLine->addWidget(spinner_);
    QLabel* measuringText = label(measuring_, TextStyle::callout, Theme::Tone::secondary);
    measuringText->setText(QStringLiteral("Measuring Downloads, Desktop and Documents…"));
    // "Measure now" gives way to the measuring while it runs, and the focus with it: the person hears that it
    // runs, and the focus is back on the button when it is done.
    spinner_->setFocusPolicy(Qt::TabFocus);
    spinner_->setAccessibleName(measuringText->text());
    measuringLine->addWidget(measuringText, 1);
    stack->addWidget(measuring_);

    rowsArea_ = new QWidget(this);
    auto* rowsStack = new QVBoxLayout(rowsArea_);
    rowsStack->setContentsMargins(0, 0, 0, 0);
    rowsStack->setSpacing(7);
    // rows_ follows this order, and setFigures pairs rows_ with the computed rows by index.
    for (const FolderSizer::Folder& folder : folders) {
        addRow(folder);
    }
    rowNote_ = label(rowsArea_, TextStyle::caption, Theme::Tone::secondary, true);
    rowsStack->addWidget(rowNote_);
    stack->addWidget(rowsArea_);

    waitingNote_ = label(this, TextStyle::callout, Theme::Tone::secondary, true);
    stack->addWidget(waitingNote_);
    weekSummary_ = label(this, TextStyle::caption2, Theme::Tone::secondary, true);
    stack->addWidget(weekSummary_);
    // Whether a folder can be read is up to its permissions; there is no settings page to send the user to.
    access_ = label(this, TextStyle::caption2, Theme::Tone::secondary, true);
    access_->setText(QStringLiteral("Some folders can't be read. Check their permissions."));
    stack->addWidget(access_);
    partlyMeasured_ = label(this, TextStyle::caption2, Theme::Tone::secondary, true);
    stack->addWidget(partlyMeasured_);
}

void VitalsFolderSection::addRow(const FolderSizer::Folder& folder) {
    // The folder and the row's own widget; the seven null members are filled below.
    RowWidgets row{folder, new QWidget(rowsArea_), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    auto* line = new QHBoxLayout(row.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const QString name = text(Copy::vitalsFolderName(folder.key));
    QLabel* title = label(row.row, TextStyle::callout, Theme::Tone::primary);
    title->setText(name);
    // The same fixed width in every row, so the size columns line up.
    title->setFixedWidth(80);
    line->addWidget(title, 0, Qt::AlignBaseline);
    row.sizes = label(row.row, TextStyle::caption, Theme::Tone::secondary);
    line->addWidget(row.sizes, 0, Qt::AlignBaseline);
    row.sparkline = new FolderSparkline(row.row);
    line->addWidget(row.sparkline, 0, Qt::AlignVCenter);
    line->addSpacing(8);
    line->addStretch(1);

    row.changeColumn = new QWidget(row.row);
    auto* column = new QVBoxLayout(row.changeColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    row.change = label(row.changeColumn, TextStyle::callout, Theme::Tone::primary);
    column->addWidget(row.change, 0, Qt::AlignRight);
    row.since = label(row.changeColumn, TextStyle::caption2, Theme::Tone::secondary);
    column->addWidget(row.since, 0, Qt::AlignRight);
    line->addWidget(row.changeColumn, 0, Qt::AlignTop);
    row.firstReading = label(row.row, TextStyle::caption2, Theme::Tone::secondary);
    row.firstReading->setText(QStringLiteral("first reading"));
    line->addWidget(row.firstReading, 0, Qt::AlignBaseline);

    row.reveal = new QToolButton(row.row);
    row.reveal->setAutoRaise(true);
    row.reveal->setIcon(folderIcon(*row.reveal));
    row.reveal->setIconSize(QSize(14, 14));
    row.reveal->setToolTip(text(Copy::vitalsFoldersReveal));
    row.reveal->setAccessibleName("Show " + name + " in file manager");
    // The path is captured by value; the handler is optional.
    connect(row.reveal, &QToolButton::clicked, this, [this, path = folder.path] {
        if (onReveal) {
            onReveal(path);
        }
    });
    line->addWidget(row.reveal, 0, Qt::AlignVCenter);
    rowsArea_->layout()->addWidget(row.row);
    rows_.push_back(row);
}

void VitalsFolderSection::setFigures(const Figures& figures) {
    // The state comes from three facts: a measurement running, any size today, any folder denied.
    state_ = FolderSection::state(figures.measuring, !figures.sizesToday.empty(), !figures.denied.empty());
    const bool measuring = state_ == FolderSection::State::measuring;

    // While measuring, the time label is hidden but keeps its previous text.
    if (!measuring && figures.measuredAt) {
        Theme::setTextIfChanged(*measuredAt_,
                                "Measured " + text(Copy::timeFormatter(*figures.measuredAt, figures.calendar)));
    }
    measuredAt_->setVisible(!measuring && figures.measuredAt);
    // letGo gets the part this call is about to hide, the button while measuring and the busy line
    // otherwise, before any visibility changes; settle below gets the spinner and the button after
    // all of it is set. This pairing carries the focus hand-over described in the constructor.
    const FocusHeir focus(*window());
    focus.letGo(measuring ? static_cast<QWidget&>(*measureNow_) : *measuring_);
    measureNow_->setVisible(!measuring);
    measuring_->setVisible(measuring);

    // Keys in row order, so the computed rows line up with rows_.
    std::vector<std::string> keys;
    for (const RowWidgets& row : rows_) {
        keys.push_back(row.folder.key);
    }
    const bool showsRows = state_ == FolderSection::State::rows;
    rowsArea_->setVisible(showsRows);
    if (showsRows) {
        // The loop reads rows[i] for every row widget, so this must return at least one row per
        // key, in key order.
        const std::vector<FolderSection::Row> rows =
            FolderSection::rows(keys, figures.comparisons, figures.sizesToday, figures.denied);
        const std::map<std::string, FolderTrend> trends = FolderSection::trendsByKey(figures.trends);
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            // A key without a trend gives a null pointer, which hides that row's sparkline.
            const auto trend = trends.find(rows[i].key);
            showRow(rows_[i], rows[i], trend == trends.end() ? nullptr : &trend->second, figures);
        }
    }
    const std::optional<std::string> note =
        FolderSection::note(state_, figures.hasEarlierSizes, figures.storageMovedElsewhere);
    // One note label at a time: the row note under the rows, the waiting note otherwise; text is
    // set only when there is a note.
    QLabel* shown = showsRows ? rowNote_ : waitingNote_;
    QLabel* other = showsRows ? waitingNote_ : rowNote_;
    if (note) {
        Theme::setTextIfChanged(*shown, text(*note));
    }
    shown->setVisible(note.has_value());
    other->hide();

    // No week summary while measuring.
    const std::optional<std::string> summary =
        measuring ? std::nullopt : FolderSection::weekSummary(figures.trends, Copy::vitalsFolderName);
    if (summary) {
        Theme::setTextIfChanged(*weekSummary_, text(*summary));
    }
    weekSummary_->setVisible(summary.has_value());
    // Follows the flag even while measuring, like the partial-measurement note.
    access_->setVisible(figures.accessDenied);
    // Like the access note, it tells of the last measurement, also while the next one runs.
    const std::optional<std::string> partly =
        FolderSection::partlyMeasuredNote(keys, figures.partlyMeasured, Copy::vitalsFolderName);
    if (partly) {
        Theme::setTextIfChanged(*partlyMeasured_, text(*partly));
    }
    partlyMeasured_->setVisible(partly.has_value());
    focus.settle({spinner_, measureNow_});
    // Stored before sayAnswer, which compares it with the time recorded at the press.
    shownMeasuredAt_ = figures.measuredAt;
    sayAnswer(measuring);
}

// Example: pressed while 10:00 was shown. A measuring update marks the ask as running and waits. A
// finished update still showing 10:00 with no run seen waits too; one showing 10:05, or any
// finished update after a run was seen, clears the ask and speaks the visible time, access and
// partial notes, if any.
void VitalsFolderSection::sayAnswer(bool measuring) {
    if (!asked_) {
        return;
    }
    if (measuring) {
        asked_->running = true;
        return;
    }
    // A measurement quicker than the view's refresh is never seen running: its new time says it ended.
    if (!asked_->running && shownMeasuredAt_ == asked_->measuredAt) {
        return;
    }
    asked_.reset();
    QStringList lines;
    for (const QLabel* line : {measuredAt_, access_, partlyMeasured_}) {
        // isHidden checks the label's own flag, not its ancestors', so the lines count even when
        // the section itself isn't on screen.
        if (!line->isHidden()) {
            lines.append(Accessibility::spokenSentence(line->text()));
        }
    }
    if (!lines.isEmpty()) {
        AccessibleAnnouncer(*this).announce(lines.join(QLatin1Char(' ')));
    }
}

void VitalsFolderSection::showRow(RowWidgets& row, const FolderSection::Row& figures, const FolderTrend* trend,
                                  const Figures& all) {
    // The sizes text is always set; the sparkline needs both a comparison and a trend.
    const FolderSection::RowText words = FolderSection::rowText(figures);
    const bool compared = words.middle == FolderSection::RowText::Middle::comparison;
    Theme::setTextIfChanged(*row.sizes, text(words.sizes));
    row.sparkline->setVisible(compared && trend);
    if (compared && trend) {
        row.sparkline->setTrend(trend->points, all.now, all.calendar);
        const QString help = text(FolderSection::trendHelp(*trend));
        // Tooltip and colour are set only on change, as setTextIfChanged does for text.
        if (row.sparkline->toolTip() != help) {
            row.sparkline->setToolTip(help);
        }
    }
    row.changeColumn->setVisible(compared);
    if (compared) {
        Theme::setTextIfChanged(*row.change, text(words.change));
        // A folder that grew stands out; one that shrank or stayed does not.
        const QColor tone = Theme::text(words.grew ? Theme::Tone::primary : Theme::Tone::secondary, palette());
        if (row.change->palette().color(QPalette::WindowText) != tone) {
            Theme::setTextColour(*row.change, tone);
        }
        // The since line reads figures.comparison, which is dereferenced whenever words.moved is
        // set.
        if (words.moved) {
            const FolderGrowth& c = *figures.comparison;
            Theme::setTextIfChanged(*row.since, text(Copy::vitalsFolderSince(c.earlierDay, c.earlierDate, all.now,
                                                                             all.calendar)));
        }
        row.since->setVisible(words.moved);
    }
    // Hidden for any other middle, comparison rows included.
    row.firstReading->setVisible(words.middle == FolderSection::RowText::Middle::firstReading);
}

} // namespace halvrick
