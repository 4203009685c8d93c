#include "AccessibleTree.h"
#include "FakeScheduler.h"
#include "ShellTestSupport.h"

#include "menubar/HeadsUpView.h"
#include "menubar/PopoverCardSlot.h"
#include "menubar/PopoverLayout.h"
#include "menubar/PopoverView.h"
#include "menubar/PopupPanel.h"
#include "model/Copy.h"
#include "menubar/ReminderBubbleView.h"
#include "menubar/RestPromptView.h"
#include "menubar/SpokenMessages.h"
#include "pea/AnimatedPeaView.h"
#include "ui/Announcer.h"

#include <QAbstractButton>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <vector>
#include <gmock/gmock.h>

namespace halvrick::shelltest {
namespace {

using namespace std::chrono_literals;
using testing::_;
using testing::ElementsAre;
using testing::Pair;

class FakeDisplayOptions : public DisplayOptionsSource {
public:
    DisplayOptions current() const override { return options; }
    void change(DisplayOptions next) {
        options = next;
        onChange();
    }
    DisplayOptions options;
};

class FakeNotchScreens : public NotchScreenInfo {
public:
    explicit FakeNotchScreens(const std::optional<NotchScreen>& screen) : screen_(screen) {}
    std::optional<NotchScreen> trayScreen() const override { return screen_; }

private:
    const std::optional<NotchScreen>& screen_;
};

// A 1512-point screen with a 200-point notch under a 32-point top band.
NotchScreen notchedScreen() {
    NotchScreen screen;
    screen.frame = QRect(0, 0, 1512, 982);
    screen.auxiliaryTopLeftArea = NotchGeometry::Rect{0, 0, 656, 32};
    screen.auxiliaryTopRightArea = NotchGeometry::Rect{856, 0, 656, 32};
    screen.safeAreaTop = 32;
    return screen;
}

// The status item with the bubble's clock, the tray's screen and the display options in the test's hands.
class StatusItemBubbleTest : public ShellTest {
protected:
    void makeController() {
        StatusItemController::Desktop desktop = fakeDesktop(withTray);
        auto fakeScheduler = std::make_unique<FakeScheduler>();
        scheduler = fakeScheduler.get();
        desktop.scheduler = std::move(fakeScheduler);
        desktop.notchScreens = std::make_unique<FakeNotchScreens>(notchScreen);
        auto options = std::make_unique<FakeDisplayOptions>();
        options->options = initialOptions;
        displayOptions = options.get();
        desktop.displayOptions = std::move(options);
        desktop.bubbles = bubbles;
        controller = std::make_unique<StatusItemController>(*model, StatusItemController::Windows{},
                                                            std::move(desktop));
    }

    // A new settings store and model on the same home, with no controller yet: a case of a table begins.
    void startAfresh() {
        controller.reset();
        model.reset();
        settings = std::make_unique<SettingsStore>(*world.defaults);
        model = std::make_unique<AppModel>(Config::defaults(), *settings, notifier, world.services());
    }

    bool bubbleShown() const { return controller->bubblePanel().isVisible(); }
    // The popover opened, the pointer away from it (the offscreen screen puts it under the popover).
    void openPopoverPointerElsewhere() {
        controller->showPopover();
        QCoreApplication::processEvents();
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&controller->popoverView(), &leave);
        QCoreApplication::processEvents();
    }
    // Deletes the views the bubble let go of.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FakeScheduler* scheduler = nullptr;
    FakeDisplayOptions* displayOptions = nullptr;
    DisplayOptions initialOptions;
    std::optional<NotchScreen> notchScreen;
    bool bubbles = true;
    bool withTray = true;
};

TEST_F(StatusItemBubbleTest, HeadsUpFromTheModelShowsUnderTheIconForItsDuration) {
    makeController();
    model->showTestHeadsUp();
    ASSERT_TRUE(bubbleShown());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::headsUp);
    EXPECT_NE(dynamic_cast<HeadsUpView*>(controller->bubblePanel().content()), nullptr);
    // No click to go by: the tray's likely corner, top right, inside the desktop's free area.
    const QRect bubble = controller->bubblePanel().geometry();
    EXPECT_GE(bubble.top(), 30);
    EXPECT_LE(bubble.right(), 1919);
    EXPECT_GT(bubble.center().x(), 960);
    // It floats without taking the focus or the pointer.
    const Qt::WindowFlags flags = controller->bubblePanel().windowFlags();
    EXPECT_EQ(controller->bubblePanel().windowType(), Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(controller->bubblePanel().testAttribute(Qt::WA_ShowWithoutActivating));

    scheduler->advance(model->config().headsUpDisplayDuration);
    EXPECT_FALSE(bubbleShown());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::none);
}

TEST_F(StatusItemBubbleTest, TheHeadsUpPeaMovesAtTheGlanceRate) {
    makeController();
    model->showTestHeadsUp();
    QCoreApplication::processEvents();
    const auto* card = dynamic_cast<HeadsUpView*>(controller->bubblePanel().content());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->pea().isMoving());
    EXPECT_TRUE(card->pea().isTicking());
    EXPECT_EQ(card->pea().tickInterval(), AnimatedPeaView::glanceInterval);
}

// Wayland alone: a window the compositor places where it likes, maybe taking the focus, is no bubble. The
// notifications and the popover's cards carry what the bubbles would have said.
TEST_F(StatusItemBubbleTest, WhereBubblesCannotBePlacedNoneIsShown) {
    bubbles = false;
    notchScreen = notchedScreen();
    makeController();
    EXPECT_FALSE(controller->showsBubbles());
    model->showTestHeadsUp();
    EXPECT_FALSE(bubbleShown());
    EXPECT_EQ(controller->notchPeek().state(), nullptr) << "nor a peek";
    world.advance(1);
    model->ingestLoad(5, world.now);
    controller->restPhaseChanged(RestPhase::prompting);
    EXPECT_FALSE(bubbleShown()) << "the rest prompt";
    reminderDue();
    EXPECT_FALSE(bubbleShown()) << "a reminder";
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::none);
    click();
    EXPECT_TRUE(controller->isPopoverShown()) << "the popover opens all the same";
}

