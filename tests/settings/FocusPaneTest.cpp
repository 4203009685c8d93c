/*
 * Checks the settings pane for breaks, quiet hours, the evening wrap-up, heads-up and reminders,
 * wired through SettingsBindings to the fixture's store. make() builds a fresh pane that shows the
 * store's current values. Tests drive it by clicks, keys, typing pauses and accessibility
 * interfaces, then compare three things: the in-memory settings, the raw values in defaults and
 * what the widgets show. Out-of-range readings are clamped for display and use, while the raw
 * stored value stays until the user changes it. ReminderRowsTest stores three reminders and
 * follows the focus across kept, rebuilt and deleted rows.
 */
#include "settings/FocusPane.h"

#include "SettingsTestSupport.h"
#include "SettingsWays.h"
#include "settings/BoundedStepSpinBox.h"
#include "settings/ReminderRow.h"
#include "settings/SettingsBindings.h"
#include "settings/TimeOfDay.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace halvrick {
namespace {

using testing_support::allWays;
using testing_support::clear;
using testing_support::leave;
using testing_support::name;
using testing_support::press;
using testing_support::runOut;
using testing_support::SettingsTest;
using testing_support::StoreWrites;
using testing_support::switchBy;
using testing_support::typeAndReturn;
using testing_support::Way;

// The pane's time fields with the keys they store.
struct TimeField {
    const char* key;
    QTimeEdit* (FocusPane::*edit)() const;
};
// Pairs each time field's getter with its defaults key, so one loop can exercise all three fields
// through (pane.get()->*f.edit)().
const TimeField timeFields[]{{"quietStartMinute", &FocusPane::quietFromField},
                            {"quietEndMinute", &FocusPane::quietToField},
                            {"endOfDayMinute", &FocusPane::eveningField}};

class FocusPaneTest : public SettingsTest {
protected:
    void make() {
        // The pane is built over *bindings, so it is destroyed first; replacing the bindings while
        // it still lived could leave it using a destroyed object.
        pane.reset();
        bindings = std::make_unique<SettingsBindings>(settings, notifier, loginItem, AppIdentity());
        // The editor callback only records the reminder passed in, so tests can see what an Edit
        // or Add reminder… press would open without an editor.
        pane = std::make_unique<FocusPane>(*bindings, [this](const Reminder& r) { edited.push_back(r); });
        pane->show();
    }

