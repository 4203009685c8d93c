// The keys of every window of the program, window by window: Return and Enter press the focused button
// once, a key held down presses it once whichever road its events take, and a disabled button is pressed by
// nothing.

#include "../../reports/CardWindowTestSupport.h"
#include "../../settings/SettingsTestSupport.h"
#include "TypedKeys.h"
#include "artwork/ArtworkLabWindowController.h"
#include "reports/HistoryWindowController.h"
#include "reports/RoastWindowController.h"
#include "reports/VitalsWindowController.h"
#include "reports/WrappedWindowController.h"
#include "settings/FirstRunWindowController.h"
#include "settings/ReminderEditorDialog.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "ui/AboutBox.h"
#include "ui/WindowKeys.h"
#include "ui/X11KeyboardServer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace halvrick {
namespace {

using testing_support::settle;
using testing_support::typeKey;

// The button of `root` whose text, mnemonic aside, is `text`.
QAbstractButton* buttonOf(const QWidget& root, const QString& text) {
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == text) {
            return button;
        }
    }
    return nullptr;
}

// A window on show with the button the keys are tried on.
struct Shown {
    QWidget* window = nullptr;
    QAbstractButton* button = nullptr;
};

class EveryWindowKeysTest : public CardWindowTest {
protected:
    void SetUp() override {
        CardWindowTest::SetUp();
        WindowKeys::useKeyboard(testing_support::typedKeyboard());
        model->ingestProcesses(
            fakes::processSample(world.now, 2, {{AppKey::system(), 2}, {fakes::app("Firefox"), 1}}));
        for (int second = 0; second < 90; ++second) {
            tick(85);
        }
    }
    void TearDown() override {
        held.reset();
        settle();
        WindowKeys::useKeyboard(X11KeyboardServer::forApplication());
        CardWindowTest::TearDown();
    }

    // Keeps what made the window until the next window is made.
    template <typename Controller> Controller& keep(std::shared_ptr<Controller> controller) {
        held = controller;
        return *controller;
    }

    Shown settingsWindow(int tab, const char* button) {
        auto& controller =
            keep(std::make_shared<SettingsWindowController>(*settings, server, loginItem, nullptr, nullptr));
        controller.show();
        controller.view()->tabs()->setCurrentIndex(tab);
        return {controller.window(), buttonOf(*controller.window(), QString::fromUtf8(button))};
    }

    // The reminder editor of a new reminder, given a text so that it could be saved.
    Shown reminderEditor() {
        const Shown pane = settingsWindow(1, "Add reminder…");
        pane.button->click();
        settle();
        ReminderEditorDialog* editor =
            std::static_pointer_cast<SettingsWindowController>(held)->view()->reminderEditor();
        editor->findChild<QLineEdit*>()->setText(QStringLiteral("Drink water"));
        return {editor, buttonOf(*editor, QStringLiteral("Cancel"))};
    }

    Shown history() {
        auto& controller = keep(std::make_shared<HistoryWindowController>(
            *model, [this] { return world.now; }, [this] { return world.calendar; },
            std::make_shared<FakeChooser>(std::nullopt)));
        controller.show();
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Export CSV…"))};
    }

    Shown vitals() {
        // Measured an hour ago, and no measuring left from the case before: "Measure now" shows, and showing
        // the window measures nothing, which would hide it a while.
        if (!QTest::qWaitFor([this] { return !model->vitals().isMeasuringFolders(); })) {
            ADD_FAILURE() << "the folders are still being measured";
        }
        model->vitals().store().ledger().recordFolderSizes({{"downloads", 1}}, world.now - 3600,
                                                           world.calendar);
        auto& controller = keep(std::make_shared<VitalsWindowController>(
            model->vitals(), model->blame(),
            VitalsView::Environment{[this] { return world.now; },
                                    [this] { return world.calendar; },
                                    {{"downloads", "Downloads", "/home/pea/Downloads"}},
                                    [](const QUrl&) { return true; }}));
        controller.show();
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Measure now"))};
    }

    Shown roast() {
        auto& controller =
            keep(std::make_shared<RoastWindowController>(*model, worldClock(), dialog(std::nullopt)));
        controller.show();
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Save PNG…"))};
    }

    Shown weeklySummary() {
        auto& controller = keep(std::make_shared<WrappedWindowController>(
            model->stats(), model->appDirectory(), model->habits(), worldClock(), dialog(std::nullopt)));
        controller.showSample();
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Save PNG…"))};
    }

    Shown firstRun() {
        auto& controller = keep(std::make_shared<FirstRunWindowController>());
        controller.show({*settings, server, loginItem, AppIdentity(), worldClock()}, [] {});
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Skip"))};
    }