TEST_F(StatusItemBubbleTest, OpeningThePopoverClosesTheBubbleAndThePeek) {
    makeController();
    model->showTestHeadsUp();
    ASSERT_TRUE(bubbleShown());
    click();
    EXPECT_TRUE(controller->isPopoverShown());
    EXPECT_FALSE(bubbleShown());
    // While it is open, heads-ups are the popover's.
    model->showTestHeadsUp();
    EXPECT_FALSE(bubbleShown());
    controller->closePopover();

    notchScreen = notchedScreen();
    model->showTestHeadsUp();
    EXPECT_FALSE(bubbleShown()) << "a screen with a notch gets the peek";
    ASSERT_NE(controller->notchPeek().state(), nullptr);
    wait(1s);
    click();
    EXPECT_EQ(controller->notchPeek().state(), nullptr);

    controller->closePopover();
    settings->setNotchPeekEnabled(false);
    model->showTestHeadsUp();
    EXPECT_TRUE(bubbleShown());
}

TEST_F(StatusItemBubbleTest, CardsSitInTheBubbleAtItsWidthWithTheirMargins) {
    makeController();
    // At work, so that the ticks below keep the phase; the prompt is then the coach's to show.
    world.advance(1);
    model->ingestLoad(5, world.now);
    ASSERT_EQ(model->rest().restPhase(), RestPhase::active);
    controller->restPhaseChanged(RestPhase::prompting);
    ASSERT_TRUE(bubbleShown());
    QWidget* frame = controller->bubblePanel().content();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width(), 320);
    EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
    EXPECT_NE(dynamic_cast<RestPromptView*>(frame->layout()->itemAt(0)->widget()), nullptr);

    // A reminder waits behind the rest prompt, then takes the bubble, which stays where it is.
    reminderDue();
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::restPrompt);
    const QPointer<QWidget> restFrame = frame;
    const int right = controller->bubblePanel().geometry().right();
    controller->restPhaseChanged(RestPhase::active);
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    frame = controller->bubblePanel().content();
    EXPECT_EQ(frame->width(), 320);
    EXPECT_EQ(frame->layout()->contentsMargins(), QMargins(14, 14, 14, 14));
    EXPECT_NE(dynamic_cast<ReminderBubbleView*>(frame->layout()->itemAt(0)->widget()), nullptr);
    EXPECT_EQ(controller->bubblePanel().geometry().right(), right);
    flushDeletes();
    EXPECT_TRUE(restFrame.isNull()) << "the rest prompt's view went with it";

    // Completing it clears the bubble.
    model->reminders().complete();
    EXPECT_FALSE(bubbleShown());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::none);
}

TEST_F(StatusItemBubbleTest, ReminderThatCameWhileThePopoverWasOpenShowsWhenItCloses) {
    makeController();
    click();
    reminderDue();
    EXPECT_FALSE(bubbleShown());
    controller->closePopover();
    EXPECT_FALSE(model->isPopoverOpen());
    EXPECT_TRUE(bubbleShown());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    // Closed some other way, it is empty and shows the reminder again.
    controller->bubblePanel().hide();
    EXPECT_TRUE(bubbleShown());
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::reminder);
}

// The bubble and the popover's card go with the reminder they show: deleted, disabled or edited in the
// settings, it is taken back at the next tick.
TEST_F(StatusItemBubbleTest, AReminderBubbleClosesWhenItsReminderChanges) {
    const Uuid id = *Uuid::fromString("0A1B2C3D-0000-4000-8000-000000000001");
    const std::pair<const char*, std::vector<Reminder>> edits[] = {
        {"deleted", {}},
        {"disabled", {Reminder(id, "Stretch", Reminder::Schedule::every(1), false)}},
        {"edited", {Reminder(id, "Stretch your legs", Reminder::Schedule::every(1), true)}},
    };
    makeController();
    const auto nextTick = [this] {
        world.advance(1);
        model->ingestLoad(5, world.now);
        QCoreApplication::processEvents();
    };
    for (const auto& [name, list] : edits) {
        SCOPED_TRACE(name);
        reminderDue();
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
        settings->setReminders(list);
        nextTick();
        EXPECT_FALSE(bubbleShown());
        EXPECT_EQ(controller->bubbleContent(), BubbleContent::none);
        EXPECT_EQ(model->reminders().active(), std::nullopt);
    }

    reminderDue();
    // Under a resting pointer, the card would keep its room until the pointer left.
    openPopoverPointerElsewhere();
    ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::reminder);
    settings->setReminders({});
    nextTick();
    EXPECT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::none);
}

// A prompt that came due on the open popover's rest card is still due when the popover closes: the bubble
// takes it, as it takes a waiting reminder, and its "Let's rest" starts the break.
TEST_F(StatusItemBubbleTest, APromptLeftOnTheClosedPopoverGoesToTheBubble) {
    makeController();
    settings->setNotificationsEnabled(true);
    world.advance(1);
    model->ingestLoad(5, world.now);
    click();
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    ASSERT_EQ(model->rest().restPhase(), RestPhase::prompting);
    EXPECT_FALSE(bubbleShown()) << "the popover's rest card shows it";
    const auto promptInBubble = [this]() -> RestPromptView* {
        QWidget* frame = controller->bubblePanel().content();
        return bubbleShown() && frame && frame->layout()
                   ? dynamic_cast<RestPromptView*>(frame->layout()->itemAt(0)->widget())
                   : nullptr;
    };

    controller->closePopover();
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::restPrompt);
    ASSERT_NE(promptInBubble(), nullptr);
    // Closed by something else while still due, it comes back.
    controller->bubblePanel().hide();
    ASSERT_NE(promptInBubble(), nullptr);

    promptInBubble()->restButton().click();
    EXPECT_EQ(model->rest().restPhase(), RestPhase::resting);
    EXPECT_FALSE(bubbleShown());
    EXPECT_THAT(notifier.sent, ElementsAre(Pair("rest-prompt", _))) << "sent once, at once";
    EXPECT_THAT(notifier.removed, ElementsAre("rest-prompt")) << "withdrawn once answered";
    EXPECT_EQ(model->stats().ledger().days.at(StatsLedger::dayKey(world.now, world.calendar)).promptsShown, 1);
}