    std::unique_ptr<SettingsBindings> bindings;
    std::unique_ptr<FocusPane> pane;
    std::vector<Reminder> edited;
};

TEST_F(FocusPaneTest, TypedIntervalsAreStoredWithinOneTo480AndTheFieldShowsWhatWasStored) {
    make();
    BoundedStepSpinBox& field = *pane->intervalField();
    struct Case {
        const char* typed;
        std::int64_t stored;
    };
    // Typed values are clamped, not rejected: 0 and -7 give 1, 1000 gives 480, and the field then
    // shows the stored value.
    for (const Case c : {Case{"0", 1}, Case{"1000", 480}, Case{"-7", 1}, Case{"75", 75}, Case{"1", 1}}) {
        typeAndReturn(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(settings.restIntervalMinutes(), c.stored) << c.typed;
        EXPECT_EQ(field.value(), c.stored) << c.typed;
    }
    // Letters typed after the 1 stored last leave it at 1.
    typeAndReturn(field, QStringLiteral("abc"));
    EXPECT_EQ(settings.restIntervalMinutes(), 1) << "letters are no number";
}

// Each value stored is a prompt the coach may give at once: a number counts only once it is typed in
// full, and what reads as no number leaves the interval as it was.
TEST_F(FocusPaneTest, TheIntervalIsStoredOnlyOnceTheTypingIsDone) {
    enum class Done { returnKey, leaving, pause, arrowUp, paste };
    struct Case {
        const char* name;
        std::int64_t before;
        QString typed; // into the emptied field
        Done done;
        std::int64_t after;
    };
    // Worked cases: 05 is the number 5. An Up arrow after typing 7 commits 7 and steps by 5,
    // storing only 12. 1000 clamps to 480 and -99999999999 to 1. An emptied field, letters, a lone
    // sign or ten thousand pasted nines leave the 480 the case started from.
    const Case cases[] = {
        {"0 then 5", 60, QStringLiteral("05"), Done::returnKey, 5},
        {"4 then 5, then a pause", 60, QStringLiteral("45"), Done::pause, 45},
        {"a number and an arrow step once", 60, QStringLiteral("7"), Done::arrowUp, 12},
        {"an arrow steps up from a number typed over the top", 480, QStringLiteral("7"), Done::arrowUp, 12},
        {"past the bound", 60, QStringLiteral("1000"), Done::leaving, 480},
        {"far below the bound", 60, QStringLiteral("-99999999999"), Done::returnKey, 1},
        {"emptied", 480, QString(), Done::leaving, 480},
        {"letters", 480, QStringLiteral("abc"), Done::leaving, 480},
        {"a sign alone", 480, QStringLiteral("-"), Done::returnKey, 480},
        {"ten thousand digits pasted", 480, QString(10000, u'9'), Done::paste, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is set before make(), so each case's new pane starts from before with its own
        // typing pause.
        settings.setRestIntervalMinutes(c.before);
        make();
        BoundedStepSpinBox& field = *pane->intervalField();
        std::vector<std::int64_t> stored;
        // Every store made during the case is recorded, so a value committed on the way, such as 7
        // before the arrow's 12, would show as an extra entry.
        const QMetaObject::Connection recording =
            QObject::connect(&settings, &SettingsStore::restIntervalMinutesChanged,
                             [&](std::int64_t m) { stored.push_back(m); });

        clear(field);
        if (c.done == Done::paste) {
            // Pasting puts the whole text in at once, unlike keyClicks, which types it one
            // character at a time.
            QGuiApplication::clipboard()->setText(c.typed);
            QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&field, c.typed);
        }
        EXPECT_TRUE(stored.empty()) << "stored while typing";
        switch (c.done) {
        case Done::returnKey:
            QTest::keyClick(&field, Qt::Key_Return);
            break;
        case Done::leaving:
        case Done::paste:
            leave(field);
            break;
        case Done::pause:
            runOut(*field.typingPause());
            break;
        case Done::arrowUp:
            QTest::keyClick(&field, Qt::Key_Up);
            break;
        }
        // Disconnected before the checks because the lambda captures locals by reference and the
        // store outlives this loop pass.
        QObject::disconnect(recording);

        EXPECT_EQ(settings.restIntervalMinutes(), c.after);
        EXPECT_EQ(field.text().toStdString(), std::to_string(c.after));
        // At most one store, and only of the final value; a case that leaves the value alone may
        // store nothing.
        EXPECT_LE(stored.size(), 1U);
        for (const std::int64_t m : stored) {
            EXPECT_EQ(m, c.after) << "a value on the way was stored";
        }
    }
}

TEST_F(FocusPaneTest, APauseTakesANumberButLeavesAnEmptiedFieldToTheUser) {
    settings.setRestIntervalMinutes(480);
    make();
    BoundedStepSpinBox& field = *pane->intervalField();
    EXPECT_FALSE(field.typingPause()->isActive());
    QTest::keyClicks(&field, QStringLiteral("0"));
    EXPECT_TRUE(field.typingPause()->isActive());
    EXPECT_EQ(field.typingPause()->interval(), BoundedStepSpinBox::typingPauseMilliseconds);

    // A pause over an emptied field commits nothing, while Return then turns the empty field back
    // into the stored 480.
    clear(field);
    runOut(*field.typingPause());
    EXPECT_EQ(field.text().toStdString(), "") << "the user may still be choosing a number";
    EXPECT_EQ(settings.restIntervalMinutes(), 480);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(field.text().toStdString(), "480");
    EXPECT_FALSE(field.typingPause()->isActive()) << "Return has taken what there was";

    // A change elsewhere leaves what is being typed alone.
    QTest::keyClicks(&field, QStringLiteral("9"));
    pane->heatBreakSwitch()->click();
    EXPECT_EQ(field.text().toStdString(), "9");
    EXPECT_EQ(settings.restIntervalMinutes(), 480);
}

// Taking the pane down moves the focus out of a field still being typed into, after the pane has
// stopped being one: that last commit is dropped instead of reaching it.
TEST_F(FocusPaneTest, ANumberStillBeingTypedGoesWithThePane) {
    settings.setRestIntervalMinutes(480);
    make();
    BoundedStepSpinBox& field = *pane->intervalField();
    // The window must be active for setFocus to give real focus, so that destroying the pane sends
    // the field a focus-out while its text is uncommitted.
    pane->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    field.setFocus();
    clear(field);
    QTest::keyClicks(&field, QStringLiteral("9"));
    ASSERT_TRUE(field.hasFocus());
    ASSERT_EQ(settings.restIntervalMinutes(), 480);
    pane.reset();
    EXPECT_EQ(settings.restIntervalMinutes(), 480);
}

TEST_F(FocusPaneTest, TheStepperNeverLeavesOneTo480) {
    settings.setRestIntervalMinutes(478);
    make();
    BoundedStepSpinBox& field = *pane->intervalField();
    // Steps of 5 stop at the bounds instead of overshooting: 478 + 5 gives 480 and 3 - 5 gives 1.
    // Steps are not aligned to multiples of 5, so 1 + 5 gives 6.
    field.stepBy(1);
    EXPECT_EQ(settings.restIntervalMinutes(), 480);
    field.stepBy(1);
    EXPECT_EQ(settings.restIntervalMinutes(), 480);
    // The store is set directly here, and the field follows it before the next step.
    settings.setRestIntervalMinutes(3);
    field.stepBy(-1);
    EXPECT_EQ(settings.restIntervalMinutes(), 1);
    field.stepBy(1);
    EXPECT_EQ(settings.restIntervalMinutes(), 6) << "steps of 5";
}

// The coach uses the store's reading of the interval: the field shows that reading, and the file keeps
// what it holds.
TEST_F(FocusPaneTest, AStoredIntervalOutsideTheRangeShowsAsTheIntervalInUseAndIsNotWrittenBack) {
    struct Case {
        std::int64_t stored;
        int shown;
    };
    // -5 and 0 read as 1, and 900 and 100000 as 480. Clicking another switch causes a write, which
    // must not carry the clamped interval back into defaults.
    for (const Case c : {Case{-5, 1}, Case{0, 1}, Case{900, 480}, Case{100000, 480}}) {
        settings.setRestIntervalMinutes(c.stored);
        make();
        EXPECT_EQ(pane->intervalField()->value(), c.shown) << c.stored;
        EXPECT_EQ(pane->intervalField()->text(), QString::number(c.shown)) << c.stored;
        EXPECT_EQ(settings.restIntervalMinutes(), c.shown) << c.stored;
        pane->heatBreakSwitch()->click();
        EXPECT_EQ(defaults.getInt("restIntervalMinutes"), c.stored);
    }
}

TEST_F(FocusPaneTest, OnlyThePresetInForceIsChosen) {
    settings.setRestIntervalMinutes(50);
    make();
    // Collects each preset's checked state and, for every preset, checks that it is enabled and
    // that the accessible checked state matches the button.
    const auto chosen = [this] {
        std::vector<bool> checked;
        for (std::size_t index = 0; index < FocusPane::presets.size(); ++index) {
            checked.push_back(pane->presetButton(index)->isChecked());
            EXPECT_TRUE(pane->presetButton(index)->isEnabled()) << FocusPane::presets[index];
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane->presetButton(index));
            EXPECT_TRUE(face->state().checkable);
            EXPECT_EQ(face->state().checked, checked.back()) << FocusPane::presets[index];
        }
        return checked;
    };
    // 50 is no preset, so none of the four is checked; presets 0, 1 and 3 are 30, 45 and 90
    // minutes.
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(pane->presetButton(0)->text(), QStringLiteral("30 min"));
    pane->presetButton(1)->click();
    EXPECT_EQ(settings.restIntervalMinutes(), 45);
    EXPECT_EQ(pane->intervalField()->value(), 45);
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false, false}));
    pane->presetButton(1)->click();
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false, false})) << "a second press leaves it chosen";

    testing_support::doAccessibleAction(*pane->presetButton(3), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 90)
        << "a reader's toggle picks a preset as a click does";
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, false, true}));
    // Toggling an already chosen preset does not uncheck it, so the presets act as one choice that
    // a reader cannot clear.
    testing_support::doAccessibleAction(*pane->presetButton(3), QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, false, true})) << "toggled again, it stays chosen";
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 90);
}

