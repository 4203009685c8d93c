#pragma once

// What the settings tests share: a store in memory, a login item and a notification server that do
// as told, and a way to type into a field as a user would.

#include "QtTestApp.h"
#include "SamplingFakes.h"
#include "model/Defaults.h"
#include "model/SettingsStore.h"
#include "sampling/LoginItemService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace halvrick::testing_support {

class FakeLoginItem : public LoginItemService {
public:
    std::optional<std::string> setEnabled(bool enabled) override {
        ++writes;
        if (refusal) {
            return refusal;
        }
        enabled_ = enabled;
        return std::nullopt;
    }
    bool isEnabled() const override { return enabled_; }
    bool isAvailable() const override { return available; }

    // What the desktop holds, changed behind the app's back.
    void setHeld(bool enabled) { enabled_ = enabled; }

    std::optional<std::string> refusal;
    // No place to arrange it, as without a configuration folder.
    bool available = true;
    int writes = 0;

private:
    bool enabled_ = false;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }

    Defaults defaults{std::nullopt};
    SettingsStore settings{defaults};
    FakeLoginItem loginItem;
    fakes::FakeNotifier notifier;
};

inline void press(QWidget& widget, Qt::Key key, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &up);
}

// Replaces what the field shows with `text`, typed key by key, then presses Return.
inline void typeAndReturn(QWidget& field, const QString& text) {
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&field, &selectAll);
    press(field, Qt::Key_Delete);
    for (const QChar c : text) {
        press(field, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
    }
    press(field, Qt::Key_Return);
}

// Leaves the field as a click elsewhere or Tab does.
inline void leave(QWidget& field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &out);
}

// Empties the field as a user would, selecting all and deleting it.
inline void clear(QWidget& field) {
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&field, &selectAll);
    press(field, Qt::Key_Delete);
}

// Lets a running single-shot timer time out now, as if its interval had passed.
inline void runOut(QTimer& timer) {
    ASSERT_TRUE(timer.isActive()) << "the timer is not running";
    timer.stop();
    QMetaObject::invokeMethod(&timer, "timeout");
}

// Runs what was posted, deferred deletions included.
inline void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace halvrick::testing_support