// With the switch on, every prompt and reminder also goes out as a notification at once, whatever shows it
// besides, and is withdrawn once answered; with it off nothing does. A heads-up goes out only where no
// bubble shows it and the open popover does not show it as its card. Where no bubble takes a prompt left
// on the closed popover (Wayland alone, no tray), its notification comes up again once it was closed.
TEST_F(StatusItemBubbleTest, TheNotificationsSwitchOnEverySurface) {
    struct Case {
        const char* what;
        bool tray;
        bool bubbles;
        bool popoverOpen;
    };
    const Case cases[] = {
        {"tray, popover closed", true, true, false},
        {"tray, popover open", true, true, true},
        {"Wayland alone, popover closed", true, false, false},
        {"Wayland alone, popover open", true, false, true},
        {"no tray, window open", false, true, true},
    };
    const std::string reminderId = "reminder-0A1B2C3D-0000-4000-8000-000000000001";
    const auto ids = [](const std::vector<std::pair<std::string, std::string>>& sent) {
        std::vector<std::string> list;
        for (const auto& [id, body] : sent) {
            list.push_back(id);
        }
        return list;
    };
    for (const Case& c : cases) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (on ? ", switch on" : ", switch off"));
            startAfresh();
            notifier.sent.clear();
            notifier.removed.clear();
            withTray = c.tray;
            bubbles = c.bubbles;
            makeController();
            settings->setNotificationsEnabled(on);
            if (c.tray && c.popoverOpen) {
                controller->showPopover();
            }
            ASSERT_EQ(controller->isPopoverShown(), c.popoverOpen);
            const bool bubbleSurface = c.tray && c.bubbles;
            const std::vector<std::string> none;
            const auto onlyIf = [&none](bool sent, const std::string& id) {
                return sent ? std::vector<std::string>{id} : none;
            };

            world.advance(1);
            model->ingestLoad(5, world.now);
            model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
            EXPECT_EQ(ids(notifier.sent), onlyIf(on, "rest-prompt"));
            EXPECT_EQ(controller->bubbleContent(),
                      bubbleSurface && !c.popoverOpen ? BubbleContent::restPrompt : BubbleContent::none);
            if (c.popoverOpen) {
                // Still on the screen, the notification is not posted again.
                notifier.answerPosts(true);
                notifier.sent.clear();
                controller->closePopover();
                EXPECT_EQ(controller->bubbleContent(),
                          bubbleSurface ? BubbleContent::restPrompt : BubbleContent::none);
                EXPECT_EQ(ids(notifier.sent), none);
                // Closed by the person, it comes up again.
                controller->showPopover();
                notifier.close("rest-prompt");
                controller->closePopover();
                EXPECT_EQ(controller->bubbleContent(),
                          bubbleSurface ? BubbleContent::restPrompt : BubbleContent::none);
                EXPECT_EQ(ids(notifier.sent), onlyIf(on && !bubbleSurface, "rest-prompt"))
                    << "the notification is where the prompt goes next";
            }
            // Withdrawn whatever the switch says now: it may have been on when the prompt went out.
            model->rest().handleRestEvents(model->rest().coach().snooze(), true);
            EXPECT_EQ(notifier.removed, std::vector<std::string>{"rest-prompt"});

            notifier.sent.clear();
            notifier.removed.clear();
            reminderDue();
            EXPECT_EQ(ids(notifier.sent), onlyIf(on, reminderId));
            EXPECT_EQ(controller->bubbleContent(),
                      bubbleSurface ? BubbleContent::reminder : BubbleContent::none);
            EXPECT_EQ(controller->isPopoverShown(), !c.tray) << "the closed window comes back for it";
            model->reminders().complete();
            EXPECT_EQ(notifier.removed, std::vector<std::string>{reminderId});

            controller->closePopover();
            notifier.sent.clear();
            model->showTestHeadsUp();
            EXPECT_EQ(ids(notifier.sent), onlyIf(on && !bubbleSurface, "heads-up"));
            if (c.tray) {
                controller->showPopover();
                notifier.sent.clear();
                model->showTestHeadsUp();
                ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::headsUp);
                EXPECT_EQ(ids(notifier.sent), none) << "the popover's card shows it";
            }
        }
    }
}

