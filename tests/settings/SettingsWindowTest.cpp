/*
 * Exercises the whole settings window through SettingsWindowController over the shared fakes:
 * login, notification and stats-reset flows on the General pane, the Focus pane's reminder rows
 * and ReminderEditorDialog, keyboard and accessibility behaviour, and rendered pictures. view()
 * shows the controller before returning its view, so every helper that goes through it brings the
 * window on screen. The controller's reset callback counts calls and returns resetOutcome, which
 * lets a test pick what a reset reports. Closed dialogs and deleted rows go through deferred
 * deletion, so tests call settle() before checking they are gone.
 */
#include "AccessibleTree.h"
#include "DarkPalette.h"
#include "SettingsTestSupport.h"
#include "SettingsWays.h"
#include "model/Copy.h"
#include "settings/BoundedStepSpinBox.h"
#include "settings/FocusPane.h"
#include "settings/GeneralPane.h"
#include "settings/ReminderEditorDialog.h"
#include "settings/ReminderRow.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainText.h"
#include "ui/SegmentedControl.h"
#include "ui/WindowShell.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

namespace halvrick {
namespace {

using testing_support::clear;
using testing_support::leave;
using testing_support::press;
using testing_support::runOut;
using testing_support::settle;
using testing_support::SettingsTest;
using testing_support::typeAndReturn;
using Schedule = Reminder::Schedule;

// Dereferences the parsed id directly; every id passed here is a fixed, well-formed UUID string.
Reminder reminder(const char* id, std::string text, Schedule schedule, bool enabled = true) {
    return Reminder(*Uuid::fromString(id), std::move(text), schedule, enabled);
}

// Three reminders used throughout: every 30 minutes and on, every 45 minutes and off, and daily at
// 15:00.
const Reminder water = reminder("11111111-1111-4111-8111-111111111111", "Drink water", Schedule::every(30));
const Reminder posture =
    reminder("22222222-2222-4222-8222-222222222222", "Sit up straight", Schedule::every(45), false);
const Reminder call = reminder("33333333-3333-4333-8333-333333333333", "Call Mum", Schedule::daily(15, 0));

class SettingsWindowTest : public SettingsTest {
protected:
    // Showing again keeps the same window, as the first test checks, so calling this often is
    // harmless.
    SettingsView& view() {
        controller.show();
        return *controller.view();
    }
    FocusPane& focus() { return *view().focusPane(); }
    ReminderEditorDialog& editor() {
        ReminderEditorDialog* dialog = view().reminderEditor();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }

    // Presses "Reset" in the confirmation the reset button opens.
    void confirmReset() {
        // Clicks the destructive-role button, the one labelled Reset, then settles so the box is
        // deleted before the caller checks.
        view().generalPane()->resetButton()->click();
        QMessageBox* box = view().resetConfirmation();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
                button->click();
            }
        }
        settle();
    }

    // Counts reset callback calls; resetOutcome is what each call reports back to the window.
    int resets = 0;
    StatsReset resetOutcome = StatsReset::done;
    SettingsWindowController controller{settings, notifier, loginItem,
                                        [this] {
                                            ++resets;
                                            return resetOutcome;
                                        },
                                        {}};
};

// The designed size applies only as far as WindowShell::room allows on the test's screen.
TEST_F(SettingsWindowTest, ShowingTwiceKeepsOneWindowWhereTheUserLeftIt) {
    controller.show();
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Halvrick Settings"));
    // The designed size, as far as the test's screen has room for it.
    EXPECT_EQ(window->size(),
              QSize(SettingsView::width, SettingsView::height).boundedTo(WindowShell::room(*window)));
    QTabWidget& tabs = *controller.view()->tabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("General"));
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Focus"));

    // A refused login write leaves the error caption shown, view state that must survive closing
    // and showing again.
    loginItem.refusal = "Permission denied";
    controller.view()->generalPane()->loginSwitch()->click();
    // Moved by 40 by 30 so a re-centred window would be caught.
    window->move(window->pos() + QPoint(40, 30));
    const QPoint moved = window->pos();
    window->close();
    controller.show();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(window->pos(), moved) << "not centred again";
    EXPECT_FALSE(controller.view()->generalPane()->loginErrorCaption()->isHidden()) << "the view state is kept";
}

