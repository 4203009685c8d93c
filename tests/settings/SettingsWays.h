#pragma once

// Every way a user changes a settings control (a click, a key, the action a screen reader or switch access
// runs), and a count of what the settings store was made to write.

#include "model/SettingsStore.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace halvrick::testing_support {

// Runs an accessible action on the control, as AT-SPI does for a screen reader, switch access, voice control
// or a script.
inline void doAccessibleAction(QWidget& control, const QString& action) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(face, nullptr);
    QAccessibleActionInterface* actions = face->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(action))
        << action.toStdString() << " not in " << actions->actionNames().join(u',').toStdString();
    actions->doAction(action);
}

// The ways a user switches a switch. Only a click emits `clicked` from all of them: AT-SPI's "Toggle",
// the one action a check box offers, changes its state alone.
enum class Way { click, space, toggleAction };
inline constexpr std::array<Way, 3> allWays{Way::click, Way::space, Way::toggleAction};

inline const char* name(Way way) {
    switch (way) {
    case Way::click:
        return "click";
    case Way::space:
        return "Space";
    case Way::toggleAction:
        return "accessible Toggle";
    }
    return "?";
}

inline void switchBy(QAbstractButton& button, Way way) {
    ASSERT_TRUE(button.isEnabled());
    switch (way) {
    case Way::click:
        button.click();
        break;
    case Way::space: {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&button, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&button, &up);
        break;
    }
    case Way::toggleAction:
        doAccessibleAction(button, QAccessibleActionInterface::toggleAction());
        break;
    }
}

// A reader's press on a push button: Qt shows the button down a moment, then clicks it.
inline void pressByReader(QAbstractButton& button) {
    doAccessibleAction(button, QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&button] { return !button.isDown(); }));
}

// Counts the store's announcements: each is the write of one key, even of the value already stored.
class StoreWrites {
public:
    explicit StoreWrites(const SettingsStore& store) {
        const QMetaObject& meta = SettingsStore::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            // Each write also raises the store's general `changed`: counted once, by its own signal.
            if (meta.method(i).methodType() == QMetaMethod::Signal && meta.method(i).name() != "changed") {
                spies_.push_back(std::make_unique<QSignalSpy>(&store, meta.method(i)));
            }
        }
    }

    int count() const {
        int total = 0;
        for (const auto& spy : spies_) {
            total += static_cast<int>(spy->size());
        }
        return total;
    }

    // Which keys were written, for a failure's message.
    std::string keys() const {
        QStringList written;
        for (const auto& spy : spies_) {
            if (!spy->isEmpty()) {
                written << QString::fromLatin1(spy->signal()) + QStringLiteral(" x") +
                               QString::number(spy->size());
            }
        }
        return written.join(QStringLiteral(", ")).toStdString();
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

} // namespace halvrick::testing_support