// A notification is read out by the desktop: a reminder or a rest prompt that a server took as one is not
// said again by the bubble or the popover's card that shows it. Until the server answers the surface holds
// its words; refused (no server, an error, no answer in time), or with the switch off, the surface says it,
// once. In the open popover the focus moving onto the prompt says it, and no notification goes out for it
// while the person is there.
TEST_F(StatusItemBubbleTest, AMessageItsNotificationSaidIsNotSaidAgain) {
    enum class Server { takes, refuses, switchOff };
    for (const bool popoverOpen : {false, true}) {
        for (const Server server : {Server::takes, Server::refuses, Server::switchOff}) {
            SCOPED_TRACE(std::string(popoverOpen ? "popover open" : "popover closed") +
                         (server == Server::takes     ? ", the server takes it"
                          : server == Server::refuses ? ", the server refuses it"
                                                      : ", switch off"));
            startAfresh();
            notifier.sent.clear();
            notifier.awaiting.clear();
            makeController();
            const bool on = server != Server::switchOff;
            settings->setNotificationsEnabled(on);
            if (popoverOpen) {
                openPopoverPointerElsewhere();
            }
            const auto heard = [&](const std::string& words) {
                const std::deque<QString>& log = controller->spokenMessages().log();
                return std::count_if(log.begin(), log.end(), [&](const QString& line) {
                    return line.contains(QString::fromStdString(words));
                });
            };
            // The focus on the prompt's answer in the active window reads the prompt out.
            const auto focusSaysPrompt = [&] {
                QWidget& notNow = controller->popoverView().restPromptHeader().notNowButton();
                return notNow.window()->isActiveWindow() && QApplication::focusWidget() == &notNow ? 1 : 0;
            };
            const std::ptrdiff_t expected = server == Server::takes ? 0 : 1;

            world.advance(1);
            model->ingestLoad(5, world.now);
            model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
            QCoreApplication::processEvents();
            // In the window the person is at, the focus says it: a notification would say it again.
            const bool notified = on && !popoverOpen;
            ASSERT_EQ(notifier.sent.size(), notified ? 1U : 0U);
            EXPECT_EQ(controller->bubbleContent(),
                      popoverOpen ? BubbleContent::none : BubbleContent::restPrompt);
            const std::string prompt =
                Copy::restPrompt(model->rest().coach().config().restInterval, settings->personality());
            if (notified) {
                EXPECT_EQ(heard(prompt), 0) << "said before the server answered";
                notifier.answerPosts(server == Server::takes);
                QCoreApplication::processEvents();
            }
            const std::ptrdiff_t saidByFocus = popoverOpen ? focusSaysPrompt() : 0;
            EXPECT_EQ(heard(prompt) + saidByFocus, popoverOpen ? 1 : expected);
            model->rest().handleRestEvents(model->rest().coach().snooze(), true);
            QCoreApplication::processEvents();

            reminderDue();
            QCoreApplication::processEvents();
            EXPECT_EQ(controller->bubbleContent(),
                      popoverOpen ? BubbleContent::none : BubbleContent::reminder);
            if (on) {
                EXPECT_EQ(heard("You asked me to remind you: Stretch"), 0)
                    << "said before the server answered";
                notifier.answerPosts(server == Server::takes);
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(heard("You asked me to remind you: Stretch"), expected);
            // Moving to the popover's card and back says nothing more.
            controller->closePopover();
            wait(1s);
            openPopoverPointerElsewhere();
            ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::reminder);
            controller->closePopover();
            EXPECT_EQ(heard("You asked me to remind you: Stretch"), expected);
            wait(1s);
        }
    }
}

// Where no bubble can show a heads-up and no notification showed it (none went out, or the server refused
// it), nothing said it: the popover opening on it says it, once. One a server took is not said again there.
// A prompt or a reminder whose notification leaves with its server, the trayless window closed on it, is
// posted again; no other server taking it, it comes back into the window at once and is said there, once.
// With a tray the bubble that shows it says it then. A new server taking it says it there: nothing more here.
TEST_F(StatusItemBubbleTest, AMessageWhoseNotificationLeftWithItsServerIsShownAgainWhereThePersonIs) {
    for (const bool tray : {false, true}) {
        for (const bool successor : {false, true}) {
            SCOPED_TRACE(std::string(tray ? "tray" : "no tray") +
                         (successor ? ", a new server takes it" : ", no server takes it"));
            startAfresh();
            notifier.sent.clear();
            notifier.awaiting.clear();
            notifier.onScreen.clear();
            withTray = tray;
            makeController();
            settings->setNotificationsEnabled(true);
            controller->closePopover();
            const auto heard = [&](const std::string& words) {
                const std::deque<QString>& log = controller->spokenMessages().log();
                return std::count_if(log.begin(), log.end(), [&](const QString& line) {
                    return line.contains(QString::fromStdString(words));
                });
            };
            // Shown by its notification, and by the window until the person closes it.
            const auto leaveTo = [&](const std::string& words, BubbleContent content) {
                notifier.answerPosts(true);
                QCoreApplication::processEvents();
                if (!tray) {
                    ASSERT_TRUE(controller->isPopoverShown());
                    controller->closePopover();
                    QCoreApplication::processEvents();
                }
                ASSERT_EQ(heard(words), 0) << "said by its notification";
                const std::size_t posts = notifier.sent.size();
                notifier.serverLeaves();
                QCoreApplication::processEvents();
                EXPECT_EQ(notifier.sent.size(), posts + 1) << "posted again at once";
                notifier.answerPosts(successor);
                QCoreApplication::processEvents();
                EXPECT_EQ(controller->isPopoverShown(), !tray && !successor);
                EXPECT_EQ(controller->bubbleContent(), tray ? content : BubbleContent::none);
                EXPECT_EQ(heard(words), successor ? 0 : 1);
            };
            world.advance(1);
            model->ingestLoad(5, world.now);
            model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
            QCoreApplication::processEvents();
            leaveTo(Copy::restPrompt(model->rest().coach().config().restInterval, settings->personality()),
                    BubbleContent::restPrompt);
            model->rest().handleRestEvents(model->rest().coach().snooze(), true);
            controller->closePopover();
            QCoreApplication::processEvents();
            reminderDue();
            QCoreApplication::processEvents();
            leaveTo("You asked me to remind you: Stretch", BubbleContent::reminder);
            controller->closePopover();
            wait(1s);
        }
    }
}

TEST_F(StatusItemBubbleTest, AHeadsUpNobodySaidIsSaidByThePopoverOpeningOnIt) {
    enum class Server { switchOff, takes, refuses };
    for (const Server server : {Server::switchOff, Server::takes, Server::refuses}) {
        SCOPED_TRACE(server == Server::switchOff ? "switch off"
                     : server == Server::takes   ? "the server takes it"
                                                 : "the server refuses it");
        const bool on = server != Server::switchOff;
        startAfresh();
        notifier.sent.clear();
        notifier.awaiting.clear();
        bubbles = false;
        makeController();
        settings->setNotificationsEnabled(on);
        const std::deque<QString>& log = controller->spokenMessages().log();

        model->showTestHeadsUp();
        QCoreApplication::processEvents();
        ASSERT_TRUE(model->headsUpMessage());
        const QString message = QString::fromStdString(*model->headsUpMessage());
        EXPECT_EQ(notifier.sent.size(), on ? 1U : 0U);
        notifier.answerPosts(server == Server::takes);
        QCoreApplication::processEvents();
        EXPECT_TRUE(log.empty()) << "no window of ours is on show to say it";

        const std::ptrdiff_t expected = server == Server::takes ? 0 : 1;
        wait(1s);
        click();
        QCoreApplication::processEvents();
        ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::headsUp);
        EXPECT_EQ(std::count(log.begin(), log.end(), message), expected) << "said as it opens on it";
        controller->closePopover();
        wait(1s);
        click();
        QCoreApplication::processEvents();
        EXPECT_EQ(std::count(log.begin(), log.end(), message), expected) << "said once";
        controller->closePopover();
        wait(1s);
    }
}