// First show: the login item is not held, and the stored notification wish is answered true.
TEST_F(SettingsWindowTest, ComingOnScreenReadsTheLoginItemAndTheServerAfresh) {
    settings.setNotificationsEnabled(true);
    controller.show();
    notifier.answer(true);
    GeneralPane& general = *controller.view()->generalPane();
    EXPECT_FALSE(general.loginSwitch()->isChecked());
    controller.window()->close();

    // Held while the window is closed; the next show must re-read it and also send a new request
    // to the server.
    loginItem.setHeld(true);
    controller.show();
    EXPECT_TRUE(general.loginSwitch()->isChecked());
    ASSERT_EQ(notifier.pending.size(), 1U);
    // No answer this time shows the denied note, but the stored wish stays true.
    notifier.answer(false);
    EXPECT_FALSE(general.notificationsDeniedCaption()->isHidden());
    EXPECT_TRUE(settings.notificationsEnabled());
}

// A personality is set first so the test can show that a reset leaves settings alone.
TEST_F(SettingsWindowTest, OnlyResetInTheConfirmationResetsTheStats) {
    settings.setPersonality(Personality::dramatic);
    view().generalPane()->resetButton()->click();
    QMessageBox* box = view().resetConfirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Reset all stats?"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Sweat time, breaks, and memory and storage history for the last 13 months will be deleted."));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(resets, 0) << "asking deletes nothing";
    ASSERT_NE(box->escapeButton(), nullptr);
    // Escape's button dismisses the box; the reset callback is not called and, after settle(), the
    // box is gone.
    box->escapeButton()->click();
    settle();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(view().resetConfirmation(), nullptr);

    view().generalPane()->resetButton()->click();
    box = view().resetConfirmation();
    ASSERT_NE(box, nullptr);
    QAbstractButton* reset = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::DestructiveRole) {
            reset = button;
        }
    }
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->text(), QStringLiteral("Reset"));
    // Only the destructive button calls the reset callback, and a done outcome leaves the failure
    // caption hidden.
    reset->click();
    settle();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(settings.personality(), Personality::dramatic) << "settings are not touched";
    EXPECT_TRUE(view().generalPane()->resetFailedCaption()->isHidden());
}

// A reset the data folder refused, whole or after its note, is said under the button that asked for it, to
// the eye and to a screen reader on the button; the next reset says what it came to in its place, and one
// that is done takes the sentence away.
TEST_F(SettingsWindowTest, AResetTheFolderRefusedSaysSoUnderTheResetButton) {
    GeneralPane& general = *view().generalPane();
    const QString refused = QStringLiteral(
        "The stats could not be reset: the data folder refused the change. Nothing was deleted.");
    const QString unfinished = QStringLiteral(
        "The stats were reset, but the data folder refused to delete the old history. Halvrick "
        "deletes it once the folder lets it; the old days do not come back.");
    // Alternating outcomes show each caption replaces the previous one, and a done reset clears
    // both the text and the button's accessible description.
    const std::vector<std::pair<StatsReset, QString>> outcomes{
        {StatsReset::refused, refused}, {StatsReset::unfinished, unfinished}, {StatsReset::refused, refused},
        {StatsReset::done, QString()},  {StatsReset::unfinished, unfinished}, {StatsReset::done, QString()}};
    for (const auto& [outcome, said] : outcomes) {
        resetOutcome = outcome;
        const int before = resets;
        confirmReset();
        ASSERT_EQ(resets, before + 1);
        // The caption is hidden exactly when no sentence is expected.
        EXPECT_EQ(general.resetFailedCaption()->isHidden(), said.isEmpty()) << said.toStdString();
        EXPECT_EQ(general.resetFailedCaption()->text(), said);
        EXPECT_EQ(general.resetButton()->accessibleDescription(), said);
    }
}

// A new reminder starts as the "every" kind, 30 minutes, 15:00 and an empty text showing a
// placeholder, so Save is off.
TEST_F(SettingsWindowTest, ANewReminderOpensEmptyAndCancellingStoresNothing) {
    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.kindPicker()->currentIndex(), 0);
    EXPECT_EQ(dialog.minutesField()->value(), 30);
    EXPECT_EQ(dialog.timeField()->time(), QTime(15, 0));
    EXPECT_EQ(dialog.textField()->placeholderText(), QStringLiteral("Drink water"));

    // Even with text typed, Escape cancels the editor and stores nothing.
    dialog.textField()->setText(QStringLiteral("Drink water"));
    press(dialog, Qt::Key_Escape);
    settle();
    EXPECT_EQ(view().reminderEditor(), nullptr);
    EXPECT_TRUE(settings.reminders().empty());
    EXPECT_TRUE(focus().reminderRows().empty());
}

