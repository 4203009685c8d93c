/*
 * Builds the popover's bottom row: a caption with the model's own share, a settings button and a
 * More button whose menu rows are rebuilt from the model. Model signals feed two coalesced
 * refreshers: signals that affect the rows ask for a full refresh (share text plus rows), while
 * the frequent share signal asks only for the text. A chosen row goes through perform, which
 * offers it to the debug items first, then to the footer's own commands, then to the window
 * openers in PopoverActions. perform ends with a refresh whichever branch ran.
 */
#include "menubar/PopoverFooter.h"

#include "menubar/LiveMenu.h"
#include "model/AppModel.h"
#include "model/Copy.h"
#include "model/Updater.h"
#include "ui/CoalescedRefresh.h"
#include "ui/Glyphs.h"
#include "ui/MenuButton.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace halvrick {

namespace {

using Command = MenuRow::Command;

// The buttons show only a symbol, so the label is both the tooltip and the accessible name; the
// button is returned so the call can wrap its construction.
QToolButton* symbolButton(QToolButton* button, const QString& label) {
    button->setAutoRaise(true);
    button->setFixedSize(PopoverFooter::buttonSize, PopoverFooter::buttonSize);
    button->setIconSize(QSize(PopoverFooter::symbolSize, PopoverFooter::symbolSize));
    button->setToolTip(label);
    button->setAccessibleName(label);
    return button;
}

} // namespace

// The order is fixed. For example, with neither flag there are 9 rows (five items, separator,
// Settings, separator, Quit); with both flags there are 11. The cool-down row is built with
// snapshot.canStartCoolDown().
std::vector<MenuRow> moreMenuRows(const MenuSnapshot& snapshot, bool includeDebug, bool offersUpdates) {
    std::vector<MenuRow> rows{
        MenuRow::item(Command::roast, "Roast card…"),
        MenuRow::item(Command::history, "History & Trends…"),
        MenuRow::item(Command::vitals, "Vitals…"),
        MenuRow::item(Command::coolDown, "Cool down (1 min)", snapshot.canStartCoolDown()),
        MenuRow::item(Command::wrapped, "Zurez Erazuri"),
        MenuRow::separator(),
    };
    if (offersUpdates) {
        rows.push_back(MenuRow::item(Command::checkForUpdates, "Check for Updates…"));
    }
    rows.push_back(MenuRow::item(Command::settings, "Settings…"));
    if (includeDebug) {
        MenuRow debug = MenuRow::item(Command::debugMenu, "Debug");
        // The shared debug rows for the popover host come first, then the entries that only the
        // popover adds, after their own separator.
        debug.submenu = DebugMenuItems::rows(snapshot, DebugMenuItems::Host::popover);
        debug.submenu.push_back(MenuRow::separator());
        debug.submenu.push_back(MenuRow::item(Command::sampleWrapped, "Wrapped with sample data"));
        debug.submenu.push_back(MenuRow::item(Command::artworkLab, "Artwork Lab"));
        rows.push_back(std::move(debug));
    }
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::item(Command::quit, "Quit Halvrick"));
    return rows;
}