// The preset pressed keeps the focus: a second Space stores the same again, not its neighbour's.
TEST_F(FocusPaneTest, APressedPresetKeepsTheFocus) {
    settings.setRestIntervalMinutes(50);
    make();
    QApplication::setActiveWindow(pane.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    QPushButton& thirty = *pane->presetButton(0);
    thirty.setFocus();
    // Space on the focused preset stores 30 both times; had the pane moved the focus after
    // storing, the second Space would reach another control.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 30);
        EXPECT_EQ(QApplication::focusWidget(), &thirty);
        EXPECT_TRUE(thirty.isChecked());
    }
    // Tab then reaches preset 1, the 45-minute one, which shows the focus was still on preset 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 45);
    EXPECT_EQ(QApplication::focusWidget(), pane->presetButton(1));
}

// Switched off by its reader's action while the focus is in the row it locks, the focus goes to the
// nearest control that still takes it, not out of the pane.
TEST_F(FocusPaneTest, AControlLockedUnderTheFocusHandsItToItsNeighbour) {
    settings.setRestIntervalMinutes(45);
    make();
    QApplication::setActiveWindow(pane.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    // The focus sits on the 90-minute preset when the store, not the pane, switches breaks off and
    // locks the row.
    pane->presetButton(3)->setFocus();
    settings.setRestEnabled(false);
    ASSERT_FALSE(pane->presetButton(3)->isEnabled());
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(pane->isAncestorOf(focus));
    EXPECT_TRUE(focus->isEnabled() && focus->isVisible()) << focus->metaObject()->className();
    EXPECT_NE(qobject_cast<QAbstractButton*>(focus), nullptr) << "the nearest below is a switch or a button";
}

TEST_F(FocusPaneTest, SwitchedOffSettingsLockTheirControlsButKeepTheirValues) {
    settings.setRestIntervalMinutes(45);
    settings.setNotchPeekEnabled(false);
    make();
    // Switching breaks off locks the interval row, the presets and the heat-break switch without
    // clearing them: the heat break stays on and 45 still shows, and switching back finds the same
    // values.
    pane->breaksSwitch()->click();
    EXPECT_FALSE(settings.restEnabled());
    EXPECT_FALSE(pane->intervalRow()->isEnabled());
    EXPECT_FALSE(pane->presetButton(0)->isEnabled());
    EXPECT_FALSE(pane->heatBreakSwitch()->isEnabled());
    EXPECT_TRUE(pane->heatBreakSwitch()->isChecked());
    EXPECT_EQ(pane->intervalField()->value(), 45);

    pane->breaksSwitch()->click();
    EXPECT_TRUE(pane->intervalRow()->isEnabled());
    EXPECT_EQ(settings.restIntervalMinutes(), 45);
    EXPECT_TRUE(settings.heatBreakEnabled());
    EXPECT_TRUE(pane->presetButton(1)->isChecked()) << "45 is still the preset in force";

    // Only headsUpEnabled is written; the peek, stored false before make(), keeps that value.
    pane->headsUpSwitch()->click();
    EXPECT_FALSE(settings.headsUpEnabled());
    EXPECT_FALSE(settings.notchPeekEnabled()) << "the peek keeps its stored value";
}

// A switch is stored however it is switched: a click, Space, or the action that a screen reader, switch
// access or voice control runs, which changes its state without any click. A reminder's own switch too.
TEST_F(FocusPaneTest, EveryWayOfSwitchingStores) {
    struct Switch {
        const char* key;
        QCheckBox* (FocusPane::*box)() const;
    };
    const Switch switches[] = {
        {"restEnabled", &FocusPane::breaksSwitch},
        {"heatBreakEnabled", &FocusPane::heatBreakSwitch},
        {"quietHoursEnabled", &FocusPane::quietHoursSwitch},
        {"endOfDayEnabled", &FocusPane::eveningSwitch},
        {"headsUpEnabled", &FocusPane::headsUpSwitch},
    };
    const Reminder water(Uuid::random([](std::size_t) { return std::size_t{3}; }), "Drink water",
                         Reminder::Schedule::every(30), true);
    // Each Way switches every box twice and checks both the stored key and the box each time. A
    // way that changes the box without storing, or stores without changing the box, fails.
    for (const Way way : allWays) {
        SCOPED_TRACE(name(way));
        // Reset and rebuilt for each Way, so every way starts from the same stored reminder and a
        // fresh pane.
        settings.setReminders({water});
        make();
        for (const Switch& s : switches) {
            SCOPED_TRACE(s.key);
            QCheckBox& box = *(pane.get()->*s.box)();
            const bool was = box.isChecked();
            switchBy(box, way);
            EXPECT_EQ(defaults.getBool(s.key), !was);
            EXPECT_EQ(box.isChecked(), !was);
            switchBy(box, way);
            EXPECT_EQ(defaults.getBool(s.key), was);
        }
        // The reminder starts enabled, so the first switch turns it off and the second turns it
        // on, matching on; its text must survive each rewrite.
        for (const bool on : {false, true}) {
            switchBy(*pane->reminderRows().at(0)->enabledSwitch(), way);
            testing_support::settle();
            ASSERT_EQ(settings.reminders().size(), 1U);
            EXPECT_EQ(settings.reminders()[0].isEnabled, on);
            EXPECT_EQ(settings.reminders()[0].text, "Drink water");
            EXPECT_EQ(pane->reminderRows().at(0)->enabledSwitch()->isChecked(), on);
        }
    }
}

// A reader that sets the interval's value, or writes a time into a time field, stores it as typing does.
TEST_F(FocusPaneTest, AReadersValuesAreStored) {
    // Both switches are on, so the time fields are enabled and accept the reader's text.
    settings.setQuietHoursEnabled(true);
    settings.setEndOfDayEnabled(true);
    make();
    QAccessibleInterface* interval = QAccessible::queryAccessibleInterface(pane->intervalField());
    ASSERT_NE(interval->valueInterface(), nullptr);
    // A value set through the value interface is stored at once, with no typing pause.
    interval->valueInterface()->setCurrentValue(90);
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 90);
    // Its text, written as typing writes it, is taken as typing is: once the typing pauses.
    BoundedStepSpinBox& field = *pane->intervalField();
    ASSERT_NE(interval->editableTextInterface(), nullptr);
    interval->editableTextInterface()->replaceText(0, interval->textInterface()->characterCount(),
                                                   QStringLiteral("75"));
    EXPECT_TRUE(field.typingPause()->isActive());
    runOut(*field.typingPause());
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 75);
    // insertText at 0 turns 75 into 175, and deleting that first character brings back 75; each
    // edit is committed only when the pause runs out.
    interval->editableTextInterface()->insertText(0, QStringLiteral("1"));
    runOut(*field.typingPause());
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 175);
    interval->editableTextInterface()->deleteText(0, 1);
    runOut(*field.typingPause());
    EXPECT_EQ(defaults.getInt("restIntervalMinutes"), 75);

    for (const TimeField f : timeFields) {
        SCOPED_TRACE(f.key);
        QTimeEdit& edit = *(pane.get()->*f.edit)();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&edit);
        ASSERT_NE(face->textInterface(), nullptr);
        ASSERT_NE(face->editableTextInterface(), nullptr);
        // The time is written in the field's own locale and display format, so it parses; 7:45 is
        // 7 * 60 + 45 = 465 minutes.
        face->editableTextInterface()->replaceText(
            0, face->textInterface()->characterCount(),
            edit.locale().toString(QTime(7, 45), edit.displayFormat()));
        EXPECT_EQ(defaults.getInt(f.key), 7 * 60 + 45);
    }
}