// A prompt arriving in the popover or the window the person is at is said there, and its notification waits
// for them to leave it: it goes out once they do, unanswered, whichever way they leave, and not again as they
// come back and leave again. Answered there, or the program quitting, it goes nowhere.
TEST_F(StatusItemBubbleTest, APromptSaidWhereThePersonIsGoesOutOnceAsTheyLeaveItUnanswered) {
    enum class Leave { popoverCloses, trayGoes, anotherWindow, minimised, windowCloses, trayComes, quits };
    struct Case {
        const char* what;
        bool tray;
        Leave leave;
        bool answered;
    };
    const Case cases[] = {
        {"the popover closes", true, Leave::popoverCloses, false},
        {"the popover closes on the answered prompt", true, Leave::popoverCloses, true},
        {"the tray goes", true, Leave::trayGoes, false},
        {"another window takes the keyboard", false, Leave::anotherWindow, false},
        {"another window takes the keyboard from the answered prompt", false, Leave::anotherWindow, true},
        {"the window is minimised", false, Leave::minimised, false},
        {"the window is closed", false, Leave::windowCloses, false},
        {"a tray comes", false, Leave::trayComes, false},
        {"quitting", false, Leave::quits, false},
    };
    QWidget elsewhere;
    elsewhere.show();
    // The prompt's posts alone: "Not now" says a line that goes out as a heads-up where no bubble shows it.
    const auto promptPosts = [this] {
        return std::count_if(notifier.sent.begin(), notifier.sent.end(),
                             [](const auto& post) { return post.first == "rest-prompt"; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startAfresh();
        notifier.sent.clear();
        notifier.awaiting.clear();
        notifier.onScreen.clear();
        withTray = c.tray;
        makeController();
        settings->setNotificationsEnabled(true);
        PopupPanel& window = controller->popoverPanel();
        if (c.tray) {
            openPopoverPointerElsewhere();
        } else {
            QApplication::setActiveWindow(&window);
        }
        ASSERT_TRUE(controller->isPopoverShown() && window.isActiveWindow());

        world.advance(1);
        model->ingestLoad(5, world.now);
        model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
        QCoreApplication::processEvents();
        EXPECT_EQ(promptPosts(), 0) << "said where the person is";
        if (c.answered) {
            model->rest().notNow();
        }
        switch (c.leave) {
        case Leave::popoverCloses:
        case Leave::windowCloses:
            controller->closePopover();
            break;
        case Leave::trayGoes:
            ASSERT_TRUE(trayWatch->trayGoes());
            break;
        case Leave::anotherWindow:
            QApplication::setActiveWindow(&elsewhere);
            break;
        case Leave::minimised:
            window.showMinimized();
            break;
        case Leave::trayComes:
            ASSERT_NE(trayWatch->trayComes(), nullptr);
            break;
        case Leave::quits:
            controller->prepareToQuit();
            break;
        }
        QCoreApplication::processEvents();
        const std::ptrdiff_t goesOut = c.answered || c.leave == Leave::quits ? 0 : 1;
        EXPECT_EQ(promptPosts(), goesOut);
        if (c.leave == Leave::popoverCloses || c.leave == Leave::trayComes) {
            EXPECT_EQ(controller->bubbleContent(), c.answered ? BubbleContent::none : BubbleContent::restPrompt)
                << "the bubble takes it too";
        }

        // Back at it and gone again, once closed by the person and once on the screen.
        for (const bool onScreen : {false, true}) {
            notifier.answerPosts(onScreen);
            if (c.leave == Leave::quits) {
                break;
            }
            controller->showPopover();
            QApplication::setActiveWindow(&window);
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(&elsewhere);
            QCoreApplication::processEvents();
            // Where no bubble takes it, a window closed on it brings its notification up again: not left here.
            if (controller->showsBubbles()) {
                controller->closePopover();
            }
            EXPECT_EQ(promptPosts(), goesOut) << (onScreen ? "on the screen" : "closed by the person");
        }
    }
}

// Quitting closes the trayless window: the prompt it showed is not sent again on the way out.
TEST_F(StatusItemBubbleTest, QuittingWithThePromptOnTheTraylessWindowSendsNothing) {
    withTray = false;
    makeController();
    settings->setNotificationsEnabled(true);
    world.advance(1);
    model->ingestLoad(5, world.now);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    ASSERT_EQ(notifier.sent.size(), 1u);
    controller->prepareToQuit();
    EXPECT_FALSE(controller->isPopoverShown());
    EXPECT_EQ(notifier.sent.size(), 1u);
}

TEST_F(StatusItemBubbleTest, DisplayOptionsReachTheModelAtOnceAndOnEveryChange) {
    initialOptions = {true, false};
    makeController();
    EXPECT_TRUE(model->displayOptions().reduceMotion());
    EXPECT_FALSE(model->displayOptions().increaseContrast());
    displayOptions->change({false, true});
    EXPECT_FALSE(model->displayOptions().reduceMotion());
    EXPECT_TRUE(model->displayOptions().increaseContrast());
    // The icon is redrawn in the new style.
    const int icons = tray->iconsSet;
    displayOptions->change({false, false});
    EXPECT_GT(tray->iconsSet, icons);
}

struct ScreenCase {
    const char* name;
    std::vector<PopoverPlacement::ScreenArea> screens;
    QPoint pointer;
};

// Panels placed from their final size, inside the free area of the tray's screen: a full HD screen, the
// same at QT_SCALE_FACTOR=2 (half as many logical pixels), a screen too short for the whole popover,
// and a second screen to the right of the primary one that holds the tray.
const std::vector<ScreenCase> screenCases = {
    {"full HD", {{QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050)}}, QPoint(1800, 10)},
    {"scale 2", {{QRect(0, 0, 960, 540), QRect(0, 15, 960, 525)}}, QPoint(940, 5)},
    {"short", {{QRect(0, 0, 1024, 360), QRect(0, 24, 1024, 336)}}, QPoint(1000, 8)},
    {"second screen",
     {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)}, {QRect(1920, 0, 1280, 720), QRect(1920, 28, 1280, 692)}},
     QPoint(3190, 10)},
};