TEST_F(SettingsWindowTest, SaveFollowsTheTextAndTheIntervalAndReturnSavesOnlyWhenAllowed) {
    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    // Text of only spaces and a newline counts as empty, so Save stays off and Return does
    // nothing.
    dialog.textField()->setText(QStringLiteral(" \n "));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    press(dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Return does nothing while saving is off";

    // Leading spaces and the newline are trimmed, so the stored text is "Stretch".
    dialog.textField()->setText(QStringLiteral("  Stretch\n"));
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    // typeAndReturn selects all, deletes, types the digits and presses Return; an interval of 0 or
    // -5 turns Save off.
    typeAndReturn(*dialog.minutesField(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    typeAndReturn(*dialog.minutesField(), QStringLiteral("-5"));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    // The daily kind ignores the interval, so Save comes back; switching back to "every" turns it
    // off again.
    dialog.kindPicker()->button(1)->click();
    EXPECT_TRUE(dialog.saveButton()->isEnabled()) << "any time is accepted daily";
    dialog.kindPicker()->button(0)->click();
    ASSERT_TRUE(dialog.isVisible()) << "Return in the field saves nothing while the interval is not above 0";
    // Return in the minutes field with 2000 saves and closes the editor, storing every(2000).
    typeAndReturn(*dialog.minutesField(), QStringLiteral("2000"));
    settle();
    ASSERT_EQ(settings.reminders().size(), 1U);
    EXPECT_EQ(settings.reminders()[0].text, "Stretch");
    EXPECT_EQ(settings.reminders()[0].schedule, Schedule::every(2000));
    EXPECT_EQ(view().reminderEditor(), nullptr);
}

// Return on a choice presses the window's default where there is one, as in the desktop's dialogs: on the
// editor's schedule it saves (nothing while saving is off). Settings has none: there it switches the
// reminder whose switch has the focus.
TEST_F(SettingsWindowTest, ReturnOnAChoiceSavesInTheEditorAndSwitchesInSettings) {
    // In Settings, Return on a focused row switch toggles it: the reminder is stored as off.
    settings.setReminders({water});
    QCheckBox& onOff = *focus().reminderRows()[0]->enabledSwitch();
    onOff.setFocus(Qt::TabFocusReason);
    press(onOff, Qt::Key_Return);
    settle();
    ASSERT_EQ(settings.reminders().size(), 1U);
    EXPECT_FALSE(settings.reminders()[0].isEnabled);

    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    // On the editor, Return on a focused kind button presses the default Save: nothing while the
    // text is empty, then a save that appends the reminder second.
    QToolButton& chosen = *dialog.kindPicker()->button(0);
    chosen.setFocus(Qt::TabFocusReason);
    press(chosen, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "Return saves nothing while saving is off";
    dialog.textField()->setText(QStringLiteral("Stretch"));
    chosen.setFocus(Qt::TabFocusReason);
    press(chosen, Qt::Key_Return);
    settle();
    ASSERT_EQ(settings.reminders().size(), 2U);
    EXPECT_EQ(settings.reminders()[1].text, "Stretch");
    EXPECT_EQ(view().reminderEditor(), nullptr);
}

TEST_F(SettingsWindowTest, TheReminderIntervalCountsOnceTypedInFull) {
    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    dialog.textField()->setText(QStringLiteral("Stretch"));
    BoundedStepSpinBox& field = *dialog.minutesField();

    // An emptied field that loses focus shows the previous 30 again and keeps Save on.
    clear(field);
    leave(field);
    EXPECT_EQ(field.text().toStdString(), "30") << "an emptied field brings the interval back";
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    clear(field);
    // A lone 0 is not taken until the typing pause ends; runOut fires that timer at once, after
    // which the interval is 0 and Save is off.
    QTest::keyClicks(&field, QStringLiteral("0"));
    EXPECT_EQ(dialog.state().minutes, 30) << "0 may be the start of 05";
    EXPECT_TRUE(dialog.saveButton()->isEnabled());
    runOut(*field.typingPause());
    EXPECT_EQ(dialog.state().minutes, 0);
    EXPECT_FALSE(dialog.saveButton()->isEnabled());

    // Typing 5 after the 0 gives 5, and the Up arrow steps by 5 to 10.
    QTest::keyClicks(&field, QStringLiteral("5"));
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(dialog.state().minutes, 10) << "the arrow steps from the 5 typed";
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    clear(field);
    // Twenty 7s overflow the field; the value is clamped to 99999 and saved with Return.
    QTest::keyClicks(&field, QString(20, u'7'));
    QTest::keyClick(&field, Qt::Key_Return);
    settle();
    ASSERT_EQ(settings.reminders().size(), 1U);
    EXPECT_EQ(settings.reminders()[0].schedule, Schedule::every(99999))
        << "a number past the field is clamped";
}

// A reader's Increase and Decrease step the editor's interval by 5 within 1 to 1440 as the arrows do, and a
// value it sets stays there too; what is saved is what the field shows. The time steps as its arrows do.
TEST_F(SettingsWindowTest, AReadersStepsKeepTheReminderIntervalInItsRange) {
    // Each case edits water's 30 minutes: Increase gives 35, Decrease 25, a set value of 20030 is
    // held to 1440 and -19970 to 1.
    const QString up = QAccessibleActionInterface::increaseAction();
    const QString down = QAccessibleActionInterface::decreaseAction();
    struct Case {
        const char* name;
        std::function<void(BoundedStepSpinBox&)> change;
        Schedule saved;
    };
    // act builds a change that runs the named accessible action on the field.
    const auto act = [](const QString& action) {
        return [action](BoundedStepSpinBox& field) { testing_support::doAccessibleAction(field, action); };
    };
    // set writes a value through the field's accessible value interface, as a reader setting it
    // directly would.
    const auto set = [](double value) {
        return [value](BoundedStepSpinBox& field) {
            QAccessible::queryAccessibleInterface(&field)->valueInterface()->setCurrentValue(value);
        };
    };
    for (const Case& c :
         {Case{"Increase", act(up), Schedule::every(35)}, Case{"Decrease", act(down), Schedule::every(25)},
          Case{"a value far above", set(20030), Schedule::every(1440)},
          Case{"a value far below", set(-19970), Schedule::every(1)}}) {
        SCOPED_TRACE(c.name);
        // Water is stored again each round, so every case starts from 30 minutes.
        settings.setReminders({water});
        focus().reminderRows()[0]->editButton()->click();
        ReminderEditorDialog& dialog = editor();
        QAccessibleValueInterface* value =
            QAccessible::queryAccessibleInterface(dialog.minutesField())->valueInterface();
        ASSERT_NE(value, nullptr);
        // The reader's range is 1 to 1440 with a step of 5, whatever the field accepts when typed.
        EXPECT_EQ(value->minimumValue().toInt(), 1);
        EXPECT_EQ(value->maximumValue().toInt(), 1440);
        EXPECT_EQ(value->minimumStepSize().toInt(), 5);
        c.change(*dialog.minutesField());
        dialog.saveButton()->click();
        settle();
        ASSERT_EQ(settings.reminders().size(), 1U);
        EXPECT_EQ(settings.reminders()[0].schedule, c.saved);
    }

    settings.setReminders({call});
    focus().reminderRows()[0]->editButton()->click();
    QTimeEdit& time = *editor().timeField();
    // The Up arrow's result is kept, then Down undoes it, so the reader's Increase can be compared
    // with the key.
    QTest::keyClick(&time, Qt::Key_Up);
    const QTime byKey = time.time();
    QTest::keyClick(&time, Qt::Key_Down);
    testing_support::doAccessibleAction(time, up);
    EXPECT_EQ(time.time(), byKey);
    // Decrease brings the time back to 15:00; one more Decrease and a save store 14:00, so each
    // step here is one hour.
    testing_support::doAccessibleAction(time, down);
    EXPECT_EQ(time.time(), QTime(15, 0));
    testing_support::doAccessibleAction(time, down);
    editor().saveButton()->click();
    settle();
    EXPECT_EQ(settings.reminders()[0].schedule, Schedule::daily(14, 0));
}

// Escape closes the window as Ctrl+W does, from wherever the focus is; in an open reminder editor it closes
// the editor alone.
TEST_F(SettingsWindowTest, EscapeClosesTheWindowButFirstTheEditor) {
    // Escape in the editor closes only the editor; the window stays visible.
    settings.setReminders({water});
    view();
    QWidget& window = *controller.window();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    focus().reminderRows()[0]->editButton()->click();
    press(editor(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(view().reminderEditor(), nullptr);
    EXPECT_TRUE(window.isVisible());

    // Each round starts with view(), which shows the window again after the last Escape closed it,
    // then goes to the Focus tab by title.
    for (QWidget* from : std::initializer_list<QWidget*>{focus().intervalField(), focus().quietFromField(),
                                                         focus().reminderRows()[0]->enabledSwitch()}) {
        for (int tab = 0; tab < view().tabs()->count(); ++tab) {
            if (view().tabs()->tabText(tab) == QString::fromUtf8(FocusPane::title)) {
                view().tabs()->setCurrentIndex(tab);
            }
        }
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        from->setFocus();
        // The key goes to whatever has the focus, since a field may hand focus to an inner widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << from->metaObject()->className();
    }
    // Closing with Escape stores nothing, so the one reminder is still there.
    EXPECT_EQ(settings.reminders().size(), 1U);
}

TEST_F(SettingsWindowTest, SavingAnEditedReminderReplacesItInPlaceStillSwitchedOff) {
    settings.setReminders({water, posture, call});
    // Edits the second, switched-off reminder: changed to daily at 7:45 and saved.
    focus().reminderRows()[1]->editButton()->click();
    ReminderEditorDialog& dialog = editor();
    EXPECT_EQ(dialog.textField()->text(), QStringLiteral("Sit up straight"));
    dialog.kindPicker()->button(1)->click();
    dialog.timeField()->setTime(QTime(7, 45));
    dialog.saveButton()->click();
    settle();

    ASSERT_EQ(settings.reminders().size(), 3U);
    const Reminder& saved = settings.reminders()[1];
    // The saved reminder keeps its id, its place and its off state; the third reminder is
    // untouched.
    EXPECT_EQ(saved.id, posture.id);
    EXPECT_EQ(saved.schedule, Schedule::daily(7, 45));
    EXPECT_FALSE(saved.isEnabled);
    EXPECT_EQ(settings.reminders()[2], call);
    ASSERT_EQ(focus().reminderRows().size(), 3U);
    // The row's summary is the Copy text for the new schedule.
    EXPECT_EQ(focus().reminderRows()[1]->summaryLabel()->text().toStdString(),
              Copy::scheduleSummary(Schedule::daily(7, 45)));
}

TEST_F(SettingsWindowTest, RowSwitchAndTrashWriteAtOnce) {
    settings.setReminders({water, call});
    ReminderRow& first = *focus().reminderRows()[0];
    EXPECT_EQ(first.textLabel()->text(), QStringLiteral("Drink water"));
    EXPECT_EQ(first.textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(first.summaryLabel()->text(), QStringLiteral("Every 30 min while you're at the computer"));
    EXPECT_EQ(first.deleteButton()->toolTip(), QStringLiteral("Delete"));
    EXPECT_EQ(first.deleteButton()->accessibleName(), QStringLiteral("Delete Drink water"));

    // A row switch writes at once: water is stored as off, and the rebuilt row shows that.
    first.enabledSwitch()->click();
    settle();
    Reminder off = water;
    off.isEnabled = false;
    EXPECT_EQ(settings.reminders(), (std::vector<Reminder>{off, call}));
    EXPECT_FALSE(focus().reminderRows()[0]->enabledSwitch()->isChecked());

    // QPointer goes null once the deleted row is destroyed, which settle() lets happen.
    const QPointer<QWidget> deleted = focus().reminderRows()[0];
    focus().reminderRows()[0]->deleteButton()->click();
    settle();
    EXPECT_TRUE(deleted.isNull()) << "the deleted row is gone";
    EXPECT_EQ(settings.reminders(), std::vector<Reminder>{call});
    ASSERT_EQ(focus().reminderRows().size(), 1U);
    EXPECT_EQ(focus().reminderRows()[0]->reminder(), call);
}

TEST_F(SettingsWindowTest, AReminderTextCannotDisguiseItselfOrTheLine) {
    // Right-to-left override and isolate marks are dropped, newline and tab become U+FFFD, and
    // markup stays as literal text.
    EXPECT_EQ(PlainText::shown(std::string("Pay\u202Egnp.exe\nnow\t!")),
              QString::fromUtf8("Paygnp.exe\uFFFDnow\uFFFD!"));
    EXPECT_EQ(PlainText::shown(std::string("<b>bold</b> & \u2066x\u2069")), QStringLiteral("<b>bold</b> & x"));

    settings.setReminders({reminder("44444444-4444-4444-8444-444444444444", "<b>bold</b>", Schedule::every(5))});
    const ReminderRow& row = *focus().reminderRows()[0];
    // The row's label uses plain text, so the tags show as typed.
    EXPECT_EQ(row.textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.textLabel()->text(), QStringLiteral("<b>bold</b>"));
}

// The text is the switch's label, as a checkbox's own text is: all of it shows, wrapped, and a click on
// it switches.
TEST_F(SettingsWindowTest, ARowsTextWrapsWholeAndSwitchesItsReminder) {
    const std::string text =
        "Stand up, stretch both arms over your head, roll your shoulders, drink a glass of "
        "water and look out of the window for a while";
    const Reminder stretch = reminder("55555555-5555-4555-8555-555555555555", text, Schedule::every(60));
    settings.setReminders({stretch});
    // The Focus tab is shown and settled so the row has its real width before its height is
    // measured.
    view().tabs()->setCurrentIndex(1);
    settle();
    ReminderRow& row = *focus().reminderRows()[0];
    QLabel& label = *row.textLabel();
    EXPECT_EQ(label.text().toStdString(), text);
    EXPECT_TRUE(label.wordWrap());
    // Taller than two line spacings means at least three lines are shown.
    EXPECT_GT(label.height(), 2 * label.fontMetrics().lineSpacing()) << "three lines or more, none cut";
    // The row's right edge lies within the window.
    EXPECT_LE(row.mapTo(row.window(), QPoint(row.width(), 0)).x(), row.window()->width());

    // Finds the widget under the centre of the text and sends it a press and release, as a real
    // click there would.
    const QPoint centre = label.mapTo(&row, label.rect().center());
    QWidget* under = row.childAt(centre);
    ASSERT_NE(under, nullptr);
    const QPointF at = under->mapFrom(&row, centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, under->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(under, &event);
    }
    settle();
    ASSERT_EQ(settings.reminders().size(), 1U);
    // The click on the text toggled the reminder off and left its text unchanged.
    EXPECT_FALSE(settings.reminders()[0].isEnabled);
    EXPECT_EQ(settings.reminders()[0].text, text);
}

// Renders the window as the user sees it, and keeps the pictures when HALVRICK_SHOTS names a folder.
class SettingsShotsTest : public SettingsWindowTest {
protected:
    QImage shot(QWidget& widget, const char* name) {
        settle();
        // settle() first, so deferred layout and deletions are done before the window is grabbed.
        const QImage image = widget.grab().toImage();
        // Pictures are kept only when HALVRICK_SHOTS names a folder, created if needed.
        if (const QByteArray folder = qgetenv("HALVRICK_SHOTS"); !folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name) + ".png"));
        }
        return image;
    }

    static int distinctColours(const QImage& image) {
        QSet<QRgb> colours;
        // Samples every third pixel each way; more than 4 colours means more than a blank
        // background was drawn.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                colours.insert(image.pixel(x, y));
            }
        }
        return static_cast<int>(colours.size());
    }
};

TEST_F(SettingsShotsTest, PanesEditorAndConfirmationDrawTheirContent) {
    controller.show();
    QWidget& window = *controller.window();
    const QImage general = shot(window, "general");
    // The grab is in device pixels, so dividing by the pixel ratio gives the logical size.
    EXPECT_EQ(general.size() / general.devicePixelRatio(),
              QSize(SettingsView::width, SettingsView::height).boundedTo(WindowShell::room(window)));
    EXPECT_GT(distinctColours(general), 4);

    // A refused login write and an unanswered notification request put both captions in the
    // picture.
    loginItem.refusal = "Could not write the autostart entry: Permission denied";
    view().generalPane()->loginSwitch()->click();
    view().generalPane()->notificationsSwitch()->click();
    notifier.answer(false);
    EXPECT_GT(distinctColours(shot(window, "general-refused")), 4);

    view().tabs()->setCurrentIndex(1);
    EXPECT_GT(distinctColours(shot(window, "focus-empty")), 4);
    settings.setReminders({water, posture, call});
    EXPECT_GT(distinctColours(shot(window, "focus-reminders")), 4);

    focus().reminderRows()[0]->editButton()->click();
    EXPECT_GT(distinctColours(shot(editor(), "editor-every")), 4);
    // Each editor is rejected and settled before the next opens, since view() returns only the
    // current one.
    editor().reject();
    settle();
    focus().reminderRows()[2]->editButton()->click();
    EXPECT_GT(distinctColours(shot(editor(), "editor-daily")), 4);
    editor().reject();
    settle();

    // Opens the view's own reset confirmation directly, not through the fixture helper that also
    // presses Reset.
    view().confirmReset();
    EXPECT_GT(distinctColours(shot(*view().resetConfirmation(), "reset-confirmation")), 4);
    view().resetConfirmation()->reject();
}

// Whatever the reminder's length, its row shows the first lines of it in full, a word too long for the line
// broken inside it, the last line ending in "…" when more is left; the text never runs under the buttons.
TEST_F(SettingsShotsTest, ARowShowsTheFirstLinesOfAnyTextWithinItsRoom) {
    std::string words;
    // Repeats a phrase until it is at least 500 characters; it is then cut to exactly 500.
    while (words.size() < 500) {
        words += "stand up and walk to the window and back ";
    }
    struct Case {
        const char* name;
        std::string text;
        bool cut;
    };
    // The two 500-character texts must end in an ellipsis; the short, long-word and mixed ones
    // fit, so they must not.
    const Case cases[] = {
        {"one-word", std::string(500, 'x'), true},
        {"words", words.substr(0, 500), true},
        {"short", "Drink water", false},
        {"long-word", "Read " + std::string(60, 'w') + " then rest", false},
        {"mixed", "Café ✓ at 12:30: tea & <b>biscuits</b> 🍪, Grüße", false},
    };
    controller.show();
    view().tabs()->setCurrentIndex(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setReminders(
            {reminder("66666666-6666-4666-8666-666666666666", c.text, Schedule::every(20))});
        QWidget& window = *controller.window();
        const QImage image = shot(window, (std::string("focus-reminder-") + c.name).c_str());
        const ReminderRow& row = *focus().reminderRows()[0];
        const WrappedLabel& label = *row.textLabel();
        // The label keeps the whole shown text even when only its first lines are drawn.
        EXPECT_EQ(label.text(), PlainText::shown(c.text)) << "the whole text, for the editor and the reader";
        EXPECT_GE(label.height(), label.heightForWidth(label.width())) << "no line cut through";
        // At least the height the text needs at its width, and at most three line spacings.
        EXPECT_LE(label.height(), 3 * label.fontMetrics().lineSpacing());
        const std::vector<WrappedLabel::Line> lines = label.shownLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text.endsWith(QStringLiteral("…")), c.cut) << lines.back().text.toStdString();
        for (const WrappedLabel::Line& line : lines) {
            // Every drawn line lies inside the label.
            EXPECT_TRUE(QRectF(label.rect()).contains(line.rect)) << line.text.toStdString();
        }
        const QRect text(label.mapTo(&window, QPoint(0, 0)), label.size());
        // The text ends left of the edit button, and the delete button ends within the window.
        EXPECT_LT(text.right(), row.editButton()->mapTo(&window, QPoint(0, 0)).x());
        EXPECT_LE(row.deleteButton()->mapTo(&window, QPoint(row.deleteButton()->width(), 0)).x(),
                  window.width());
        EXPECT_LE(label.minimumSizeHint().width(), label.width())
            << "the text needs no more width than it has";
        // No stroke runs into the label's last pixel column, as one cut at the edge does; a glyph that ends
        // there may still tint it.
        const qreal scale = image.devicePixelRatio();
        // edge is the label's last column in device pixels; the background is read one logical
        // pixel above the label at that column.
        const int edge = static_cast<int>((text.right() + 1) * scale) - 1;
        const int background = qGray(image.pixel(edge, static_cast<int>((text.top() - 1) * scale)));
        for (int y = static_cast<int>(text.top() * scale); y < (text.bottom() + 1) * scale; ++y) {
            // Every pixel down that column stays within 100 grey levels of the background.
            ASSERT_LT(std::abs(qGray(image.pixel(edge, y)) - background), 100)
                << "a stroke at " << edge << "," << y;
        }
    }
}

// In a dark palette, set before the window is built, with a reminder text that is long and tries markup.
TEST_F(SettingsShotsTest, TheFocusPaneInTheDarkWithAHostileReminder) {
    // Built before the window, so the window is made under the dark palette.
    const DarkPalette dark;
    settings.setReminders({reminder("55555555-5555-4555-8555-555555555555",
                                    "<b>Stand</b> up\u202E and stretch your legs, drink some water, look out of the "
                                    "window for a while and then come back",
                                    Schedule::every(5))});
    controller.show();
    QWidget& window = *controller.window();
    EXPECT_GT(distinctColours(shot(window, "dark-general")), 4);
    view().tabs()->setCurrentIndex(1);
    // Three rounds of events let the Focus pane lay out after the tab switch before the shot.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    EXPECT_GT(distinctColours(shot(window, "dark-focus")), 4);
}

// The settings window, with a reminder in its list, and the reminder editor over it: every field and
// button names itself, and each picker reads as radio buttons in a group named by its row, the stored
// choice checked before any key is pressed.
TEST_F(SettingsWindowTest, AScreenReaderCanReadTheWindowAndTheReminderEditor) {
    // A picker reads as a group named after its row, each option a radio button, checked only at
    // the chosen index.
    const auto expectRadioGroup = [](SegmentedControl& picker, const QString& name, int chosen) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&picker)->text(QAccessible::Name), name);
        for (int i = 0; i < picker.count(); ++i) {
            QAccessibleInterface* option = QAccessible::queryAccessibleInterface(picker.button(i));
            EXPECT_EQ(option->role(), QAccessible::RadioButton) << i;
            EXPECT_EQ(option->state().checked, i == chosen) << i;
        }
    };
    accessibletree::activate();
    settings.setPersonality(Personality::deadpan);
    settings.setMenuBarDisplay(MenuBarDisplay::cpu);
    controller.show();
    GeneralPane& general = *view().generalPane();
    // cpu and deadpan are both at index 2 of their pickers, stored before the window is shown.
    expectRadioGroup(*general.trayStylePicker(), QStringLiteral("Tray style"), 2);
    expectRadioGroup(*general.personalityPicker(), QStringLiteral("Personality"), 2);
    // The walk reads what shows: each tab in turn.
    for (int tab = 0; tab < view().tabs()->count(); ++tab) {
        view().tabs()->setCurrentIndex(tab);
        accessibletree::expectReadable(*controller.window());
    }
    // The window is walked again once a reminder row exists.
    settings.setReminders({water});
    accessibletree::expectReadable(*controller.window());
    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    ASSERT_TRUE(dialog.isVisible());
    accessibletree::expectReadable(dialog, QAccessible::Dialog);
    expectRadioGroup(*dialog.kindPicker(), QStringLiteral("Schedule"), 0);
}

