/*
 * Builds the "History & Trends" view. At the top are a header with the date range and a period
 * picker, and an action bar with save, share, CSV export and done buttons. Below them, a stacked
 * widget holds a scrolling page of sections and an empty-state page. refresh() reads the ledger,
 * the clock and the calendar from the Source each time it runs. It shows the empty page when the
 * chosen period has no data; otherwise it fills the grade row, the optional challenge section, the
 * summary tiles, the sweat calendar (year and all time only), the chart and three culprit lists.
 * Every export goes through files_, and report() turns each outcome into a message that is both
 * shown and announced.
 */
#include "reports/HistoryView.h"

#include "core/DisplayText.h"
#include "core/FaceState.h"
#include "core/StatsLedger.h"
#include "core/SweatCalendar.h"
#include "model/Copy.h"
#include "pea/PeaView.h"
#include "reports/ChallengeSection.h"
#include "reports/CulpritKey.h"
#include "reports/CulpritList.h"
#include "reports/GradeRow.h"
#include "reports/HeatLegend.h"
#include "reports/HistoryChartView.h"
#include "reports/StatTile.h"
#include "reports/SweatCalendarView.h"
#include "ui/Announcer.h"
#include "ui/HistoryDates.h"
#include "ui/PlainText.h"
#include "ui/SegmentedControl.h"
#include "ui/ShareButton.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace halvrick {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}
// The string_view overload copies with an explicit length, so a view that does not end in a null
// character still converts correctly.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<int>(value.size()));
}
QString duration(double seconds) {
    return text(Copy::duration(seconds));
}

// The blame section looks back this many days, and the number also appears in its subtitle.
constexpr int blameDays = 30;
// Passed to blameHistory as its minimum day sweat.
constexpr double minimumDaySweat = 60;
// The most rows shown by the period list and by the Hall of Flame.
constexpr std::size_t topCulprits = 5;
constexpr std::size_t hallOfFlameSize = 10;
// The blame list stops adding rows at this count, even when more records qualify.
constexpr std::size_t blameRows = 5;

// The final return covers an enum value outside the four cases listed.
QString emptyLine(ReportPeriod period) {
    switch (period) {
    case ReportPeriod::week:
        return QStringLiteral("No sweat this week. Yet.");
    case ReportPeriod::month:
        return QStringLiteral("No sweat this month. Yet.");
    case ReportPeriod::year:
        return QStringLiteral("No sweat this year. Yet.");
    case ReportPeriod::allTime:
        return QStringLiteral("No sweat on record. Yet.");
    }
    return {};
}

// Only 1 is singular: 0 gives "0 days" and 12 gives "12 days".
QString dayCountText(std::int64_t days) {
    return days == 1 ? QStringLiteral("1 day") : QString::number(days) + QStringLiteral(" days");
}

// Three flexible columns, 10 apart, filled row by row.
QGridLayout* tileGrid(const std::vector<StatTile*>& tiles) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // Tile i goes to row i / 3 and column i % 3, so the fifth tile (i = 4) lands in row 1,
        // column 1.
        grid->addWidget(tiles[i], static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    for (int column = 0; column < 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    return grid;
}

// Takes the first `limit` culprits in the order given, or fewer when there aren't that many. The
// middle cell is left empty.
std::vector<CulpritList::Row> culpritRows(const std::vector<StatsTotals::Culprit>& culprits,
                                          std::size_t limit) {
    std::vector<CulpritList::Row> rows;
    for (std::size_t i = 0; i < std::min(limit, culprits.size()); ++i) {
        rows.push_back(
            {culpritKey(culprits[i].id, culprits[i].name), {}, duration(culprits[i].sweatSeconds)});
    }
    return rows;
}

QLabel* sectionTitle(QWidget* parent, const QString& title) {
    QLabel* label = Theme::label(parent, TextStyle::headline);
    label->setText(title);
    return label;
}

QLabel* caption(QWidget* parent, const QString& value) {
    return Theme::wrappingLabel(parent, value, TextStyle::caption, Theme::Tone::secondary);
}

} // namespace