TEST_F(StatusItemBubbleTest, BubblesAndThePopoverOpenFromTheirFinalSizeInsideTheScreen) {
    for (const ScreenCase& screenCase : screenCases) {
        SCOPED_TRACE(screenCase.name);
        SetUp();
        screens = screenCase.screens;
        pointer = screenCase.pointer;
        popupPanels = true;
        makeController();
        const QRect available = screens.back().available;
        const auto expectInside = [&](QWidget& panel, const char* what) {
            // Whatever size the layout settles on, the panel follows it onto the screen.
            panel.layout()->activate();
            const QRect shown = panel.geometry();
            EXPECT_TRUE(available.contains(shown)) << what << " at " << shown.x() << "," << shown.y() << " "
                                                   << shown.width() << "x" << shown.height();
            EXPECT_EQ(shown.size(), panel.sizeHint()) << what << " is placed at the size it has";
        };

        // The click puts the anchor on the tray's screen; the popover fits even where it is too tall.
        heatUp();
        model->blame().setIgnoredNames({});
        click();
        ASSERT_TRUE(controller->isPopoverShown());
        QCoreApplication::processEvents();
        expectInside(controller->popoverPanel(), "the popover");
        controller->closePopover();

        // A reminder, then the rest prompt that follows it into the same bubble.
        world.advance(1);
        model->ingestLoad(5, world.now);
        reminderDue();
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
        QCoreApplication::processEvents();
        expectInside(controller->bubblePanel(), "the reminder");
        model->reminders().complete();
        reminderDue();
        controller->restPhaseChanged(RestPhase::prompting);
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::restPrompt);
        QCoreApplication::processEvents();
        expectInside(controller->bubblePanel(), "the rest prompt");
        controller.reset();
        flushDeletes();
    }
}

TEST_F(StatusItemBubbleTest, AHundredThousandCharacterTextLeavesTheBubbleInsideTheScreenWithItsButtons) {
    std::string endless;
    while (endless.size() < 100000) {
        endless += "Stand up and stretch. ";
    }
    for (const ScreenCase& screenCase : screenCases) {
        SCOPED_TRACE(screenCase.name);
        SetUp();
        screens = screenCase.screens;
        pointer = screenCase.pointer;
        popupPanels = true;
        makeController();
        const QRect available = screens.back().available;
        PopupPanel& panel = controller->bubblePanel();
        const auto expectInside = [&](const char* what) {
            panel.layout()->activate();
            EXPECT_TRUE(available.contains(panel.geometry()))
                << what << " is " << panel.width() << "x" << panel.height() << " at " << panel.y();
        };

        // A click puts the anchor on the tray's screen.
        click();
        controller->closePopover();

        settings->setReminders({Reminder(*Uuid::fromString("0A1B2C3D-0000-4000-8000-0000000000E1"), endless,
                                         Reminder::Schedule::every(1), true)});
        for (int i = 0; i < 3 && !model->reminders().active(); ++i) {
            world.advance(60);
            model->ingestLoad(5, world.now);
        }
        ASSERT_TRUE(model->reminders().active());
        // Stored whole, shown cut.
        EXPECT_EQ(model->reminders().active()->text, endless);
        QCoreApplication::processEvents();
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
        expectInside("the reminder");
        const auto* view = panel.findChild<ReminderBubbleView*>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->textLabel().text().endsWith(QStringLiteral("…")));
        EXPECT_LE(view->textLabel().text().size(), 600);
        for (const QPushButton* button : {&view->snoozeButton(), &view->doneButton()}) {
            const QRect inPanel(button->mapTo(&panel, QPoint(0, 0)), button->size());
            EXPECT_TRUE(panel.rect().contains(inPanel)) << button->text().toStdString();
        }
        model->reminders().complete();
        settings->setReminders({});

        controller->showHeadsUp(endless, PeaFace(), 5);
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::headsUp);
        QCoreApplication::processEvents();
        expectInside("the heads-up");
        controller.reset();
        flushDeletes();
    }
}

enum class BubbleUp { reminder, restPromptBeforeAReminder, headsUp, headsUpInThePeek };
// From the menu or a signal; or the session manager's Quit event when the session ends.
enum class QuitRoad { quit, sessionEnds };

class StatusItemQuitTest : public StatusItemBubbleTest,
                           public testing::WithParamInterface<std::tuple<BubbleUp, QuitRoad>> {};

// Quitting closes every window; a closing bubble must not bring the waiting reminder back, or Qt's
// closing of all windows never ends (the test then runs into its time limit).
TEST_P(StatusItemQuitTest, QuittingWithABubbleUpEnds) {
    const auto [up, road] = GetParam();
    if (up == BubbleUp::headsUpInThePeek) {
        notchScreen = notchedScreen();
    }
    makeController();
    world.advance(1);
    model->ingestLoad(5, world.now);
    if (up == BubbleUp::restPromptBeforeAReminder) {
        controller->restPhaseChanged(RestPhase::prompting);
    }
    if (up == BubbleUp::reminder || up == BubbleUp::restPromptBeforeAReminder) {
        reminderDue();
    } else {
        model->showTestHeadsUp();
    }
    ASSERT_TRUE(bubbleShown() || controller->notchPeek().state() != nullptr);

    int closings = 0;
    QObject::connect(&controller->bubblePanel(), &PopupPanel::closed, [&closings] { ++closings; });
    QTimer::singleShot(0, [road = road] {
        if (road == QuitRoad::quit) {
            QCoreApplication::quit();
        } else {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        }
    });
    QCoreApplication::exec();

    EXPECT_LE(closings, 1);
    EXPECT_FALSE(bubbleShown());
    EXPECT_EQ(controller->notchPeek().state(), nullptr);
    EXPECT_EQ(controller->bubbleContent(), BubbleContent::none);
    // Whatever the model still says on its way out stays off the screen.
    model->showTestHeadsUp();
    controller->reminderChanged();
    controller->restPhaseChanged(RestPhase::prompting);
    EXPECT_FALSE(bubbleShown());
    EXPECT_FALSE(controller->isPopoverShown());
}