// Tab through each tab of the window: every stop says something, and each pane is one stop of its own
// (the area that scrolls it), named by its tab, not two nested ones of which a reader hears one.
TEST_F(SettingsWindowTest, EveryTabStopIsNamedAndEachPaneIsOneStop) {
    accessibletree::activate();
    settings.setReminders({water});
    controller.show();
    QWidget& window = *controller.window();
    // The window must be active for Tab to move focus inside it.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTabWidget& tabs = *view().tabs();
    QTabBar& bar = *tabs.tabBar();
    for (int tab = 0; tab < tabs.count(); ++tab) {
        SCOPED_TRACE(tabs.tabText(tab).toStdString());
        tabs.setCurrentIndex(tab);
        settle();
        bar.setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), &bar);
        QStringList panes;
        QStringList silent;
        // Up to 200 Tabs; the walk ends as soon as focus comes back to the tab bar.
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* stop = QApplication::focusWidget();
            ASSERT_NE(stop, nullptr);
            if (stop == &bar) {
                break;
            }
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
            ASSERT_NE(face, nullptr);
            const QString said = face->text(QAccessible::Name).trimmed();
            if (said.isEmpty()) {
                silent << QString::fromLatin1(stop->metaObject()->className());
            }
            // Scroll areas are the panes; each tab must yield exactly one, named by its tab text.
            if (qobject_cast<QAbstractScrollArea*>(stop)) {
                panes << said;
            }
        }
        EXPECT_EQ(QApplication::focusWidget(), &bar) << "Tab comes round to the tabs again";
        EXPECT_TRUE(silent.isEmpty()) << silent.join(u',').toStdString();
        EXPECT_EQ(panes.join(QStringLiteral(", ")).toStdString(), tabs.tabText(tab).toStdString());
    }
}