    Shown artworkLab() {
        auto& controller = keep(std::make_shared<ArtworkLabWindowController>(
            [](const QString&) { return QStringList(); }, [] { return QStringLiteral("/nowhere"); },
            [](const QString&) { return true; }));
        controller.show();
        return {controller.window(), buttonOf(*controller.window(), QStringLiteral("Export PNGs"))};
    }

    Shown about() {
        AboutBox& box = AboutBox::present(QStringLiteral("1.0"));
        held = std::shared_ptr<QWidget>(&box, [open = QPointer<QWidget>(&box)](QWidget*) {
            if (open) {
                open->close();
            }
        });
        return {&box, buttonOf(box, QStringLiteral("Close"))};
    }

    // `open`'s window, holding the keyboard, with the focus on its button; the button's presses counted.
    Shown bringUp(const std::function<Shown()>& open) {
        const Shown shown = open();
        if (!shown.window || !shown.button) {
            ADD_FAILURE() << "no window or no button";
            return shown;
        }
        presses = 0;
        QObject::connect(shown.button, &QAbstractButton::clicked, shown.button, [this] { ++presses; });
        QApplication::setActiveWindow(shown.window);
        shown.window->activateWindow();
        if (!QTest::qWaitFor(
                [&shown] { return QGuiApplication::focusWindow() == shown.window->windowHandle(); })) {
            ADD_FAILURE() << "the window did not get the keyboard";
        }
        shown.button->setFocus(Qt::TabFocusReason);
        return shown;
    }

    // Each window of the program, opened on the button the keys are tried on.
    std::vector<std::pair<const char*, std::function<Shown()>>> windows() {
        return {
            {"Settings, General", [this] { return settingsWindow(0, "Reset all stats…"); }},
            {"Settings, Focus", [this] { return settingsWindow(1, "Add reminder…"); }},
            {"reminder editor", [this] { return reminderEditor(); }},
            {"History", [this] { return history(); }},
            {"Vitals", [this] { return vitals(); }},
            {"roast card", [this] { return roast(); }},
            {"weekly summary", [this] { return weeklySummary(); }},
            {"first run", [this] { return firstRun(); }},
            {"artwork lab", [this] { return artworkLab(); }},
            {"about box", [this] { return about(); }},
        };
    }

    testing_support::FakeLoginItem loginItem;
    fakes::FakeNotifier server;
    std::shared_ptr<void> held;
    int presses = 0;
};

// Held down, a key's repeats come marked as such, or in a busy moment as a new release and press each, or
// through a screen reader's bridge with no moment and no mark, or as presses alone.
TEST_F(EveryWindowKeysTest, ReturnEnterAndAHeldKeyPressTheFocusedButtonOnce) {
    using testing_support::Repeats;
    struct Way {
        const char* name;
        Qt::Key key;
        int repeats;
        Repeats taken;
    };
    for (const auto& [window, open] : windows()) {
        for (const Way& way : {Way{"Return", Qt::Key_Return, 0, Repeats::marked},
                               Way{"Enter", Qt::Key_Enter, 0, Repeats::marked},
                               Way{"Return held", Qt::Key_Return, 12, Repeats::marked},
                               Way{"Enter held", Qt::Key_Enter, 12, Repeats::marked},
                               Way{"Space held", Qt::Key_Space, 12, Repeats::marked},
                               Way{"Return held in a busy moment", Qt::Key_Return, 12, Repeats::unmarked},
                               Way{"Space held in a busy moment", Qt::Key_Space, 12, Repeats::unmarked},
                               Way{"Return held, a reader listening", Qt::Key_Return, 12, Repeats::posted},
                               Way{"Space held, a reader listening", Qt::Key_Space, 12, Repeats::posted},
                               Way{"Return held, as presses", Qt::Key_Return, 12, Repeats::pressesOnly},
                               Way{"Space held, as presses", Qt::Key_Space, 12, Repeats::pressesOnly}}) {
            SCOPED_TRACE(std::string(window) + ", " + way.name);
            const Shown shown = bringUp(open);
            ASSERT_EQ(QApplication::focusWidget(), shown.button);
            typeKey(way.key, way.repeats, way.taken);
            settle();
            EXPECT_EQ(presses, 1);
        }
    }
}

// A disabled button takes no key, held or not, and no accessible press.
TEST_F(EveryWindowKeysTest, ADisabledButtonIsPressedByNothing) {
    for (const auto& [window, open] : windows()) {
        SCOPED_TRACE(window);
        const Shown shown = bringUp(open);
        shown.button->setEnabled(false);
        // Nothing else is pressed in its place.
        if (QWidget* focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, key, Qt::NoModifier);
                QApplication::sendEvent(shown.button, &event);
            }
        }
        QAccessible::queryAccessibleInterface(shown.button)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        settle();
        EXPECT_EQ(presses, 0);
    }
}

} // namespace
} // namespace halvrick
