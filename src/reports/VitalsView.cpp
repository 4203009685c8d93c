/*
 * Builds the Vitals scroll view once and refills it from the vitals and blame models. The
 * constructor lays out a header, a "Reading the machine…" placeholder, the memory and storage
 * cards, the "What changed" panel with its folder section, the memory-by-app list and a footer. It
 * then routes eight vitals-model signals, the blame model's memory list and a minute timer through
 * one CoalescedRefresh request. refresh reads the machine, today's ledger day and the folder state
 * and hands each part its figures. Until the model has read the machine, only the placeholder
 * shows.
 */
#include "reports/VitalsView.h"

#include "model/BlameModel.h"
#include "model/Copy.h"
#include "model/VitalsModel.h"
#include "reports/VitalsFolderSection.h"
#include "reports/VitalsMemoryByApp.h"
#include "reports/VitalsMemoryCard.h"
#include "reports/VitalsPanel.h"
#include "reports/VitalsStorageCard.h"
#include "reports/VitalsWhatChanged.h"
#include "sampling/SystemTimeSource.h"
#include "storage/ProgramStarter.h"
#include "ui/CoalescedRefresh.h"
#include "ui/Theme.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

namespace halvrick {

// The real clock and calendar from SystemTimeSource, the folders FolderSizer lists, and
// ProgramStarter::openUrl to reveal a folder; the constructor takes any other Environment in its
// place.
VitalsView::Environment VitalsView::Environment::system() {
    return {[] { return SystemTimeSource().now(); }, &SystemTimeSource::currentCalendar,
            FolderSizer::folders(), &ProgramStarter::openUrl};
}

// refresher_ is made in the initialiser list, so it exists before any connection below can call
// request on it.
VitalsView::VitalsView(VitalsModel& vitals, const BlameModel& blame, Environment environment, QWidget* parent)
    : QScrollArea(parent), model_(vitals), blame_(blame), environment_(std::move(environment)),
      refresher_(new CoalescedRefresh(*this, [this] { refresh(); })) {
    // Widget-resizable with no horizontal scroll bar: the content takes the view's width, and only
    // a tall content scrolls, vertically.
    setWidgetResizable(true);
    setAccessibleName(QStringLiteral("Vitals"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(18);

    auto* header = new QVBoxLayout;
    header->setSpacing(3);
    QLabel* title = Theme::label(content, TextStyle::title2);
    title->setText(QStringLiteral("Vitals"));
    header->addWidget(title);
    QLabel* subtitle = Theme::label(content, TextStyle::caption, Theme::Tone::secondary);
    subtitle->setText(QStringLiteral("This computer, right now."));
    header->addWidget(subtitle);
    stack->addLayout(header);

    reading_ = Theme::label(content, TextStyle::body, Theme::Tone::secondary);
    reading_->setText(QStringLiteral("Reading the machine…"));
    stack->addWidget(reading_);

    cards_ = new QWidget(content);
    auto* cardRow = new QHBoxLayout(cards_);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(14);
    memory_ = new VitalsMemoryCard(cards_);
    cardRow->addWidget(memory_, 1, Qt::AlignTop);
    storage_ = new VitalsStorageCard(cards_);
    cardRow->addWidget(storage_, 1, Qt::AlignTop);
    stack->addWidget(cards_);

    whatChanged_ = new VitalsWhatChanged(environment_.folders, content);
    // "Measure now" passes true as the second argument to measureFoldersIfNeeded, where the window
    // controller passes false on each show; what the flags mean is the model's.
    whatChanged_->folders().onMeasureNow = [this] { model_.measureFoldersIfNeeded(environment_.now(), true, false); };
    whatChanged_->folders().onReveal = [this](const std::string& path) {
        // With no openUrl set, pressing a folder's button does nothing. Only an opener that
        // returns false brings up the no-file-manager text, which is built from its data and
        // explicit size.
        if (environment_.openUrl &&
            !environment_.openUrl(QUrl::fromLocalFile(QString::fromStdString(path)))) {
            // Said at the pointer, beside the button just clicked.
            QToolTip::showText(QCursor::pos(),
                               QString::fromUtf8(Copy::noFileManager.data(),
                                                 static_cast<qsizetype>(Copy::noFileManager.size())),
                               this);
        }
    };
    stack->addWidget(whatChanged_);
    memoryByApp_ = new VitalsMemoryByApp(content);
    stack->addWidget(memoryByApp_);
    footer_ = Theme::label(content, TextStyle::caption2, Theme::Tone::tertiary);
    footer_->setText(QStringLiteral("Read locally every few seconds. Nothing leaves this computer."));
    stack->addWidget(footer_);
    stack->addStretch(1);
    setWidget(content);

    // Every listed signal only asks the refresher; none calls refresh directly. Using this as the
    // context object ends each connection when the view is destroyed.
    for (const auto signal :
         {&VitalsModel::machineChanged, &VitalsModel::folderGrowthChanged,
          &VitalsModel::folderComparisonsChanged, &VitalsModel::folderTrendsChanged,
          &VitalsModel::isMeasuringFoldersChanged, &VitalsModel::folderAccessDeniedChanged,
          &VitalsModel::folderDeniedChanged, &VitalsModel::folderPartlyMeasuredChanged}) {
        connect(&model_, signal, this, [this] { refresher_->request(); });
    }
    connect(&blame_, &BlameModel::memoryAppsChanged, this, [this] { refresher_->request(); });
    // The timer is only configured here. showEvent starts it and hideEvent stops it, so the minute
    // ticks that move relative dates come only while the view is shown.
    minuteTimer_.setInterval(minuteMs);
    connect(&minuteTimer_, &QTimer::timeout, this, [this] { refresher_->request(); });
    // One direct refresh, so the view already shows either the placeholder or real figures before
    // any signal arrives.
    refresh();
}

VitalsView::~VitalsView() = default;

void VitalsView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    minuteTimer_.start();
}

void VitalsView::hideEvent(QHideEvent* event) {
    QScrollArea::hideEvent(event);
    minuteTimer_.stop();
}

void VitalsView::refresh() {
    const std::optional<MachineVitals>& machine = model_.machine();
    // The placeholder and the four parts are always opposites. Together with the early return,
    // nothing is filled from a missing reading.
    reading_->setVisible(!machine);
    for (QWidget* part : {cards_, static_cast<QWidget*>(whatChanged_), static_cast<QWidget*>(memoryByApp_),
                          static_cast<QWidget*>(footer_)}) {
        part->setVisible(machine.has_value());
    }
    if (!machine) {
        return;
    }
    // now and calendar are read once and passed to every part, so one refresh never mixes two
    // clock readings. For example, a refresh that runs across midnight still uses a single day.
    const Date now = environment_.now();
    const Calendar calendar = environment_.calendar();
    const VitalsLedger& ledger = model_.store().ledger();
    // With no ledger entry for today, the memory card gets no peak, the folder sizes are empty and
    // measuredAt is empty, while the rest still fills.
    const std::optional<VitalsDay> today = ledger.day(now, calendar);

    memory_->setVitals(*machine, today ? std::optional(today->peakMemoryUsed) : std::nullopt);
    storage_->setVitals(*machine);
    whatChanged_->setComparisons(model_.vitalsComparisons(now));

    // Figures is rebuilt in full on every refresh. The folder section gets the whole picture each
    // time, never a change since the last call.
    VitalsFolderSection::Figures folders;
    folders.measuring = model_.isMeasuringFolders();
    folders.accessDenied = model_.folderAccessDenied();
    folders.denied = model_.folderDenied();
    folders.partlyMeasured = model_.folderPartlyMeasured();
    folders.comparisons = model_.folderComparisons();
    folders.trends = model_.folderTrends();
    folders.sizesToday = today ? today->folderBytes : std::map<std::string, std::uint64_t>();
    folders.measuredAt = today ? today->folderMeasuredAt : std::nullopt;
    // Whether any earlier day has folder sizes is asked of the ledger for now under the same
    // calendar.
    folders.hasEarlierSizes = ledger.hasEarlierFolderSizes(now, calendar);
    folders.storageMovedElsewhere = model_.storageMovedElsewhere();
    folders.now = now;
    folders.calendar = calendar;
    whatChanged_->folders().setFigures(folders);

    // Events and per-app memory are set last, after the folder section, from the same now and
    // calendar.
    whatChanged_->setEvents(ledger.recentEvents(), now, calendar);
    memoryByApp_->setApps(blame_.memoryApps(), model_.yesterdayMemoryPeaks());
}

} // namespace halvrick