// The editor reads as it shows: the interval is "Every", then the number, then "min at the computer", and
// no label is left over for a reader to say on its own when the dialog opens.
TEST_F(SettingsWindowTest, TheReminderEditorReadsAsItShows) {
    accessibletree::activate();
    focus().addReminderButton()->click();
    ReminderEditorDialog& dialog = editor();
    ASSERT_TRUE(dialog.isVisible());
    // Both kinds are shown in turn, and every visible label must have a buddy, so none is read on
    // its own.
    for (int kind : {0, 1}) {
        dialog.kindPicker()->button(kind)->click();
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&dialog)) {
                EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString() << " labels nothing";
            }
        }
    }
    dialog.kindPicker()->button(0)->click();
    // The minutes field is named by the label before it and described by the one after, and is
    // labelled by both.
    QAccessibleInterface* minutes = QAccessible::queryAccessibleInterface(dialog.minutesField());
    EXPECT_EQ(minutes->text(QAccessible::Name), QStringLiteral("Every"));
    EXPECT_EQ(minutes->text(QAccessible::Description), QStringLiteral("min at the computer"));
    QStringList labelledBy;
    for (const auto& [label, relation] : minutes->relations(QAccessible::Label)) {
        labelledBy << label->text(QAccessible::Name);
    }
    // Sorted so the check does not depend on the order of the relations.
    labelledBy.sort();
    EXPECT_EQ(labelledBy.join(u'|').toStdString(), "Every|min at the computer");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.timeField())->text(QAccessible::Name),
              QStringLiteral("At"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.textField())->text(QAccessible::Name),
              QStringLiteral("Remind me to…"));
}

// A reminder's switch reads its text and, as the row shows under it, its schedule.
TEST_F(SettingsWindowTest, ARowsSwitchReadsItsTextAndSchedule) {
    settings.setReminders({water, call});
    QCheckBox& first = *focus().reminderRows()[0]->enabledSwitch();
    EXPECT_EQ(first.accessibleName(), QStringLiteral("Drink water"));
    EXPECT_EQ(first.accessibleDescription(), QStringLiteral("Every 30 min while you're at the computer"));
    EXPECT_EQ(focus().reminderRows()[1]->enabledSwitch()->accessibleDescription(),
              QString::fromStdString(Copy::scheduleSummary(Schedule::daily(15, 0))));
}
} // namespace
} // namespace halvrick