// A field switched off with its setting takes nothing from a reader, by no road: no value, no text written,
// inserted or deleted, no step. It keeps showing what is stored.
TEST_F(FocusPaneTest, ALockedFieldTakesNothingFromAReader) {
    // All three settings are off, so every field checked below is locked.
    settings.setRestEnabled(false);
    settings.setQuietHoursEnabled(false);
    settings.setEndOfDayEnabled(false);
    make();
    struct Field {
        const char* key;
        QAbstractSpinBox* field;
        QString typed;
    };
    std::vector<Field> fields{{"restIntervalMinutes", pane->intervalField(), QStringLiteral("200")}};
    for (const TimeField f : timeFields) {
        QTimeEdit* edit = (pane.get()->*f.edit)();
        fields.push_back({f.key, edit, edit->locale().toString(QTime(7, 45), edit->displayFormat())});
    }
    for (const Field& f : fields) {
        SCOPED_TRACE(f.key);
        ASSERT_FALSE(f.field->isEnabled());
        const std::optional<std::int64_t> stored = defaults.getInt(f.key);
        const QString shown = f.field->text();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(f.field);
        ASSERT_NE(face->valueInterface(), nullptr);
        ASSERT_NE(face->textInterface(), nullptr);
        ASSERT_NE(face->editableTextInterface(), nullptr);
        // Every road is tried in turn: value, replace, insert and delete, then both steps. The
        // steps are checked to be missing from the action list and are still run, to show that
        // they do nothing.
        face->valueInterface()->setCurrentValue(200);
        face->editableTextInterface()->replaceText(0, face->textInterface()->characterCount(), f.typed);
        face->editableTextInterface()->insertText(0, QStringLiteral("1"));
        face->editableTextInterface()->deleteText(0, 1);
        for (const QString& step :
             {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()}) {
            EXPECT_FALSE(face->actionInterface()->actionNames().contains(step));
            face->actionInterface()->doAction(step);
        }
        // Only the interval field has a typing pause; a pause left running could still commit
        // later, so it must not be active.
        if (auto* number = dynamic_cast<BoundedStepSpinBox*>(f.field)) {
            EXPECT_FALSE(number->typingPause()->isActive()) << "no typing waits to be taken";
        }
        // Any deferred commit gets its chance before the stored value and the text are compared
        // with those taken earlier.
        testing_support::settle();
        EXPECT_EQ(defaults.getInt(f.key), stored);
        EXPECT_EQ(f.field->text(), shown);
    }
}