// files_ is built from the member source_, because the parameter has already been moved from. This
// relies on source_ being declared before files_.
HistoryView::HistoryView(Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), files_(source_) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(makeHeader());
    column->addWidget(makeActionBar());
    // Page 0 is the sections and page 1 is the empty state. showsEmptyState and refresh depend on
    // this order.
    stack_ = new QStackedWidget(this);
    stack_->addWidget(makeSections());
    stack_->addWidget(makeEmptyView());
    column->addWidget(stack_, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks Done, so it closes the window the same way a press on Done does.
    connect(escape, &QShortcut::activated, done_, &QPushButton::click);
    // Fills every section before the view is first shown.
    refresh();
}

HistoryView::~HistoryView() = default;

QWidget* HistoryView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    QLabel* title = Theme::label(header, TextStyle::title2);
    title->setText(QStringLiteral("History & Trends"));
    range_ = Theme::label(header, TextStyle::caption, Theme::Tone::secondary);
    titles->addWidget(title);
    titles->addWidget(range_);
    row->addLayout(titles);
    row->addStretch();
    QStringList labels;
    // Labels follow allReportPeriods. The picker's index maps back through that same array, while
    // setPeriod turns a period back into an index by casting it, so each enum value must equal its
    // position in the array.
    for (const ReportPeriod period : allReportPeriods) {
        labels << text(label(period));
    }
    picker_ = new SegmentedControl(labels, header);
    picker_->setFixedWidth(360);
    picker_->setAccessibleName(QStringLiteral("Period"));
    connect(picker_, &SegmentedControl::currentChanged, this,
            [this](int index) { setPeriod(allReportPeriods[static_cast<std::size_t>(index)]); });
    row->addWidget(picker_);
    return header;
}

QWidget* HistoryView::makeActionBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    messageLabel_ = Theme::label(bar, TextStyle::caption, Theme::Tone::secondary);
    row->addWidget(messageLabel_);
    row->addStretch();
    save_ = new QPushButton(QStringLiteral("Save PNG…"), bar);
    // The card file is made when the button is pressed, for whatever period is chosen at that
    // moment.
    share_ = new ShareButton(
        QStringLiteral("Share card…"), [this] { return exportFile(); }, bar);
    share_->setFixedSize(110, 28);
    csv_ = new QPushButton(QStringLiteral("Export CSV…"), bar);
    done_ = new QPushButton(QStringLiteral("Done"), bar);
    for (QPushButton* button : {save_, csv_, done_}) {
        // Without autoDefault, pressing Enter in the window does not trigger one of these buttons.
        button->setAutoDefault(false);
    }
    connect(share_, &ShareButton::copied, this, [this] { setMessage(text(Copy::imageCopied)); });
    connect(save_, &QPushButton::clicked, this, &HistoryView::saveCard);
    connect(csv_, &QPushButton::clicked, this, &HistoryView::exportCSV);
    // Closes the whole window, not only this view.
    connect(done_, &QPushButton::clicked, this, [this] { window()->close(); });
    row->addWidget(save_);
    row->addWidget(share_);
    row->addWidget(csv_);
    row->addWidget(done_);
    return bar;
}

