/*
 * Lays out the status item's menu rows from a model snapshot and runs the row that is chosen.
 * StatusMenu rebuilds its rows whenever the model signals a change and just before the menu shows.
 * A chosen row goes first to the debug items, then to the cool-down and update handlers, then to
 * the action found by actionFor. Rows whose action is an empty function are not offered.
 */
#include "menubar/StatusMenu.h"

#include "model/AppModel.h"
#include "model/Updater.h"
#include "model/WebAddress.h"
#include "storage/ProgramStarter.h"
#include "ui/AboutBox.h"

#include <QCoreApplication>
#include <QString>


namespace halvrick {

using Command = MenuRow::Command;

// The debug submenu and its separator come first, and only when includeDebug is set. Help and
// update rows depend on their flags, and Quit is always last.
std::vector<MenuRow> statusMenuRows(const MenuSnapshot& snapshot, bool includeDebug, bool offersHelp,
                                    bool offersUpdates) {
    std::vector<MenuRow> rows;
    if (includeDebug) {
        MenuRow debug = MenuRow::item(Command::debugMenu, "Debug");
        debug.submenu = DebugMenuItems::rows(snapshot, DebugMenuItems::Host::statusItem);
        rows.push_back(std::move(debug));
        rows.push_back(MenuRow::separator());
    }
    // Some tray hosts only ever show the menu and never report a click on the icon.
    rows.push_back(MenuRow::item(Command::openPopover, "Open Halvrick"));
    rows.push_back(MenuRow::item(Command::roast, "Roast card…"));
    rows.push_back(MenuRow::item(Command::history, "History & Trends…"));
    rows.push_back(MenuRow::item(Command::vitals, "Vitals…"));
    // The cool-down row carries whether the snapshot says a cool-down can start now.
    rows.push_back(MenuRow::item(Command::coolDown, "Cool down (1 min)", snapshot.canStartCoolDown()));
    if (offersUpdates) {
        rows.push_back(MenuRow::item(Command::checkForUpdates, "Check for Updates…"));
    }
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::item(Command::wrapped, "Zurez Erazuri"));
    // No shortcuts: keys typed at a tray menu never reach its items (a tray host draws the menu itself).
    rows.push_back(MenuRow::item(Command::settings, "Settings…"));
    rows.push_back(MenuRow::separator());
    // A tray application has no application menu: its about box and help live here.
    rows.push_back(MenuRow::item(Command::about, "About Halvrick"));
    if (offersHelp) {
        rows.push_back(MenuRow::item(Command::help, "Halvrick Help"));
    }
    rows.push_back(MenuRow::separator());
    rows.push_back(MenuRow::item(Command::quit, "Quit Halvrick"));
    return rows;
}

StatusMenu::StatusMenu(AppModel& model, Actions actions, std::function<bool()> includeDebug, QWidget* parent)
    : LiveMenu(QString(), parent), model_(model), actions_(std::move(actions)),
      includeDebug_(std::move(includeDebug)),
      debugItems_(model, DebugMenuItems::Host::statusItem,
                  actions_.showPopover) {
    onTrigger = [this](const MenuRow& row) { perform(row); };
    // A command with no entry in the table is always offered. One mapped to an empty std::function
    // is not, because the dereferenced function converts to false.
    offers = [this](const MenuRow& row) {
        const auto* action = actionFor(row.command);
        return !action || *action;
    };
    for (const auto signal : {&AppModel::forcedStateChanged, &AppModel::simulatingSamplerFailureChanged,
                              &AppModel::debugUnlockedChanged}) {
        connect(&model_, signal, this, &StatusMenu::refresh);
    }
    connect(&model_.habits(), &HabitsModel::activeChallengeChanged, this, &StatusMenu::refresh);
    for (const auto signal : {&RestModel::restPhaseChanged, &RestModel::coolDownChanged}) {
        connect(&model_.rest(), signal, this, &StatusMenu::refresh);
    }
    connect(&model_.blame(), &BlameModel::ignoredNamesChanged, this, &StatusMenu::refresh);
    // A menu popped here (rather than by a tray host) may find debug unlocked by the keys held now.
    connect(this, &QMenu::aboutToShow, this, &StatusMenu::refresh);
    // The first refresh fills the rows before any signal arrives.
    refresh();
}

void StatusMenu::refresh() {
    // A null includeDebug_ callable counts as false and is never called. The help row depends on
    // the help page parsing as a web address, and the update row on the updater having a source.
    setRows(statusMenuRows(MenuSnapshot::of(model_), includeDebug_ && includeDebug_(),
                           webAddress(helpPage()).has_value(), Updater::shared().hasSource()));
}

const std::function<void()>* StatusMenu::actionFor(Command command) const {
    // The windows table is searched before the switch, so any command it holds wins over the fixed
    // cases below.
    if (const auto* window = actions_.windows.window(command)) {
        return window;
    }
    switch (command) {
    case Command::openPopover:
        return &actions_.showPopover;
    case Command::about:
        return &actions_.about;
    case Command::help:
        return &actions_.help;
    case Command::quit:
        return &actions_.quit;
    default:
        return nullptr;
    }
}

void StatusMenu::perform(const MenuRow& row) {
    // A row the debug items handle goes no further. Cool-down starts on the model and then opens
    // the popover. A command with no mapped action does nothing, but the rows are still refreshed
    // afterwards.
    if (!debugItems_.perform(row)) {
        if (row.command == Command::coolDown) {
            model_.rest().startCoolDown();
            PopoverActions::call(actions_.showPopover);
        } else if (row.command == Command::checkForUpdates) {
            Updater::shared().checkForUpdates();
        } else if (const auto* action = actionFor(row.command)) {
            PopoverActions::call(*action);
        }
    }
    // The rest-interval override has no signal of its own.
    refresh();
}

void StatusMenu::showAbout() {
    AboutBox::present(QStringLiteral(HALVRICK_VERSION));
}

void StatusMenu::openHelp() {
    openWebPage(helpPage(), [](const QUrl& url) { ProgramStarter::openUrl(url); });
}

void StatusMenu::quitApp() {
    QCoreApplication::quit();
}

std::string StatusMenu::helpPage() {
    return HALVRICK_HELP_PAGE;
}

// Returns false, without calling open, when the address does not parse or open is empty. Otherwise
// it hands the URL to open exactly once, as openHelp does with ProgramStarter::openUrl.
bool StatusMenu::openWebPage(const std::string& address, const std::function<void(const QUrl&)>& open) {
    const auto url = webAddress(address);
    if (!url || !open) {
        return false;
    }
    open(*url);
    return true;
}

} // namespace halvrick