// A reader's Increase and Decrease step the interval as the arrow keys do, and its value interface gives
// the range the interval is stored in: no step leaves it, whatever the field would let one type.
TEST_F(FocusPaneTest, AReadersStepsMoveTheIntervalByItsStepWithinItsRange) {
    struct Case {
        const char* name;
        std::int64_t stored;
        QString action;
        std::int64_t after;
    };
    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    // 60 steps to 65 or 55; 478 up stops at 480 and 3 down stops at 1, and at 480 or 1 a further
    // step stays put.
    for (const Case& c : {Case{"up", 60, up, 65}, Case{"down", 60, down, 55},
                          Case{"up to the top", 478, up, 480}, Case{"past the top", 480, up, 480},
                          Case{"down to one", 3, down, 1}, Case{"below one", 1, down, 1}}) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh pane after setting the store, so the field starts from the
        // stored value.
        settings.setRestIntervalMinutes(c.stored);
        make();
        testing_support::doAccessibleAction(*pane->intervalField(), c.action);
        EXPECT_EQ(defaults.getInt("restIntervalMinutes"), c.after);
        EXPECT_EQ(pane->intervalField()->value(), c.after);
    }

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pane->intervalField());
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 1);
    EXPECT_EQ(value->maximumValue().toInt(), 480);
    EXPECT_EQ(value->minimumStepSize().toInt(), 5);
    // The last case left the interval at 1, so the interface reads 1 here.
    EXPECT_EQ(value->currentValue().toInt(), 1);
    // Requests far outside the range clamp to 480 and 1, and a fractional 89.6 rounds to 90.
    for (const auto& [wanted, stored] :
         {std::pair{20060.0, 480}, std::pair{-19940.0, 1}, std::pair{89.6, 90}}) {
        value->setCurrentValue(wanted);
        EXPECT_EQ(defaults.getInt("restIntervalMinutes"), stored) << wanted;
    }
    settings.setRestEnabled(false);
    EXPECT_FALSE(face->actionInterface()->actionNames().contains(up)) << "a locked field offers no step";
}

// The time fields step as their arrow keys do, through a reader's Increase and Decrease, and store it.
TEST_F(FocusPaneTest, AReadersStepsMoveATimeAndAreStored) {
    // Quiet hours and the evening switch are on so the fields accept steps, and each field starts
    // at a minute set here.
    settings.setQuietHoursEnabled(true);
    settings.setEndOfDayEnabled(true);
    settings.setQuietStartMinute(22 * 60);
    settings.setQuietEndMinute(7 * 60);
    settings.setEndOfDayMinute(18 * 60 + 30);
    make();
    for (const TimeField f : timeFields) {
        SCOPED_TRACE(f.key);
        QTimeEdit& edit = *(pane.get()->*f.edit)();
        // All three keys are set before make(), so the -1 fallback is not expected; byKey records
        // where one Up step went, and the reader's Increase must match it.
        const int was = static_cast<int>(defaults.getInt(f.key).value_or(-1));
        QTest::keyClick(&edit, Qt::Key_Up);
        const std::optional<std::int64_t> byKey = defaults.getInt(f.key);
        ASSERT_NE(byKey, was);
        QTest::keyClick(&edit, Qt::Key_Down);
        ASSERT_EQ(defaults.getInt(f.key), was);

        testing_support::doAccessibleAction(edit, QAccessibleActionInterface::increaseAction());
        EXPECT_EQ(defaults.getInt(f.key), byKey) << "Increase steps as the Up key does";
        testing_support::doAccessibleAction(edit, QAccessibleActionInterface::decreaseAction());
        EXPECT_EQ(defaults.getInt(f.key), was);

        QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(&edit)->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), was);
        // Times are minutes since midnight, 0 to 1439 in steps of 1; asking for 5000 goes past the
        // day and stores 1439.
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 1439);
        EXPECT_EQ(value->minimumStepSize().toInt(), 1);
        value->setCurrentValue(was + 1);
        EXPECT_EQ(defaults.getInt(f.key), was + 1);
        value->setCurrentValue(5000);
        EXPECT_EQ(defaults.getInt(f.key), 1439);
    }
}

Reminder reminderOf(const char* id, const char* text) {
    // fromString's result is dereferenced without a check, so only ids it parses may be passed.
    return Reminder(*Uuid::fromString(id), text, Reminder::Schedule::every(30), true);
}

// The Tab stops from `from` on, in the direction given, as far as `to` (not included).
std::vector<QWidget*> tabStops(QWidget* from, QWidget* to, bool forward) {
    std::vector<QWidget*> stops;
    for (QWidget* at = forward ? from->nextInFocusChain() : from->previousInFocusChain(); at && at != to;
         at = forward ? at->nextInFocusChain() : at->previousInFocusChain()) {
        // Only widgets that accept Tab focus and are visible within their window count as stops; a
        // null widget in the chain ends the walk.
        if ((at->focusPolicy() & Qt::TabFocus) && at->isVisibleTo(at->window())) {
            stops.push_back(at);
        }
    }
    return stops;
}

class ReminderRowsTest : public FocusPaneTest {
protected:
    // Three reminders are stored before make(), so every test starts with three rows in this
    // order.
    void SetUp() override {
        FocusPaneTest::SetUp();
        settings.setReminders({first, second, third});
        make();
    }
    QWidget* focused() const { return pane->window()->focusWidget(); }
    // Index 0 is a row's switch, 1 its Edit button and 2 its delete button.
    QWidget* control(std::size_t row, std::size_t index) const {
        return pane->reminderRows().at(row)->controls().at(index);
    }