QWidget* HistoryView::makeSections() {
    scroll_ = new QScrollArea(this);
    scroll_->setAccessibleName(QStringLiteral("History & Trends"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroll bar always takes its room, so the content width does not jump when the sections
    // grow taller than the view.
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll_);
    auto* column = new QVBoxLayout(content);
    // Qt's scroll bar takes its own room, so the column needs no gap of its own beside it.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto* habits = new QVBoxLayout;
    habits->setSpacing(10);
    // The grade row makes its file through gradeFile and sends its copied notice to the same
    // message line as the main share button.
    gradeRow_ = new GradeRow([this] { return gradeFile(); }, content);
    connect(&gradeRow_->shareButton(), &ShareButton::copied, this,
            [this] { setMessage(text(Copy::imageCopied)); });
    habits->addWidget(gradeRow_);
    // The challenge section exists only if the Source supplies a factory for it. Otherwise
    // challenge_ stays null, and refreshSections checks for that.
    if (source_.challengeSection) {
        challenge_ = source_.challengeSection(content);
        habits->addWidget(challenge_);
    }
    column->addLayout(habits);

    // The order must match the summary array in refreshSections: hot time, meltdown (orange),
    // active time, breaks (green), days tracked and longest stretch.
    summaryTiles_ = {new StatTile(std::nullopt, content), new StatTile(Theme::Colour::orange, content),
                     new StatTile(std::nullopt, content), new StatTile(Theme::Colour::green, content),
                     new StatTile(std::nullopt, content), new StatTile(std::nullopt, content)};
    column->addLayout(tileGrid(summaryTiles_));

    calendarSection_ = new QWidget(content);
    auto* calendar = new QVBoxLayout(calendarSection_);
    calendar->setContentsMargins(0, 0, 0, 0);
    calendar->setSpacing(10);
    auto* calendarTitles = new QVBoxLayout;
    calendarTitles->setSpacing(3);
    calendarTitles->addWidget(sectionTitle(calendarSection_, QStringLiteral("The sweat calendar")));
    calendarTitles->addWidget(
        caption(calendarSection_,
                QStringLiteral("Every day of the last 12 months. Darker is hotter; the ring is today.")));
    calendar->addLayout(calendarTitles);
    heatmap_ = new SweatCalendarView(calendarSection_);
    calendar->addWidget(heatmap_);
    calendar->addWidget(new HeatLegend(calendarSection_));
    // The indices are used by refreshSections: 0 is the worst day (orange), 1 is the rest streak
    // and 2 is days with a break (both green).
    calendarTiles_ = {new StatTile(Theme::Colour::orange, calendarSection_),
                      new StatTile(Theme::Colour::green, calendarSection_),
                      new StatTile(Theme::Colour::green, calendarSection_)};
    calendar->addLayout(tileGrid(calendarTiles_));
    column->addWidget(calendarSection_);

    auto* chartSection = new QVBoxLayout;
    chartSection->setSpacing(8);
    chartSection->addWidget(sectionTitle(content, QStringLiteral("Heat over time")));
    chart_ = new HistoryChartView(content);
    chartSection->addWidget(chart_);
    chartSection->addWidget(caption(content, QStringLiteral("Yellow is Sweating, orange is Meltdown.")));
    column->addLayout(chartSection);

    // Only the blame list has a subtitle here and passes true. The other two lists pass false.
    blame_ = new CulpritList(
        QStringLiteral("Who's been sweating your computer"),
        QStringLiteral("The last %1 days, by top culprit.").arg(blameDays), true,
        QStringLiteral("No clear culprit yet. A few more days of use and a pattern shows up."), source_.icons,
        content);
    column->addWidget(blame_);
    culprits_ = new CulpritList(QStringLiteral("Who made me sweat"), {}, false,
                                QStringLiteral("Nobody. A very chill period."), source_.icons, content);
    column->addWidget(culprits_);
    hallOfFlame_ =
        new CulpritList(QStringLiteral("Hall of Flame"), QStringLiteral("All-time culprits, as of today."),
                        false, QStringLiteral("Nobody. A very chill period."), source_.icons, content);
    column->addWidget(hallOfFlame_);
    // The stretch keeps the sections at the top when they are shorter than the scroll area.
    column->addStretch();
    scroll_->setWidget(content);
    return scroll_;
}

QWidget* HistoryView::makeEmptyView() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch();
    auto* pea =
        new PeaView(face(FaceState::dozing, HeatState::chill), PeaFace::Detail::full, PeaStyle{}, page);
    pea->setFixedSize(96, 96);
    column->addWidget(pea, 0, Qt::AlignHCenter);
    emptyTitle_ = Theme::label(page, TextStyle::title3);
    QFont bold = emptyTitle_->font();
    bold.setBold(true);
    emptyTitle_->setFont(bold);
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    column->addWidget(emptyTitle_);
    QLabel* hint = Theme::label(page, TextStyle::body, Theme::Tone::secondary);
    hint->setText(QString::fromLatin1(keepingScore));
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addStretch();
    return page;
}