// Each refresher's lambda captures this, and the constructor ends with a direct refresh so that
// the label and the menu are filled before any signal arrives.
PopoverFooter::PopoverFooter(AppModel& model, PopoverActions actions, bool showsDebug, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)), showsDebug_(showsDebug),
      debugItems_(model, DebugMenuItems::Host::popover, nullptr),
      refresher_(new CoalescedRefresh(*this, [this] { refresh(); })),
      shareRefresher_(new CoalescedRefresh(*this, [this] { refreshShare(); })) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);

    ownShare_ = Theme::figureLabel(this, TextStyle::caption, Theme::Tone::secondary);
    row->addWidget(ownShare_, 0, Qt::AlignVCenter);
    // The stretch pushes both buttons to the right edge, with the share caption alone on the left.
    row->addStretch(1);

    settings_ = symbolButton(new QToolButton(this), QStringLiteral("Settings…"));
    connect(settings_, &QToolButton::clicked, this, [this] { PopoverActions::call(actions_.openSettings); });
    row->addWidget(settings_, 0, Qt::AlignVCenter);

    // The menu must exist before the button so setMenu can attach it; which rows are offered is
    // left to actions_.
    moreMenu_ = new LiveMenu(QString(), this);
    moreMenu_->onTrigger = [this](const MenuRow& chosen) { perform(chosen); };
    moreMenu_->offers = [this](const MenuRow& row) { return actions_.offers(row); };
    more_ = symbolButton(new MenuButton(this), QStringLiteral("More"));
    more_->setMenu(moreMenu_);
    // This hides the arrow that Qt draws on a button carrying a menu, leaving the symbol alone.
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    row->addWidget(more_, 0, Qt::AlignVCenter);
    // This runs only after both buttons exist, since paintSymbols sets icons on each of them.
    paintSymbols();

    // A burst of these signals collapses into one full refresh through refresher_.
    for (const auto signal : {&AppModel::forcedStateChanged, &AppModel::simulatingSamplerFailureChanged,
                              &AppModel::debugUnlockedChanged}) {
        connect(&model_, signal, this, [this] { refresher_->request(); });
    }
    connect(&model_.habits(), &HabitsModel::activeChallengeChanged, this, [this] { refresher_->request(); });
    for (const auto signal : {&RestModel::restPhaseChanged, &RestModel::coolDownChanged}) {
        connect(&model_.rest(), signal, this, [this] { refresher_->request(); });
    }
    connect(&model_.blame(), &BlameModel::ignoredNamesChanged, this, [this] { refresher_->request(); });
    // The share changes with every sweep; the menu's rows seldom.
    connect(&model_, &AppModel::ownShareChanged, this, [this] { shareRefresher_->request(); });
    refresh();
}

// This only rewrites the label, which keeps it cheap enough to run on every share change.
void PopoverFooter::refreshShare() {
    Theme::setFigureText(*ownShare_, QString::fromStdString("Me: " + Copy::percent(model_.ownShare()) +
                                                            ". I'm not the problem."));
}

void PopoverFooter::refresh() {
    refreshShare();
    // Debug rows are offered when the constructor's flag is set or the model is unlocked, and the
    // update row when the updater has a source; both are read afresh on every refresh.
    moreMenu_->setRows(
        moreMenuRows(MenuSnapshot::of(model_), showsDebug_ || model_.debugUnlocked(), Updater::shared().hasSource()));
}

void PopoverFooter::changeEvent(QEvent* event) {
    // The icons bake in a colour, so both the widget's own palette and the application palette can
    // make them stale; the base handler still runs afterwards.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        paintSymbols();
    }
    QWidget::changeEvent(event);
}

void PopoverFooter::paintSymbols() {
    // The secondary text colour of the current palette, which changeEvent re-reads after a palette
    // change.
    const QColor colour = Theme::text(Theme::Tone::secondary, palette());
    settings_->setIcon(Glyphs::icon(Glyph::gear, colour, symbolSize));
    more_->setIcon(Glyphs::icon(Glyph::ellipsisCircle, colour, symbolSize));
}

void PopoverFooter::perform(const MenuRow& row) {
    // The debug items get the first claim on a row; a row that none of the branches matches does
    // nothing except refresh.
    if (!debugItems_.perform(row)) {
        if (row.command == Command::coolDown) {
            model_.rest().startCoolDown();
        } else if (row.command == Command::checkForUpdates) {
            Updater::shared().checkForUpdates();
        } else if (row.command == Command::quit) {
            QCoreApplication::quit();
        } else if (const auto* window = actions_.window(row.command)) {
            PopoverActions::call(*window);
        }
    }
    // The rest-interval override has no signal of its own.
    refresh();
}

} // namespace halvrick