    const Reminder first = reminderOf("11111111-1111-4111-8111-111111111111", "Drink water");
    const Reminder second = reminderOf("22222222-2222-4222-8222-222222222222", "Sit up straight");
    const Reminder third = reminderOf("33333333-3333-4333-8333-333333333333", "Call Mum");
};

// A switch used by click, Space or a reader's Toggle keeps the focus once its reminder is stored.
TEST_F(ReminderRowsTest, TheFocusStaysOnTheSwitchJustUsed) {
    for (const Way way : allWays) {
        SCOPED_TRACE(name(way));
        QCheckBox& middle = *pane->reminderRows().at(1)->enabledSwitch();
        middle.setFocus();
        const bool was = middle.isChecked();
        // Comparing the row's switch pointer after settle() shows the row was updated in place,
        // not rebuilt, which is why the focus can stay.
        switchBy(middle, way);
        testing_support::settle();
        EXPECT_EQ(settings.reminders().at(1).isEnabled, !was);
        EXPECT_EQ(pane->reminderRows().at(1)->enabledSwitch(), &middle) << "the row is kept";
        EXPECT_EQ(middle.isChecked(), !was);
        EXPECT_EQ(focused(), &middle);
    }
}

// A reminder edited elsewhere gets its row anew, the focus on the same control of it.
TEST_F(ReminderRowsTest, AnEditedReminderKeepsTheFocusOnItsRow) {
    // The focus is put on row 1's Edit button. After the upsert that row is rebuilt, and the focus
    // must land on the new row's Edit button, now named for the new text.
    control(1, 1)->setFocus();
    Reminder renamed = second;
    renamed.text = "Stand up";
    settings.upsert(renamed);
    testing_support::settle();
    EXPECT_EQ(pane->reminderRows().at(1)->textLabel()->text(), QStringLiteral("Stand up"));
    EXPECT_EQ(focused(), control(1, 1));
    EXPECT_EQ(focused()->accessibleName(), QStringLiteral("Edit Stand up"));
}

// After a delete the focus goes to the same control of the next reminder, else of the one before, else to
// "Add reminder…", whether the row's own button or something else deleted it.
TEST_F(ReminderRowsTest, AfterADeleteTheFocusStaysNearby) {
    struct Case {
        const char* name;
        std::vector<std::size_t> deleted; // rows deleted in turn, each with the focus on the control below
        std::size_t focusedControl;       // 0 the switch, 1 "Edit", 2 delete (which deletes by Space)
        const char* focusedName;          // the name of the control the focus ends on
    };
    // Tracing {1, 0, 0}: deleting Sit up straight moves the focus to Call Mum's delete button in
    // row 1. Deleting Drink water in row 0 moves it to Call Mum's delete, now in row 0. Deleting
    // that last row leaves only Add reminder…. Deletes made elsewhere keep the same kind of
    // control: Call Mum's switch or Edit button.
    for (const Case& c :
         {Case{"the first, by its button", {0}, 2, "Delete Sit up straight"},
          Case{"the last, by its button", {2}, 2, "Delete Sit up straight"},
          Case{"all, by their buttons", {1, 0, 0}, 2, "Add reminder…"},
          Case{"the middle, elsewhere, with the focus on its switch", {1}, 0, "Call Mum"},
          Case{"the middle, elsewhere, with the focus on its edit button", {1}, 1, "Edit Call Mum"}}) {
        SCOPED_TRACE(c.name);
        // The three reminders are restored before each case, since earlier cases deleted some.
        settings.setReminders({first, second, third});
        testing_support::settle();
        for (const std::size_t row : c.deleted) {
            control(row, c.focusedControl)->setFocus();
            if (c.focusedControl == 2) {
                press(*control(row, 2), Qt::Key_Space);
            } else {
                settings.deleteReminder(pane->reminderRows().at(row)->reminder().id);
            }
            testing_support::settle();
        }
        ASSERT_NE(focused(), nullptr);
        // Add reminder… is compared by its text when it has no accessible name; a switch is named
        // by its reminder's text alone.
        EXPECT_EQ(focused()->accessibleName().isEmpty() ? focused()->property("text").toString()
                                                        : focused()->accessibleName(),
                  QString::fromUtf8(c.focusedName));
        EXPECT_EQ(settings.reminders().size(), 3U - c.deleted.size());
    }
}

// Tab and Shift+Tab go through the rows where they show, between the breaks and "Add reminder…", and a
// row's controls are named for its reminder.
TEST_F(ReminderRowsTest, TabFollowsTheRowsAndEachControlNamesItsReminder) {
    // The added reminder's text holds U+202E, a right-to-left override, which its accessible names
    // must drop.
    settings.upsert(reminderOf("44444444-4444-4444-8444-444444444444", "Stand\u202e up"));
    testing_support::settle();
    std::vector<QWidget*> expected;
    for (ReminderRow* row : pane->reminderRows()) {
        for (QWidget* widget : row->controls()) {
            expected.push_back(widget);
        }
    }
    // Going forward from the heat-break switch to Add reminder…, every stop is a row control, row
    // by row; Shift+Tab meets the same stops in reverse.
    EXPECT_EQ(tabStops(pane->heatBreakSwitch(), pane->addReminderButton(), true), expected);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(tabStops(pane->addReminderButton(), pane->heatBreakSwitch(), false), expected);

    const ReminderRow& row = *pane->reminderRows().at(0);
    EXPECT_EQ(row.enabledSwitch()->accessibleName(), QStringLiteral("Drink water"));
    EXPECT_EQ(row.editButton()->text(), QStringLiteral("Edit"));
    EXPECT_EQ(row.editButton()->accessibleName(), QStringLiteral("Edit Drink water"));
    EXPECT_EQ(row.deleteButton()->accessibleName(), QStringLiteral("Delete Drink water"));
    const ReminderRow& hostile = *pane->reminderRows().back();
    EXPECT_EQ(hostile.editButton()->accessibleName(), QStringLiteral("Edit Stand up"))
        << "a bidi control is dropped";
}