void HistoryView::setPeriod(ReportPeriod period) {
    period_ = period;
    // Keeps the picker in step when the period is set from code rather than by clicking.
    picker_->setCurrentIndex(static_cast<int>(period));
    refresh();
}

void HistoryView::setMessage(const QString& message) {
    message_ = message;
    Theme::setTextIfChanged(*messageLabel_, message);
    // Said each time: the same line again is the outcome of another press.
    AccessibleAnnouncer(*this).announce(message);
}

bool HistoryView::showsEmptyState() const {
    return stack_->currentIndex() == 1;
}

bool HistoryView::showsCalendar() const {
    // isHidden reflects the explicit hide in refreshSections even before the window has been
    // shown, which isVisible would not.
    return !showsEmptyState() && !calendarSection_->isHidden();
}

void HistoryView::refresh() {
    const StatsLedger& ledger = source_.ledger();
    // Reading the clock and the calendar on each refresh means a new day or a calendar change
    // takes effect here.
    const Date now = source_.now();
    const Calendar calendar = source_.calendar();
    const StatsTotals totals = periodTotals(ledger, period_, now, calendar);
    const std::vector<DailyTotals> days = periodDays(ledger, period_, now, calendar);
    const bool data = hasData(days);

    // When the totals have no first or last day, the range caption falls back to the keeping-score
    // line.
    Theme::setTextIfChanged(*range_,
                            totals.firstDay && totals.lastDay
                                ? text(Copy::wrappedRange(*totals.firstDay, *totals.lastDay, calendar))
                                : QString::fromLatin1(keepingScore));
    save_->setEnabled(data);
    share_->setEnabled(data);
    // CSV export covers the whole ledger, so it stays enabled on an empty period as long as any
    // day has been recorded.
    csv_->setEnabled(ledger.recordedDayCount() > 0);
    // The sections are left untouched while the empty page is on show. The next refresh with data
    // fills them again.
    if (!data) {
        Theme::setTextIfChanged(*emptyTitle_, emptyLine(period_));
        stack_->setCurrentIndex(1);
        return;
    }
    refreshSections(ledger, totals, days, now, calendar);
    // The page is switched only after the sections are filled, so stale figures are never on show.
    stack_->setCurrentIndex(0);
}