INSTANTIATE_TEST_SUITE_P(EachBubbleEachRoad, StatusItemQuitTest,
                         testing::Combine(testing::Values(BubbleUp::reminder, BubbleUp::restPromptBeforeAReminder,
                                                          BubbleUp::headsUp, BubbleUp::headsUpInThePeek),
                                          testing::Values(QuitRoad::quit, QuitRoad::sessionEnds)));

TEST_F(StatusItemBubbleTest, ControllerGoneWithABubbleUpLeavesTheModelQuiet) {
    makeController();
    model->showTestHeadsUp();
    controller.reset();
    EXPECT_FALSE(model->onHeadsUp);
    EXPECT_FALSE(model->reminders().onReminder);
    model->showTestHeadsUp();
}

// What a screen reader hears: every bubble is a window named by its words, which its notification says,
// anew with each content, another program's text neutralised; a closed bubble is named by nothing.
TEST_F(StatusItemBubbleTest, EachBubbleIsSpokenAsItAppears) {
    accessibletree::activate();
    makeController();
    PopupPanel& bubble = controller->bubblePanel();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&bubble);
    ASSERT_NE(face, nullptr);
    const auto spoken = [&] {
        EXPECT_EQ(face->role(), QAccessible::Window);
        EXPECT_TRUE(face->text(QAccessible::Description).isEmpty()) << "a description outlives its message";
        const QStringList unnamed = accessibletree::unnamedControls(bubble);
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
        const QWidget* notification = AccessibleAnnouncer::notificationOf(bubble);
        EXPECT_NE(notification, nullptr);
        const QString said = notification ? notification->accessibleName() : QString();
        EXPECT_EQ(face->text(QAccessible::Name), said.simplified());
        return said;
    };
    model->showTestHeadsUp();
    ASSERT_TRUE(bubbleShown());
    EXPECT_EQ(spoken(), QString::fromStdString(*model->headsUpMessage()));
    controller->closeBubble();
    EXPECT_TRUE(face->text(QAccessible::Name).isEmpty()) << "a closed bubble keeps no words";

    // The rest prompt, then a reminder in its place while the bubble stays up.
    world.advance(1);
    model->ingestLoad(5, world.now);
    controller->restPhaseChanged(RestPhase::prompting);
    ASSERT_EQ(controller->bubbleContent(), BubbleContent::restPrompt);
    EXPECT_TRUE(spoken().contains(QString::fromStdString(
        Copy::restPrompt(model->rest().coach().config().restInterval, settings->personality()))))
        << spoken().toStdString();

    settings->setReminders({Reminder(*Uuid::fromString("0A1B2C3D-0000-4000-8000-000000000002"),
                                     "Drink\u202E water\nnow", Reminder::Schedule::every(1), true)});
    for (int i = 0; i < 3 && !model->reminders().active(); ++i) {
        world.advance(60);
        model->ingestLoad(5, world.now);
    }
    ASSERT_TRUE(model->reminders().active());
    controller->restPhaseChanged(RestPhase::active);
    ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    const QString reminder = spoken();
    EXPECT_TRUE(reminder.startsWith(QStringLiteral("You asked me to remind you: Drink"))) << reminder.toStdString();
    EXPECT_FALSE(reminder.contains(QChar(0x202E)));
    EXPECT_FALSE(reminder.contains(QStringLiteral("Drink water\nnow"))) << "the reminder's line break is not kept";
}

// The popover open, the pointer elsewhere: what the model says lands in the popover (as its card, or
// nowhere during a break or a cool-down) and is said there once, from the popover's window.
TEST_F(StatusItemBubbleTest, WhatLandsInTheOpenPopoverIsSaidOnce) {
    makeController();
    openPopoverPointerElsewhere();
    ASSERT_TRUE(controller->isPopoverShown());
    ASSERT_FALSE(controller->popoverView().holdsLayoutStill());
    const auto heard = [&] {
        const std::deque<QString>& log = controller->spokenMessages().log();
        return std::vector<QString>(log.begin(), log.end());
    };
    const auto lastHeard = [&] {
        const QWidget* notification = AccessibleAnnouncer::notificationOf(controller->popoverView());
        return notification ? notification->accessibleName() : QString();
    };

    model->announce("Heads-up: the compiler is cooking again.", std::nullopt, 5.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::headsUp);
    EXPECT_EQ(heard(), std::vector<QString>{QStringLiteral("Heads-up: the compiler is cooking again.")});
    EXPECT_EQ(lastHeard(), heard().back());
    // The same line said again by the model is a new heads-up.
    model->announce("Heads-up: the compiler is cooking again.", std::nullopt, 5.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(heard().size(), 2U);

    // A reminder takes the slot and is said; the heads-up coming back once it is done is not said again.
    reminderDue();
    QCoreApplication::processEvents();
    ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::reminder);
    ASSERT_EQ(heard().size(), 3U);
    EXPECT_EQ(heard().back(), QStringLiteral("You asked me to remind you: Stretch"));
    EXPECT_FALSE(bubbleShown());

    // Done, and the every-minute reminder shows again when it next comes due: a new firing, said anew.
    controller->popoverView().cardSlot().reminder().doneButton().click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(model->reminders().active());
    world.advance(60);
    model->ingestLoad(5, world.now);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->reminders().active());
    ASSERT_EQ(heard().size(), 4U);
    EXPECT_EQ(heard().back(), QStringLiteral("You asked me to remind you: Stretch"));
    controller->popoverView().cardSlot().reminder().doneButton().click();
    QCoreApplication::processEvents();
    EXPECT_EQ(heard().size(), 4U);

    // The cool-down's end and the break's lines come while the popover shows no card for them.
    model->rest().startCoolDown();
    QCoreApplication::processEvents();
    for (int i = 0; i < 240 && !(model->rest().coolDown() && model->rest().coolDown()->isFinished); ++i) {
        world.advance(0.25);
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->rest().coolDown() && model->rest().coolDown()->isFinished);
    EXPECT_TRUE(controller->isPopoverShown());
    EXPECT_EQ(heard().back(), QStringLiteral("There. Better."));
}