// Showing what is stored writes nothing back: not when the pane is made, nor when a value changes
// elsewhere (that change is the one write).
TEST_F(FocusPaneTest, ShowingTheStoredValuesWritesNothing) {
    const Reminder off(Uuid::random([](std::size_t) { return std::size_t{5}; }), "Stretch",
                       Reminder::Schedule::every(20), false);
    settings.setRestEnabled(false);
    settings.setRestIntervalMinutes(50);
    settings.setHeatBreakEnabled(false);
    settings.setQuietHoursEnabled(true);
    settings.setQuietStartMinute(21 * 60);
    settings.setEndOfDayEnabled(true);
    settings.setEndOfDayMinute(17 * 60);
    settings.setHeadsUpEnabled(false);
    settings.setReminders({off});
    // StoreWrites starts counting here, so the values set above are kept apart from anything the
    // pane writes when it first shows them.
    StoreWrites writes(settings);
    make();
    EXPECT_EQ(writes.count(), 0) << writes.keys();
    EXPECT_FALSE(pane->breaksSwitch()->isChecked());
    EXPECT_EQ(pane->intervalField()->value(), 50);
    EXPECT_EQ(pane->quietFromField()->time(), QTime(21, 0));
    EXPECT_FALSE(pane->reminderRows().at(0)->enabledSwitch()->isChecked());

    settings.setRestEnabled(true);
    settings.setRestIntervalMinutes(75);
    settings.setHeatBreakEnabled(true);
    settings.setQuietHoursEnabled(false);
    settings.setQuietStartMinute(23 * 60);
    settings.setQuietEndMinute(6 * 60);
    settings.setEndOfDayEnabled(false);
    settings.setEndOfDayMinute(19 * 60);
    settings.setHeadsUpEnabled(true);
    Reminder on = off;
    on.isEnabled = true;
    settings.setReminders({on});
    testing_support::settle();
    // Counting the calls above, nine setters and setReminders make ten, so the pane added no write
    // while refreshing its widgets.
    EXPECT_EQ(writes.count(), 10) << writes.keys() << ": only the ten changes made elsewhere";
    EXPECT_TRUE(pane->breaksSwitch()->isChecked());
    EXPECT_EQ(pane->intervalField()->value(), 75);
    EXPECT_TRUE(pane->heatBreakSwitch()->isChecked());
    EXPECT_FALSE(pane->quietHoursSwitch()->isChecked());
    EXPECT_EQ(pane->quietFromField()->time(), QTime(23, 0));
    EXPECT_EQ(pane->quietToField()->time(), QTime(6, 0));
    EXPECT_EQ(pane->eveningField()->time(), QTime(19, 0));
    EXPECT_TRUE(pane->headsUpSwitch()->isChecked());
    EXPECT_TRUE(pane->reminderRows().at(0)->enabledSwitch()->isChecked());
}