void HistoryView::refreshSections(const StatsLedger& ledger, const StatsTotals& totals,
                                  const std::vector<DailyTotals>& days, Date now, const Calendar& calendar) {
    // The grade row always covers the last seven days, whatever period is chosen. A missing
    // contrast callback counts as false.
    gradeRow_->set(ledger.dailyTotals(7, now, calendar), source_.personality(), now, calendar,
                   source_.increaseContrast && source_.increaseContrast());
    if (challenge_) {
        challenge_->refresh();
    }
    const std::array<std::pair<QString, QString>, 6> summary{{
        {duration(totals.sweatingSeconds + totals.meltdownSeconds), QStringLiteral("Hot time")},
        {duration(totals.meltdownSeconds), QStringLiteral("Meltdown")},
        {duration(totals.activeSeconds), QStringLiteral("At the computer")},
        {QString::number(totals.breaksTaken), QStringLiteral("Breaks taken")},
        {QString::number(totals.dayCount), QStringLiteral("Days tracked")},
        {duration(totals.longestStretchSeconds), QStringLiteral("Longest stretch")},
    }};
    for (std::size_t i = 0; i < summary.size(); ++i) {
        summaryTiles_[i]->set(summary[i].first, summary[i].second);
    }

    // The sweat calendar is shown only for the year and all-time periods. For all time it still
    // covers the last 365 days, fetched separately, because the period's own days may span more
    // than a year.
    const bool showsCalendar = period_ == ReportPeriod::year || period_ == ReportPeriod::allTime;
    calendarSection_->setVisible(showsCalendar);
    if (showsCalendar) {
        const std::vector<DailyTotals> year =
            period_ == ReportPeriod::year ? days : ledger.dailyTotals(365, now, calendar);
        heatmap_->setDays(year, now, calendar);
        const auto worst = SweatCalendar::worstDay(year);
        // With no worst day, the tile shows an em dash and the label carries no date.
        calendarTiles_[0]->set(worst ? duration(worst->heatSeconds()) : QStringLiteral("—"),
                               worst ? QStringLiteral("Worst day · ") +
                                           HistoryDates::format(worst->date, calendar, HistoryDates::shortDay)
                                     : QStringLiteral("Worst day"));
        calendarTiles_[1]->set(dayCountText(SweatCalendar::restStreak(year, now, calendar)),
                               QStringLiteral("Rest streak"));
        calendarTiles_[2]->set(QString::number(SweatCalendar::daysWithBreak(year)),
                               QStringLiteral("Days with a break"));
    }

    chart_->setContent(HistoryChartPainting::make(days, calendar));

    std::vector<CulpritList::Row> blameRowsShown;
    QString lead;
    // The loop does not stop at the row cap. Records with no top days, and any record after the
    // fifth row, are simply skipped.
    for (const BlameRecord& record : ledger.blameHistory(blameDays, now, minimumDaySweat, calendar)) {
        if (record.topDays <= 0 || blameRowsShown.size() == blameRows) {
            continue;
        }
        // The lead line names the first record shown, after passing through
        // DisplayText::neutralised and PlainText::shown.
        if (blameRowsShown.empty()) {
            lead = PlainText::shown(
                Copy::historyBlameLead(DisplayText::neutralised(record.name, DisplayText::longestName),
                                       record.topDays, record.days));
        }
        blameRowsShown.push_back({culpritKey(record.id, record.name), dayCountText(record.topDays),
                                  duration(record.sweatSeconds)});
    }
    blame_->set(blameRowsShown, lead);

    culprits_->set(culpritRows(totals.culprits, topCulprits));
    const StatsTotals allTime =
        period_ == ReportPeriod::allTime ? totals : ledger.allTimeTotals(now, calendar);
    hallOfFlame_->set(culpritRows(allTime.culprits, hallOfFlameSize));
}

// An empty `done` shows nothing on success. A failure always shows the same fixed message, and a
// cancel says nothing.
void HistoryView::report(HistoryExport::Outcome outcome, const QString& done,
                         const QString& nothingToExport) {
    switch (outcome) {
    case HistoryExport::Outcome::done:
        if (!done.isEmpty()) {
            setMessage(done);
        }
        break;
    case HistoryExport::Outcome::failed:
        setMessage(QString::fromLatin1(failureMessage));
        break;
    case HistoryExport::Outcome::nothingToExport:
        setMessage(nothingToExport);
        break;
    case HistoryExport::Outcome::cancelled:
        break;
    }
}

// Success shows no message here, because ShareButton's copied signal reports it. Nothing to export
// sets the message line to empty.
std::optional<QString> HistoryView::exportFile() {
    const HistoryExport::Card card = files_.reportCard(period_);
    report(card.outcome, {}, {});
    return card.file;
}

std::optional<QString> HistoryView::gradeFile() {
    const HistoryExport::Card card = files_.gradeCard();
    // Unlike the period card, a missing grade has its own message.
    report(card.outcome, {}, QStringLiteral("There isn't a grade for today yet."));
    return card.file;
}

void HistoryView::saveCard() {
    if (const std::optional<QString> file = exportFile()) {
        // Reports twice: first the card's outcome inside exportFile, then the save's outcome,
        // which ends in "Saved.".
        report(files_.saveCard(*file, window()), QStringLiteral("Saved."), {});
    }
}

void HistoryView::exportCSV() {
    // When the ledger holds nothing, the CSV export reuses the keeping-score line as its message.
    report(files_.exportCSV(window()), QStringLiteral("CSV saved."), QString::fromLatin1(keepingScore));
}

} // namespace halvrick