// A reminder that waits in the bubble comes back each time the popover closes: it arrived once, and is
// said once, though it showed in the bubble, the popover's card and the bubble again.
TEST_F(StatusItemBubbleTest, AReminderMovingBetweenBubbleAndPopoverIsSaidOnce) {
    makeController();
    reminderDue();
    ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    ASSERT_EQ(controller->spokenMessages().log().size(), 1U);
    for (int i = 0; i < 5; ++i) {
        wait(1s);
        controller->showPopover();
        QCoreApplication::processEvents();
        ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::reminder);
        controller->closePopover();
        ASSERT_EQ(controller->bubbleContent(), BubbleContent::reminder);
    }
    EXPECT_EQ(controller->spokenMessages().log().size(), 1U);
    // The card's answers say what they answer.
    ReminderBubbleView& card = controller->popoverView().cardSlot().reminder();
    EXPECT_EQ(card.doneButton().accessibleDescription(), QStringLiteral("You asked me to remind you: Stretch"));
    EXPECT_EQ(card.snoozeButton().accessibleDescription(), card.doneButton().accessibleDescription());
    controller->showPopover();
    QCoreApplication::processEvents();
    card.doneButton().click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(card.doneButton().accessibleDescription().isEmpty()) << "no description outlives its reminder";
    EXPECT_EQ(controller->spokenMessages().log().size(), 1U);
}

// The evening card is said once for its day: not again as the popover opens anew, nor when a heads-up
// hands the slot back.
TEST_F(StatusItemBubbleTest, TheEveningCardIsSaidOnceForItsDay) {
    makeController();
    world.now = world.calendar.date(2026, 3, 9, 21, 0, 0);
    model->habits().runEveningCheckNow();
    ASSERT_TRUE(model->habits().eveningSummary());
    const auto eveningSaid = [&] {
        const std::deque<QString>& log = controller->spokenMessages().log();
        const QString title = QString::fromStdString(Copy::eveningTitle(model->habits().eveningSummary()->grade));
        // The card's title with its body below; the model's own evening line is a heads-up of its own.
        return std::count_if(log.begin(), log.end(),
                             [&](const QString& line) { return line.startsWith(title + QLatin1Char('\n')); });
    };
    for (int i = 0; i < 3; ++i) {
        wait(1s);
        openPopoverPointerElsewhere();
        world.advance(60);
        QCoreApplication::processEvents();
        model->announce("Psst.", std::nullopt, 1.0);
        QCoreApplication::processEvents();
        world.advance(5);
        QCoreApplication::processEvents();
        ASSERT_EQ(controller->popoverView().cardSlot().card(), PopoverCard::evening);
        controller->closePopover();
    }
    EXPECT_EQ(eveningSaid(), 1) << QStringList(controller->spokenMessages().log().begin(), controller->spokenMessages().log().end()).join(QStringLiteral(" / ")).toStdString();
}

// The popover, as a popup under the tray or as a window without one: a window named "Halvrick" with
// every control named, among the application's windows while open, and, opened by the user, with the
// focus on a named control at once.
TEST_F(StatusItemBubbleTest, ThePopoverIsAWindowAScreenReaderCanReach) {
    accessibletree::activate();
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "popup" : "window");
        popupPanels = popup;
        controller.reset();
        makeController();
        heatUp();
        click();
        // The window manager's activation arrives as an event.
        QCoreApplication::processEvents();
        PopupPanel& panel = controller->popoverPanel();
        ASSERT_TRUE(panel.isVisible());
        accessibletree::expectReadable(panel);

        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        ASSERT_NE(application, nullptr);
        QAccessibleInterface* mine = QAccessible::queryAccessibleInterface(&panel);
        EXPECT_GE(application->indexOfChild(mine), 0);
        EXPECT_EQ(application->child(application->indexOfChild(mine)), mine);

        QWidget* focus = panel.focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), focus) << "a screen reader follows the focus into the popover";
        QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(focus);
        EXPECT_FALSE(focused->text(QAccessible::Name).isEmpty());
        EXPECT_NE(focused->role(), QAccessible::Client);

        controller->closePopover();
        if (popup) {
            EXPECT_LT(application->indexOfChild(mine), 0) << "a closed popup is no window";
        }
    }

    // Its cards too: a reminder, then the rest prompt.
    wait(1s);
    click();
    ASSERT_TRUE(controller->isPopoverShown());
    reminderDue();
    QCoreApplication::processEvents();
    EXPECT_EQ(popoverLayout(PopoverSnapshot::of(*model, false)).card, PopoverCard::reminder);
    accessibletree::expectReadable(controller->popoverPanel());
    model->rest().handleRestEvents(model->rest().coach().promptNow(), true);
    QCoreApplication::processEvents();
    EXPECT_EQ(popoverLayout(PopoverSnapshot::of(*model, false)).header, PopoverHeader::restPrompt);
    accessibletree::expectReadable(controller->popoverPanel());
}

// The rows' buttons say whose they are; what they show stays short.
TEST_F(StatusItemBubbleTest, RowButtonsNameTheirApplication) {
    accessibletree::activate();
    makeController();
    heatUp();
    click();
    QStringList names;
    for (QAbstractButton* button : controller->popoverPanel().findChildren<QAbstractButton*>()) {
        if (button->text() == QStringLiteral("Ignore") || button->text() == QStringLiteral("Quit")) {
            names << QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("Ignore Compiler"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Quit Browser"))) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("Ignore")));
}

} // namespace
} // namespace halvrick::shelltest