// No Linux screen has a notch: the peek's switch and its caption would change nothing.
TEST_F(FocusPaneTest, NothingAboutANotchIsOffered) {
    make();
    // Every button and label text is searched without regard to case, so a mention of a notch
    // anywhere in the pane fails.
    for (const QWidget* widget : pane->findChildren<QWidget*>()) {
        QString text;
        if (const auto* box = qobject_cast<const QAbstractButton*>(widget)) {
            text = box->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        }
        EXPECT_FALSE(text.contains(QStringLiteral("notch"), Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_TRUE(settings.notchPeekEnabled()) << "the setting stays";
}

TEST_F(FocusPaneTest, TimePickersStartAtTheDefaultsLockedUntilTheirSwitchIsOn) {
    make();
    EXPECT_EQ(pane->quietFromField()->time(), QTime(22, 0));
    EXPECT_EQ(pane->quietToField()->time(), QTime(8, 0));
    EXPECT_EQ(pane->eveningField()->time(), QTime(18, 30));
    EXPECT_FALSE(pane->quietFromField()->isEnabled());
    EXPECT_FALSE(pane->quietToField()->isEnabled());
    EXPECT_FALSE(pane->eveningField()->isEnabled());

    pane->quietHoursSwitch()->click();
    pane->eveningSwitch()->click();
    EXPECT_TRUE(pane->quietFromField()->isEnabled());
    EXPECT_TRUE(pane->eveningField()->isEnabled());
}

TEST_F(FocusPaneTest, TimesOfDayShowAndStoreMinutesSinceMidnight) {
    struct Case {
        std::int64_t stored;
        QTime shown;
    };
    // A time outside the day shows as the nearest minute of it, which is also the one in use.
    for (const Case c : {Case{0, QTime(0, 0)}, Case{1439, QTime(23, 59)}, Case{1500, QTime(23, 59)},
                         Case{2079, QTime(23, 59)}, Case{100000, QTime(23, 59)}, Case{-30, QTime(0, 0)},
                         Case{-5, QTime(0, 0)}}) {
        // Minutes clamp into 0..1439: 1500, 2079 and 100000 show 23:59, and -30 and -5 show 00:00.
        settings.setQuietStartMinute(c.stored);
        settings.setQuietEndMinute(c.stored);
        settings.setEndOfDayMinute(c.stored);
        make();
        EXPECT_EQ(pane->quietFromField()->time(), c.shown) << c.stored;
        EXPECT_EQ(pane->quietToField()->time(), c.shown) << c.stored;
        EXPECT_EQ(pane->eveningField()->time(), c.shown) << c.stored;

        // Switching quiet hours on writes another key. The getters give the clamped minute while
        // the raw stored minutes stay, and the second click puts the switch back for the next
        // case.
        pane->quietHoursSwitch()->click();
        const auto minute = static_cast<std::int64_t>(c.shown.hour() * 60 + c.shown.minute());
        EXPECT_EQ(settings.quietStartMinute(), minute) << c.stored;
        EXPECT_EQ(settings.endOfDayMinute(), minute) << c.stored;
        EXPECT_EQ(defaults.getInt("quietStartMinute"), c.stored) << "never written back";
        EXPECT_EQ(defaults.getInt("endOfDayMinute"), c.stored);
        pane->quietHoursSwitch()->click();
    }

    // setTime on each field stores its minute: 23:59 is 1439 and midnight is 0.
    pane->quietFromField()->setTime(QTime(23, 59));
    pane->quietToField()->setTime(QTime(23, 59));
    pane->eveningField()->setTime(QTime(0, 0));
    EXPECT_EQ(settings.quietStartMinute(), 1439);
    EXPECT_EQ(settings.quietEndMinute(), 1439) << "the same time twice is allowed";
    EXPECT_EQ(settings.endOfDayMinute(), 0);
}

// A reminder stored with a schedule that could never be due reads as the nearest one that is, and its row
// says so: the row, the editor it opens and the scheduler all see the same schedule.
TEST_F(FocusPaneTest, AReminderRowShowsTheScheduleInUse) {
    // The C locale gives 24-hour times, so the summaries read 23:59 and 00:30 whatever the
    // machine's locale.
    QLocale::setDefault(QLocale::c());
    struct Case {
        Reminder::Schedule stored;
        const char* shown;
    };
    // every(-5) and every(0) become every 1 minute; daily(25, 70) becomes 23:59, and daily(-1, 30)
    // becomes 00:30, with the hour clamped and the valid minute kept.
    for (const Case c : {Case{Reminder::Schedule::every(-5), "Every 1 min while you're at the computer"},
                         Case{Reminder::Schedule::every(0), "Every 1 min while you're at the computer"},
                         Case{Reminder::Schedule::daily(25, 70), "Every day at 23:59"},
                         Case{Reminder::Schedule::daily(-1, 30), "Every day at 00:30"}}) {
        const Reminder stored(Uuid::random([](std::size_t) { return std::size_t{7}; }), "Stretch", c.stored,
                              true);
        settings.setReminders({stored});
        make();
        ASSERT_EQ(pane->reminderRows().size(), 1U);
        EXPECT_EQ(pane->reminderRows()[0]->summaryLabel()->text(), QString::fromUtf8(c.shown))
            << c.stored.toJson().dump();
        pane->reminderRows()[0]->editButton()->click();
        ASSERT_FALSE(edited.empty());
        // The editor receives nearestValid() of the stored schedule, the same schedule the summary
        // shows.
        EXPECT_EQ(edited.back().schedule, c.stored.nearestValid());
    }
}

TEST_F(FocusPaneTest, TheBlurbShowsOnlyWhileThereAreNoReminders) {
    make();
    EXPECT_FALSE(pane->remindersBlurb()->isHidden());
    EXPECT_TRUE(pane->reminderRows().empty());

    // A new reminder goes only to the editor callback; its row appears, and the blurb hides, only
    // once the store holds it.
    pane->addReminderButton()->click();
    ASSERT_EQ(edited.size(), 1U);
    EXPECT_EQ(edited[0].text, "");
    EXPECT_EQ(edited[0].schedule, Reminder::Schedule::every(30));
    EXPECT_TRUE(edited[0].isEnabled);
    EXPECT_TRUE(settings.reminders().empty()) << "nothing is stored before the editor saves";

    settings.upsert(edited[0]);
    EXPECT_TRUE(pane->remindersBlurb()->isHidden());
    ASSERT_EQ(pane->reminderRows().size(), 1U);
    pane->reminderRows()[0]->editButton()->click();
    ASSERT_EQ(edited.size(), 2U);
    // Edit passes the stored reminder unchanged, equal to the one Add produced.
    EXPECT_EQ(edited[1], edited[0]);

    pane->addReminderButton()->click();
    ASSERT_EQ(edited.size(), 3U);
    EXPECT_NE(edited[2].id, edited[0].id) << "every new reminder gets its own id";
}

} // namespace
} // namespace halvrick

namespace halvrick {
namespace {

TEST(TimeOfDayTest, TimeFieldsShowHoursAndMinutesInTheUsersFormat) {
    ASSERT_TRUE(qtTestAppReady());
    struct Case {
        const char* locale;
        const char* shown;
    };
    // Each default locale formats the time: 24-hour in C and de_DE, 12-hour with PM in en_US.
    for (const Case c : {Case{"C", "22:05"}, Case{"en_US", "10:05 PM"}, Case{"de_DE", "22:05"}}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QTimeEdit* edit = TimeOfDay::makeEdit(nullptr);
        TimeOfDay::show(*edit, 22 * 60 + 5);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.locale;
        // makeEdit(nullptr) gives an edit with no parent, so it is deleted here.
        delete edit;
    }
    // The default locale is process-wide, so it is set back to C for later tests.
    QLocale::setDefault(QLocale::c());
}

} // namespace
} // namespace halvrick
