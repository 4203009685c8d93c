#include "menubar/PopoverView.h"

#include "CardTestSupport.h"
#include "ShellTestSupport.h"
#include "menubar/BlameList.h"
#include "menubar/BlameRows.h"
#include "menubar/CoolDownView.h"
#include "menubar/EveningCardView.h"
#include "menubar/HabitStripView.h"
#include "menubar/NapView.h"
#include "menubar/PopoverCardSlot.h"
#include "menubar/PopoverFooter.h"
#include "menubar/PopupPanel.h"
#include "menubar/ReminderBubbleView.h"
#include "menubar/RestPromptView.h"
#include "menubar/SpokenMessages.h"
#include "model/Copy.h"
#include "pea/AnimatedPeaView.h"
#include "pea/CursorPeaView.h"
#include "ui/DisclosureButton.h"
#include "ui/FittingScrollView.h"
#include "ui/LinkButton.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/RoundedPanel.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <deque>
#include <set>

namespace halvrick::shelltest {
namespace {

class PopoverViewTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        view = make(false);
    }

    PopoverActions actions() {
        PopoverActions actions;
        actions.openHistory = [this] { ++opened["history"]; };
        actions.openVitals = [this] { ++opened["vitals"]; };
        actions.openRoast = [this] { ++opened["roast"]; };
        actions.openWrapped = [this] { ++opened["wrapped"]; };
        actions.openSettings = [this] { ++opened["settings"]; };
        return actions;
    }

    // Shown offscreen: a view refreshes only while its window is shown.
    std::unique_ptr<PopoverView> make(bool showsDebug) {
        auto made = std::make_unique<PopoverView>(*model, showsDebug, actions(), clock());
        made->setAttribute(Qt::WA_DontShowOnScreen);
        made->show();
        return made;
    }

    WallClock clock() {
        return {[this] { return world.now; }, [this] { return world.calendar; }};
    }

    const BlameRow* row(const AppKey& key) const {
        const auto it = view->blameList().rows().find(key);
        return it == view->blameList().rows().end() ? nullptr : it->second;
    }

    bool shown(const QWidget& widget) const { return widget.isVisibleTo(view.get()); }

    // On screen and active: the pointer holds only what rests on an active window. Away from where the
    // pointer is, which would hold the layout of itself.
    static bool activate(QWidget& window) {
        if (window.testAttribute(Qt::WA_DontShowOnScreen)) {
            window.hide();
            window.setAttribute(Qt::WA_DontShowOnScreen, false);
        }
        window.move(600, 400);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Waits out the heads-up on show: the popover's card outlasts the bubble several times over.
    void outlastHeadsUp() {
        world.advance(60);
        QCoreApplication::processEvents();
    }

    // The user's own reminder, due a few minutes from now, ticked until it shows.
    void bringReminder() {
        const DateComponents due = world.calendar.components(world.now + 180);
        settings->setReminders({Reminder(*Uuid::fromString("0A1B2C3D-0000-4000-8000-00000000000A"), "Stretch",
                                         Reminder::Schedule::daily(due.hour, due.minute), true)});
        for (int minute = 0; minute < 6 && !model->reminders().active(); ++minute) {
            world.advance(60);
            model->ingestLoad(5, world.now);
        }
        ASSERT_TRUE(model->reminders().active());
        QCoreApplication::processEvents();
    }

    // A break offered, taken and sat out.
    void takeABreak() {
        model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
        model->rest().handleRestEvents(model->rest().coach().acceptRest(), false);
        world.typing = false;
        for (int i = 0; i < 600 && model->rest().restPhase() != RestPhase::breakTaken; ++i) {
            world.advance(1);
            model->ingestLoad(5, world.now);
        }
        QCoreApplication::processEvents();
    }

    // Writes the popover, laid out as on screen, next to the test program and returns it.
    QImage screenshot(const QString& name) {
        PopupPanel panel(false);
        auto* shown = new PopoverView(*model, false, actions(), clock());
        panel.setContent(shown);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
        panel.show();
        shown->refresh();
        panel.layout()->activate();
        panel.adjustSize();
        QImage image(panel.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        panel.render(&image);
        image.save(QCoreApplication::applicationDirPath() + "/" + name);
        return image;
    }

    std::unique_ptr<PopoverView> view;
    std::map<std::string, int> opened;
};

TEST_F(PopoverViewTest, ReadsTheModelAndUpdatesRowsInPlace) {
    heatUp();
    view->refresh();
    const AppKey backup{AppKey::Kind::process, "backupd", "backupd"};
    const std::vector<AppKey> expected{fakes::app("Compiler"), fakes::app("Browser"), AppKey::system()};
    ASSERT_EQ(view->blameList().rowOrder(), expected);
    EXPECT_FALSE(view->titleLabel().text().isEmpty());
    EXPECT_EQ(view->blameLineLabel().text().toStdString(), model->blame().displayedBlameLine());
    EXPECT_TRUE(view->blameLineLabel().font().bold()) << "the culprit's line is semibold";
    EXPECT_TRUE(row(fakes::app("Compiler"))->nameLabel().font().bold());
    EXPECT_FALSE(row(fakes::app("Browser"))->nameLabel().font().bold());

    // Buttons by kind: applications quit and ignore, processes only ignore, the system neither.
    EXPECT_NE(row(fakes::app("Compiler"))->quitButton(), nullptr);
    EXPECT_NE(row(fakes::app("Compiler"))->ignoreButton(), nullptr);
    model->blame().setIgnoredNames({{fakes::app("Browser").id, "Browser"}});
    model->blame().refresh();
    view->refresh();
    ASSERT_NE(row(backup), nullptr);
    EXPECT_EQ(row(backup)->quitButton(), nullptr);
    EXPECT_NE(row(backup)->ignoreButton(), nullptr);
    EXPECT_EQ(row(AppKey::system())->quitButton(), nullptr);
    EXPECT_EQ(row(AppKey::system())->ignoreButton(), nullptr);
    EXPECT_FALSE(shown(view->blameList().systemParts())) << "no breakdown before the system's parts are known";

    // A later sample keeps the same row objects.
    const BlameRow* compiler = row(fakes::app("Compiler"));
    model->ingestProcesses(fakes::processSample(world.now, 2, {{fakes::app("Compiler"), 3}}));
    view->refresh();
    EXPECT_EQ(row(fakes::app("Compiler")), compiler);
}

TEST_F(PopoverViewTest, PublishesComingTogetherAreOneRefresh) {
    const int before = view->refreshCount();
    model->setForcedState(HeatState::warm);
    model->blame().setIgnoredNames({{"/a.desktop", "A"}});
    model->setForcedState(HeatState::sweating);
    EXPECT_EQ(view->refreshCount(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->refreshCount(), before + 1);
    EXPECT_TRUE(view->heatLabel().text().contains(QStringLiteral("Sweating")));
    EXPECT_FALSE(view->forcedNote().isHidden());
}

TEST_F(PopoverViewTest, IgnoringAndShowingAgain) {
    heatUp();
    view->refresh();
    const_cast<BlameRow*>(row(fakes::app("Browser")))->ignoreButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(row(fakes::app("Browser")), nullptr);
    EXPECT_EQ(model->blame().ignoredNames().count(fakes::app("Browser").id), 1U);
    EXPECT_FALSE(view->ignoredApps().isHidden());
    EXPECT_EQ(view->ignoredApps().header(), QStringLiteral("Ignoring 1 app"));
    EXPECT_TRUE(view->ignoredApps().showAllButton()->isHidden());

    view->ignoredApps().onShowAgain(fakes::app("Browser").id);
    QCoreApplication::processEvents();
    EXPECT_NE(row(fakes::app("Browser")), nullptr);
    EXPECT_TRUE(view->ignoredApps().isHidden());
}

TEST_F(PopoverViewTest, IgnoredAppsAreListedByNameWhateverTheCase) {
    const auto list = IgnoredApp::list({{"/1", "Beta"}, {"/2", "alpha"}, {"/3", "Gamma"}});
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0].name, "alpha");
    EXPECT_EQ(list[1].name, "Beta");
    EXPECT_EQ(list[2].name, "Gamma");
    IgnoredAppsView ignored;
    ignored.refresh(list);
    EXPECT_EQ(ignored.header(), QStringLiteral("Ignoring 3 apps"));
    EXPECT_FALSE(ignored.showAllButton()->isHidden());
}

// A screen reader hears which app each "Show again" brings back, and whether the list is open.
TEST_F(PopoverViewTest, TheIgnoredListSaysWhatItShowsAgainAndWhetherItIsOpen) {
    IgnoredAppsView ignored;
    std::vector<std::string> shownAgain;
    ignored.onShowAgain = [&shownAgain](const std::string& id) { shownAgain.push_back(id); };
    ignored.refresh(IgnoredApp::list({{"/1", "Beta"}, {"/2", "alpha"}}));
    ignored.show();
    const auto face = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); };
    QAccessibleInterface* toggle = face(ignored.toggle());
    EXPECT_EQ(toggle->text(QAccessible::Name), "Ignoring 2 apps");
    EXPECT_TRUE(toggle->state().expandable);
    EXPECT_TRUE(toggle->state().collapsed);
    ignored.toggle()->click();
    EXPECT_TRUE(toggle->state().expanded);
    EXPECT_FALSE(toggle->state().collapsed);

    const auto& buttons = ignored.showAgainButtons();
    ASSERT_EQ(buttons.size(), 2U);
    EXPECT_TRUE(buttons[0]->isVisible());
    EXPECT_EQ(face(buttons[0])->text(QAccessible::Name), "Show again alpha");
    EXPECT_EQ(face(buttons[1])->text(QAccessible::Name), "Show again Beta");
    buttons[1]->click();
    EXPECT_EQ(shownAgain, std::vector<std::string>{"/1"});

    ignored.refresh(IgnoredApp::list({{"/2", "alpha"}}));
    ASSERT_EQ(ignored.showAgainButtons().size(), 1U);
    EXPECT_EQ(face(ignored.showAgainButtons()[0])->text(QAccessible::Name), "Show again alpha");
    EXPECT_EQ(toggle->text(QAccessible::Name), "Ignoring 1 app");
    EXPECT_TRUE(toggle->state().expanded) << "the list stays open as it shrinks";
}

// The outcome line answers the last quit: a Quit on another row clears it.
TEST_F(PopoverViewTest, ANewQuitClearsTheLastOutcomeLine) {
    heatUp();
    view->refresh();
    BlameRow* compiler = const_cast<BlameRow*>(row(fakes::app("Compiler")));
    BlameRow* browser = const_cast<BlameRow*>(row(fakes::app("Browser")));
    compiler->quitButton()->click();
    QCoreApplication::processEvents();
    compiler->confirmButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(view->quitMessageLabel().text(), "Asked Compiler to leave. Fingers crossed.");
    ASSERT_TRUE(shown(view->quitMessageLabel()));

    browser->quitButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->isConfirming());
    EXPECT_FALSE(shown(view->quitMessageLabel()));
}

TEST_F(PopoverViewTest, AQuitThatWentOutGreysTheRowAtOnce) {
    heatUp();
    view->refresh();
    BlameRow* compiler = const_cast<BlameRow*>(row(fakes::app("Compiler")));
    model->blame().setConfirmingQuit(fakes::app("Compiler"));
    QCoreApplication::processEvents();
    compiler->confirmButton()->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(compiler->isLeaving());
    EXPECT_FALSE(compiler->quitButton()->isEnabled()) << "no second quit";
    EXPECT_FALSE(row(fakes::app("Browser"))->isLeaving());
    // Asked again (from the keyboard, say) while it is gone: no failure line.
    world.goneApps.insert(fakes::app("Compiler").id);
    model->blame().setConfirmingQuit(fakes::app("Compiler"));
    model->blame().confirmQuit();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->quitMessageLabel().text(), "Compiler has already left.");
    EXPECT_FALSE(compiler->isConfirming());
}

// Rows that reorder under the pointer send a click meant for one row's Quit to another.
TEST_F(PopoverViewTest, RowsHoldStillUnderThePointerAndCatchUpWhenItLeaves) {
    ASSERT_TRUE(activate(*view));
    heatUp();
    view->refresh();
    const std::vector<AppKey> before{fakes::app("Compiler"), fakes::app("Browser"), AppKey::system()};
    ASSERT_EQ(view->blameList().rowOrder(), before);
    const QRect browserPlace = row(fakes::app("Browser"))->geometry();
    const QString blameLine = view->blameLineLabel().text();

    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QCoreApplication::sendEvent(view.get(), &enter);
    EXPECT_TRUE(view->holdsRowsStill());
    // The browser overtakes, a new application comes, the system's parts arrive.
    for (int i = 0; i < 6; ++i) {
        world.advance(2);
        model->ingestProcesses(fakes::processSample(
            world.now, 2, {{fakes::app("Browser"), 4}, {fakes::app("Game"), 3}, {fakes::app("Compiler"), 0.1}}));
    }
    QCoreApplication::processEvents();
    ASSERT_NE(model->blame().topApps().front().app, fakes::app("Compiler"));
    EXPECT_EQ(view->blameList().rowOrder(), before);
    EXPECT_EQ(row(fakes::app("Browser"))->geometry(), browserPlace);
    EXPECT_EQ(row(fakes::app("Game")), nullptr) << "no row comes in under the pointer";
    EXPECT_EQ(view->blameLineLabel().text(), blameLine);
    // Figures still move.
    const auto browser = std::find_if(model->blame().topApps().begin(), model->blame().topApps().end(),
                                      [](const AppShare& s) { return s.app == fakes::app("Browser"); });
    ASSERT_NE(browser, model->blame().topApps().end());
    EXPECT_EQ(row(fakes::app("Browser"))->shareLabel().text().toStdString(), Copy::percent(browser->share));

    // An open confirmation holds them too, pointer or not.
    QEvent leave(QEvent::Leave);
    model->blame().setConfirmingQuit(fakes::app("Compiler"));
    QCoreApplication::sendEvent(view.get(), &leave);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->blameList().rowOrder(), before);

    model->blame().setConfirmingQuit(std::nullopt);
    // The confirmation leaves the focus on its row, which holds the rows for the keyboard until it moves on.
    view->footer().settingsButton().setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->holdsRowsStill());
    EXPECT_EQ(view->blameList().rowOrder().front(), model->blame().topApps().front().app);
    EXPECT_NE(row(fakes::app("Game")), nullptr);
}

// The user's own ignore takes effect under the pointer: it is what the click was for.
TEST_F(PopoverViewTest, IgnoringUnderThePointerTakesEffectAtOnce) {
    ASSERT_TRUE(activate(*view));
    heatUp();
    view->refresh();
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QCoreApplication::sendEvent(view.get(), &enter);
    const_cast<BlameRow*>(row(fakes::app("Browser")))->ignoreButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(row(fakes::app("Browser")), nullptr);
    EXPECT_TRUE(view->holdsRowsStill());
}

// The popover in a panel of its own, as the status item shows it, in place of the bare view.
class PopoverPanelTest : public PopoverViewTest {
protected:
    explicit PopoverPanelTest(PopupPanel::Kind kind) : panel(kind) {}

    void SetUp() override {
        PopoverViewTest::SetUp();
        view.reset();
        shown = new PopoverView(*model, false, actions(), clock());
        panel.setContent(shown);
        panel.setAttribute(Qt::WA_DontShowOnScreen);
    }

    // A refresh may ask for another (the focus moved on from a part that went, a pane grew to hold a card):
    // two turns of the event loop settle both.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            panel.layout()->activate();
        }
    }

    PopupPanel panel;
    PopoverView* shown = nullptr;
};

// The popover as the status item shows it, a pointer that rests on it, and clicks where a control was. The
// tray's popup is the active window while it shows.
class PopoverHoldTest : public PopoverPanelTest {
protected:
    PopoverHoldTest() : PopoverPanelTest(PopupPanel::Kind::popover) {}

    void SetUp() override {
        PopoverPanelTest::SetUp();
        panel.show();
        heatUp();
        settle();
        QObject::connect(&shown->footer().moreMenu(), &QMenu::aboutToShow, [this] {
            ++moreMenuShown;
            QTimer::singleShot(0, &shown->footer().moreMenu(), &QMenu::close);
        });
    }

    // Where `widget`'s middle is on the popover now.
    QPoint placeOf(const QWidget& widget) const { return widget.mapTo(shown, widget.rect().center()); }

    const QWidget& ignoreButton(const AppKey& key) const {
        return *shown->blameList().rows().at(key)->ignoreButton();
    }

    void pointerTo(QPoint point) {
        QEnterEvent enter(point, point, shown->mapToGlobal(QPointF(point)));
        QCoreApplication::sendEvent(shown, &enter);
        QMouseEvent move(QEvent::MouseMove, point, shown->mapToGlobal(QPointF(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown, &move);
    }

    void pointerLeaves() {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(shown, &leave);
        settle();
    }

    int moreMenuShown = 0;
};

// A break offered as the person clicked "⋯" took the rows down under the pointer: the click hit Ignore.
TEST_F(PopoverHoldTest, ABreakOfferedUnderThePointerWaitsAndTheClickLandsOnItsTarget) {
    const QPoint more = placeOf(shown->footer().moreButton());
    const QPoint ignore = placeOf(ignoreButton(fakes::app("Browser")));
    pointerTo(more);
    ASSERT_TRUE(shown->holdsLayoutStill());

    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->wantedLayout().header, PopoverHeader::restPrompt);
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::normal);
    EXPECT_FALSE(shown->restPromptHeader().isVisibleTo(shown));
    EXPECT_EQ(placeOf(shown->footer().moreButton()), more);
    EXPECT_EQ(placeOf(ignoreButton(fakes::app("Browser"))), ignore);
    // A screen reader hears the break offered while it waits, once.
    const std::deque<QString>& said = shown->cardSlot().spoken().log();
    ASSERT_EQ(said.size(), 1U);
    EXPECT_EQ(said.back(), shown->restPromptHeader().requestLabel().text());
    EXPECT_FALSE(said.back().isEmpty());
    EXPECT_TRUE(shown->accessibleDescription().isEmpty()) << "no description outlives the message";

    cardtest::click(*shown, more);
    settle();
    EXPECT_EQ(moreMenuShown, 1);
    EXPECT_TRUE(model->blame().ignoredNames().empty());
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::normal)
        << "a click that changed nothing lets nothing in";

    pointerLeaves();
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_TRUE(shown->restPromptHeader().isVisibleTo(shown));
    EXPECT_FALSE(shown->normalHeader().isVisibleTo(shown));
}

TEST_F(PopoverHoldTest, CardsWaitTheirTurnButThePersonsOwnShowAtOnce) {
    const QPoint vitals = placeOf(shown->vitalsLink());
    pointerTo(placeOf(shown->footer().moreButton()));

    bringReminder();
    settle();
    PopoverCardSlot& slot = shown->cardSlot();
    EXPECT_EQ(slot.card(), PopoverCard::none);
    EXPECT_EQ(placeOf(shown->vitalsLink()), vitals);
    const std::deque<QString>& said = shown->cardSlot().spoken().log();
    ASSERT_EQ(said.size(), 1U);
    EXPECT_TRUE(said.back().contains(QStringLiteral("Stretch")));

    // A poke of the pea is answered in a heads-up, which the person asked for; the reminder still waits.
    cardtest::click(*shown, placeOf(shown->pea()));
    settle();
    ASSERT_TRUE(model->headsUpMessage().has_value());
    const std::string poke = *model->headsUpMessage();
    EXPECT_EQ(slot.card(), PopoverCard::headsUp);
    EXPECT_EQ(slot.headsUpLabel().text().toStdString(), poke);
    const QPoint vitalsUnderTheCard = placeOf(shown->vitalsLink());

    // What goes keeps its room until the pointer leaves.
    outlastHeadsUp();
    settle();
    ASSERT_FALSE(model->headsUpMessage().has_value());
    EXPECT_TRUE(slot.keepsRoom());
    EXPECT_FALSE(slot.headsUpLabel().isVisibleTo(shown));
    EXPECT_EQ(placeOf(shown->vitalsLink()), vitalsUnderTheCard);

    pointerLeaves();
    EXPECT_EQ(slot.card(), PopoverCard::reminder);
    EXPECT_TRUE(slot.reminder().isShowingReminder());
    EXPECT_FALSE(shown->holdsLayoutStill());
    // The poke's answer was said as it showed; the reminder, said while it waited, is not said again.
    ASSERT_EQ(said.size(), 2U);
    EXPECT_EQ(said.back().toStdString(), poke);
}

// A heads-up that ran out under the pointer took the footer up from under it, and the click on the gear
// landed on the desktop. What goes of itself keeps its room, blank, until the pointer leaves: nothing of it
// is left to answer or to read, and a reader hears nothing of it going or of the room going. Each case acts
// on the popover as the last one left it.
TEST_F(PopoverHoldTest, WhatGoesUnderThePointerKeepsItsRoomUntilThePointerLeaves) {
    struct Case {
        const char* name;
        // Before the pointer comes; under the pointer.
        std::function<void()> comes;
        std::function<void()> goes;
        // What went, gone from the popover while its room stays.
        std::function<const QWidget&()> part;
        PopoverVacancy vacant;
        // Whether its room going moves the footer: rows that go leave a pane that scrolls.
        bool footerMoves = true;
    };
    const auto browserListed = [this] {
        const std::vector<AppShare>& top = model->blame().topApps();
        return std::any_of(top.begin(), top.end(),
                           [](const AppShare& s) { return s.app == fakes::app("Browser"); });
    };
    const auto rowGoes = [this, browserListed] {
        for (int i = 0; i < 20 && browserListed(); ++i) {
            world.advance(2);
            model->ingestProcesses(fakes::processSample(world.now, 2, {{fakes::app("Compiler"), 2}}));
        }
    };
    const std::vector<Case> cases{
        {"a heads-up runs out", [this] { model->announce("Psst.", std::nullopt, std::nullopt); },
         [this] { outlastHeadsUp(); }, [this]() -> const QWidget& { return shown->cardSlot().headsUpCard(); },
         {.card = true}},
        {"a reminder answered from its notification, the focus on its button",
         [this] {
             bringReminder();
             settle();
             shown->cardSlot().reminder().doneButton().setFocus(Qt::TabFocusReason);
         },
         [this] { model->reminders().complete(); },
         [this]() -> const QWidget& { return shown->cardSlot().reminderCard(); }, {.card = true}},
        {"a break answered from its notification",
         [this] { model->rest().handleRestEvents(model->rest().coach().promptNow(), false); },
         [this] { model->rest().handleRestEvents(model->rest().coach().notNow(), false); },
         [this]() -> const QWidget& { return shown->restPromptHeader(); }, {.header = true}},
        {"a program ends", [] {}, rowGoes,
         [this]() -> const QWidget& { return *shown->blameList().rows().at(fakes::app("Browser")); }, {}, false},
    };
    const std::deque<QString>& said = shown->cardSlot().spoken().log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyboard holds nothing of its own: where the last case left the focus, it would.
        if (QWidget* focus = QApplication::focusWidget()) {
            focus->clearFocus();
        }
        c.comes();
        settle();
        const QWidget& part = c.part();
        ASSERT_TRUE(part.isVisibleTo(shown));
        const QPoint more = placeOf(shown->footer().moreButton());
        const QRect place = part.geometry();
        const std::size_t heard = said.size();
        pointerTo(more);

        c.goes();
        settle();
        ASSERT_TRUE(shown->wantedLayout() != shown->shownLayout() || !browserListed()) << "it went from the model";
        EXPECT_EQ(shown->vacancy(), c.vacant);
        EXPECT_EQ(placeOf(shown->footer().moreButton()), more);
        if (c.vacant == PopoverVacancy{}) {
            // A row that ended keeps its place and its last figures: its buttons still act on a name.
            EXPECT_TRUE(part.isVisibleTo(shown));
            EXPECT_EQ(part.geometry(), place);
        } else {
            EXPECT_FALSE(part.isVisibleTo(shown));
        }
        if (QWidget* focus = QApplication::focusWidget()) {
            EXPECT_TRUE(focus->isVisibleTo(shown)) << "the focus went with its control to a neighbour";
        }
        EXPECT_EQ(said.size(), heard) << "nothing arrived";

        pointerLeaves();
        EXPECT_EQ(shown->vacancy(), PopoverVacancy{});
        EXPECT_EQ(shown->shownLayout(), shown->wantedLayout()) << "everything settles at once";
        EXPECT_EQ(placeOf(shown->footer().moreButton()) != more, c.footerMoves);
        EXPECT_EQ(said.size(), heard);
    }
    EXPECT_EQ(shown->blameList().rows().count(fakes::app("Browser")), 0U) << "the row went with the pointer";
}

// A heads-up that comes where one ran out is new: it waits in the blank like anything that comes, said
// once as it comes, and shows as the pointer leaves.
TEST_F(PopoverHoldTest, ANewCardIntoTheRoomOfOneThatWentWaits) {
    model->announce("Psst.", std::nullopt, std::nullopt);
    settle();
    const QPoint more = placeOf(shown->footer().moreButton());
    pointerTo(more);
    outlastHeadsUp();
    settle();
    const std::deque<QString>& said = shown->cardSlot().spoken().log();
    const std::size_t heard = said.size();

    model->announce("Psst again, and a longer line this time that wraps onto a second line of the card.",
                    std::nullopt, std::nullopt);
    settle();
    EXPECT_TRUE(shown->cardSlot().keepsRoom());
    EXPECT_FALSE(shown->cardSlot().headsUpCard().isVisibleTo(shown));
    EXPECT_EQ(placeOf(shown->footer().moreButton()), more);
    ASSERT_EQ(said.size(), heard + 1);
    EXPECT_TRUE(said.back().startsWith(QStringLiteral("Psst again")));

    pointerLeaves();
    EXPECT_FALSE(shown->cardSlot().keepsRoom());
    EXPECT_TRUE(shown->cardSlot().headsUpCard().isVisibleTo(shown));
    EXPECT_TRUE(shown->cardSlot().headsUpLabel().text().startsWith(QStringLiteral("Psst again")));
    EXPECT_EQ(said.size(), heard + 1) << "said once";
}

// Closed under the pointer, the popover gets no leave: what waited shows as it opens again.
TEST_F(PopoverHoldTest, WhatWaitedShowsWhenThePopoverOpensAgain) {
    pointerTo(placeOf(shown->footer().moreButton()));
    model->announce("Psst.", std::nullopt, std::nullopt);
    settle();
    EXPECT_EQ(shown->cardSlot().card(), PopoverCard::none);
    panel.hide();
    panel.show();
    settle();
    EXPECT_EQ(shown->cardSlot().card(), PopoverCard::headsUp);
    EXPECT_EQ(shown->cardSlot().headsUpLabel().text(), QStringLiteral("Psst."));
}

// The popover as the tray opens it: a popup, reopened with the focus it kept, the keyboard driving it.
class PopoverFocusTest : public PopoverPanelTest {
protected:
    PopoverFocusTest() : PopoverPanelTest(PopupPanel::Kind::popover) {}

    void SetUp() override {
        PopoverPanelTest::SetUp();
        heatUp();
        open();
    }

    void TearDown() override {
        panel.hide();
        PopoverPanelTest::TearDown();
    }

    // As the status item opens it: the model and the view read first, then shown.
    void open() {
        model->popoverWillOpen(false);
        shown->refresh();
        panel.show();
        settle();
    }

    void close() {
        panel.hide();
        model->popoverDidClose();
        settle();
    }

    void offerBreak() {
        model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
        settle();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }

    QToolButton* ignoreOf(const AppKey& key) const { return shown->blameList().rows().at(key)->ignoreButton(); }

    // What the popover said last.
    QString said() const {
        const QWidget* notification = AccessibleAnnouncer::notificationOf(*shown);
        return notification ? notification->accessibleName() : QString();
    }

    // The person's Tab stops as they come from `from`, up to `count` of them.
    std::vector<QWidget*> tabsFrom(QWidget* from, int count) const {
        std::vector<QWidget*> stops;
        for (QWidget* w = from->nextInFocusChain(); w != from && static_cast<int>(stops.size()) < count;
             w = w->nextInFocusChain()) {
            if (w->isVisibleTo(&panel) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                stops.push_back(w);
            }
        }
        return stops;
    }

};

// Return on "Settings…", "Roast this" or "What changed…" did nothing, and on a card's answer it gave the
// card's default answer instead.
TEST_F(PopoverFocusTest, ReturnAndEnterPressTheFocusedButton) {
    model->habits().seedSampleWeek();
    settle();
    struct Link {
        const char* name;
        std::function<QWidget&()> control;
        std::string opens;
    };
    const std::vector<Link> links{
        {"What changed…", [this]() -> QWidget& { return shown->vitalsLink(); }, "vitals"},
        {"Roast this", [this]() -> QWidget& { return shown->roastButton(); }, "roast"},
        {"Settings…", [this]() -> QWidget& { return shown->footer().settingsButton(); }, "settings"},
        {"today's grade", [this]() -> QWidget& { return shown->habitStrip(); }, "history"},
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const Link& link : links) {
            SCOPED_TRACE(std::string(link.name) + (key == Qt::Key_Enter ? ", Enter" : ", Return"));
            ASSERT_TRUE(link.control().isVisible());
            opened.clear();
            cardtest::returnOn(link.control(), key);
            settle();
            EXPECT_EQ(opened, (std::map<std::string, int>{{link.opens, 1}}));
        }
    }

    // The rest card's answer with the focus, not its default.
    close();
    offerBreak();
    open();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    cardtest::returnOn(shown->restPromptHeader().notNowButton());
    settle();
    EXPECT_EQ(model->rest().restPhase(), RestPhase::active) << "not now, not the break";

    // The reminder card's "In 10 min", not "Done".
    bringReminder();
    settle();
    ASSERT_EQ(shown->cardSlot().card(), PopoverCard::reminder);
    cardtest::returnOn(shown->cardSlot().reminder().snoozeButton());
    settle();
    EXPECT_FALSE(model->reminders().active());
    for (int minute = 0; minute < 11; ++minute) {
        world.advance(60);
        model->ingestLoad(5, world.now);
    }
    EXPECT_TRUE(model->reminders().active()) << "snoozed, back ten minutes later";
}

// A prompt that arrives while the person works in the popover leaves their focus where it is: the Space
// meant for their control must not answer the prompt. It takes the focus only where it takes nobody's.
TEST_F(PopoverFocusTest, ARestPromptTakesTheFocusOnlyWhereItTakesNobodys) {
    struct Case {
        const char* name;
        // Where the person's focus is as the prompt comes; none: nowhere in the popover.
        std::function<QWidget*()> focusOn;
        bool closedAsItComes;
        bool toNotNow;
    };
    const std::vector<Case> cases{
        {"on Settings", [this] { return static_cast<QWidget*>(&shown->footer().settingsButton()); }, false, false},
        {"on a row's Ignore", [this] { return static_cast<QWidget*>(ignoreOf(fakes::app("Browser"))); }, false,
         false},
        {"nowhere", [] { return nullptr; }, false, true},
        {"the popover opens on it", [this] { return static_cast<QWidget*>(&shown->footer().settingsButton()); },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->rest().handleRestEvents(model->rest().coach().notNow(), false);
        settle();
        ASSERT_EQ(shown->shownLayout().header, PopoverHeader::normal);
        QWidget* mine = c.focusOn();
        if (mine) {
            mine->setFocus(Qt::TabFocusReason);
        } else if (QWidget* any = focus()) {
            any->clearFocus();
        }
        if (c.closedAsItComes) {
            close();
            offerBreak();
            open();
        } else {
            offerBreak();
        }
        ASSERT_TRUE(shown->restPromptHeader().isVisible());
        QWidget* notNow = &shown->restPromptHeader().notNowButton();
        EXPECT_EQ(focus(), c.toNotNow ? notNow : mine);
        if (!c.toNotNow) {
            // Said all the same, with the question the focus on "Not now" would have read.
            EXPECT_TRUE(said().contains(shown->restPromptHeader().requestLabel().text())) << said().toStdString();
            QTest::keyClick(mine, Qt::Key_Space);
            settle();
            EXPECT_EQ(model->rest().restPhase(), RestPhase::prompting) << "the key went to the person's control";
        }
    }
}

// The break hides the vitals link. A person who reached it with Tab and is about to press Space keeps it:
// the prompt waits, said, as it does under a resting pointer, and comes once the focus moves on. The
// person's own answer to a break is theirs at once, and a popover nobody keyed in leaves nothing waiting.
TEST_F(PopoverFocusTest, ARestPromptWaitsForTheControlItWouldHide) {
    QWidget& link = shown->vitalsLink();
    ASSERT_TRUE(link.isVisible());
    link.setFocus(Qt::TabFocusReason);
    offerBreak();
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::normal);
    EXPECT_EQ(focus(), &link);
    EXPECT_TRUE(link.isVisible());
    EXPECT_EQ(said(), Accessibility::shownText(shown->restPromptHeader())) << said().toStdString();
    EXPECT_EQ(shown->wantedLayout().header, PopoverHeader::restPrompt);

    // Another refresh (a new sample) holds it still; Tab onwards lets it in, the focus where Tab put it.
    shown->refresh();
    settle();
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::normal);
    QTest::keyClick(&link, Qt::Key_Tab);
    settle();
    QWidget* next = focus();
    ASSERT_NE(next, &link);
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_EQ(focus(), next) << "the prompt took the focus the person had moved";
    EXPECT_NE(focus(), &shown->restPromptHeader().notNowButton());
    const QString said = this->said();
    shown->refresh();
    settle();
    EXPECT_EQ(this->said(), said) << "said once, while it waited";

    // Keyed, the person's own answer shows at once: "Let's rest" by keyboard starts the break.
    QPushButton& rest = shown->restPromptHeader().restButton();
    rest.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&rest, Qt::Key_Space);
    settle();
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::nap);
    model->rest().endBreak();
    close();

    // Opened and left alone by the keyboard, the popover shows the prompt as it comes.
    model->rest().handleRestEvents(model->rest().coach().notNow(), false);
    open();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::normal);
    link.setFocus(Qt::OtherFocusReason);
    offerBreak();
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_EQ(focus(), &shown->restPromptHeader().notNowButton());
}

// Tab goes round everything on show, whatever came after the popover was built: a card in the slot, rows
// for apps that started later. Reopened on the evening card, Tab once circled the rows alone.
TEST_F(PopoverFocusTest, TabGoesRoundEverythingOnShow) {
    close();
    model->habits().runEveningCheckNow();
    outlastHeadsUp();
    ProcessSampler::Sample sample = fakes::processSample(
        world.now, 2, {{fakes::app("Linker"), 3}, {fakes::app("Compiler"), 2}, {AppKey::system(), 0.6}});
    model->ingestProcesses(sample);
    open();
    ASSERT_EQ(shown->cardSlot().card(), PopoverCard::evening);
    ASSERT_NE(shown->blameList().rows().count(fakes::app("Linker")), 0U);

    QWidget* start = focus();
    ASSERT_NE(start, nullptr);
    std::vector<QWidget*> visited{start};
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        settle();
        if (focus() == start) {
            break;
        }
        visited.push_back(focus());
    }
    ASSERT_EQ(focus(), start) << "Tab came back to where it started";
    const auto reached = [&visited](QWidget* w) { return std::find(visited.begin(), visited.end(), w) != visited.end(); };
    EXPECT_TRUE(reached(&shown->cardSlot().eveningCard().goodnightButton()));
    EXPECT_TRUE(reached(&shown->cardSlot().eveningCard().lookBackButton()));
    EXPECT_TRUE(reached(ignoreOf(fakes::app("Linker"))));
    EXPECT_TRUE(reached(&shown->footer().settingsButton()));
    // In the order they show, top to bottom: the rows, then the card, then the footer.
    const auto at = [&visited](QWidget* w) { return std::find(visited.begin(), visited.end(), w) - visited.begin(); };
    EXPECT_LT(at(ignoreOf(fakes::app("Linker"))), at(&shown->cardSlot().eveningCard().goodnightButton()));
    EXPECT_LT(at(&shown->cardSlot().eveningCard().lookBackButton()), at(&shown->footer().settingsButton()));
}

// Every control the popover shows is a named Tab stop, and Tab and Shift+Tab each go round all of them, one
// the other's reverse, in every state. With today's grade on show, the strip and the scroll area were stops
// no rule counted as controls, and the focus was thrown back to the top the moment Tab reached them.
TEST_F(PopoverFocusTest, TabAndShiftTabGoRoundEveryControlInEveryState) {
    const auto namedControls = [this] {
        std::set<QWidget*> named;
        for (QWidget* w : panel.findChildren<QWidget*>()) {
            if (w->window() == &panel && Accessibility::isNamedControl(*w)) {
                named.insert(w);
            }
        }
        return named;
    };
    // The stops from the focus on, one key at a time, until the focus comes back.
    const auto goRound = [this](Qt::Key key) {
        QWidget* start = focus();
        std::vector<QWidget*> visited{start};
        for (int i = 0; i < 80; ++i) {
            QTest::keyClick(focus(), key);
            settle();
            if (focus() == start || focus() == nullptr) {
                break;
            }
            visited.push_back(focus());
        }
        EXPECT_EQ(focus(), start) << "came back to where it started";
        return visited;
    };
    struct Case {
        const char* name;
        std::function<void()> enter;
        // A control that must be among the stops.
        std::function<QWidget*()> reaches;
    };
    const std::vector<Case> cases{
        {"today's grade and a challenge",
         [this] { model->habits().startChallenge(ChallengeKind::chillWeek, world.now); },
         [this] { return static_cast<QWidget*>(&shown->habitStrip()); }},
        {"the evening card",
         [this] {
             model->habits().runEveningCheckNow();
             outlastHeadsUp();
         },
         [this] { return static_cast<QWidget*>(&shown->cardSlot().eveningCard().goodnightButton()); }},
        {"a rest card", [this] { offerBreak(); },
         [this] { return static_cast<QWidget*>(&shown->restPromptHeader().restButton()); }},
        {"the cool-down", [this] { model->rest().startCoolDown(); },
         [this] { return static_cast<QWidget*>(&shown->footer().moreButton()); }},
        {"the ignored list open",
         [this] {
             QTest::keyClick(ignoreOf(fakes::app("Compiler")), Qt::Key_Space);
             settle();
             shown->ignoredApps().setExpanded(true);
         },
         [this] { return static_cast<QWidget*>(shown->ignoredApps().showAgainButtons().front()); }},
        {"no app rows",
         [this] {
             for (int i = 0; i < 40; ++i) {
                 world.advance(2);
                 model->ingestProcesses(fakes::processSample(world.now, 2, {}));
             }
         },
         [this] { return static_cast<QWidget*>(&shown->footer().settingsButton()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close();
        c.enter();
        open();
        if (!focus()) {
            Accessibility::focusFirstControl(panel);
        }
        ASSERT_NE(focus(), nullptr);
        const std::vector<QWidget*> forth = goRound(Qt::Key_Tab);
        for (QWidget* w : forth) {
            EXPECT_TRUE(Accessibility::isNamedControl(*w)) << w->metaObject()->className();
        }
        EXPECT_EQ(std::set<QWidget*>(forth.begin(), forth.end()), namedControls());
        EXPECT_NE(std::find(forth.begin(), forth.end(), c.reaches()), forth.end());
        EXPECT_NE(std::find(forth.begin(), forth.end(), &shown->footer().moreButton()), forth.end());
        std::vector<QWidget*> back = goRound(Qt::Key_Backtab);
        ASSERT_FALSE(back.empty());
        std::reverse(back.begin() + 1, back.end());
        EXPECT_EQ(back, forth) << "Shift+Tab goes the same way back";
        model->rest().stopCoolDown();
        model->rest().handleRestEvents(model->rest().coach().notNow(), false);
        model->habits().dismissEvening();
        settle();
    }
}

// Without a tray the popover is a window. A person who reached "What changed…" with Tab and went on to work
// in another program will press no key in it: the prompt that waited for their control shows at once.
class PopoverWindowFocusTest : public PopoverPanelTest {
protected:
    PopoverWindowFocusTest() : PopoverPanelTest(PopupPanel::Kind::window) {}

    // The window on screen, filled and active, as the person left it to work elsewhere.
    void showActiveOnScreen() {
        panel.setAttribute(Qt::WA_DontShowOnScreen, false);
        panel.move(600, 400);
        model->popoverWillOpen(false);
        shown->refresh();
        ASSERT_TRUE(activate(panel));
        settle();
    }
};

TEST_F(PopoverWindowFocusTest, APromptWaitsForTheKeyboardOnlyWhileTheWindowIsActive) {
    heatUp();
    model->popoverWillOpen(false);
    shown->refresh();
    ASSERT_TRUE(activate(panel));
    settle();
    QWidget& link = shown->vitalsLink();
    ASSERT_TRUE(link.isVisible());
    link.setFocus(Qt::TabFocusReason);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::normal) << "waits while the person may press a key";

    QWidget elsewhere;
    elsewhere.resize(200, 100);
    ASSERT_TRUE(activate(elsewhere));
    settle();
    EXPECT_FALSE(panel.isActiveWindow());
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_TRUE(shown->restPromptHeader().isVisible());
    // Coming back, the person lands on the prompt's answer, not on a hidden link.
    ASSERT_TRUE(activate(panel));
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(Accessibility::isNamedControl(*QApplication::focusWidget()));
    EXPECT_TRUE(shown->restPromptHeader().isAncestorOf(QApplication::focusWidget()));
    panel.hide();
}

// A prompt that comes into the window while the person works in another program takes the window's focus
// where it takes nobody's, but no reader hears a focus move in a window that is not active: the prompt is
// said as it comes, once, and the person coming back lands on its answer.
TEST_F(PopoverWindowFocusTest, APromptArrivingInAWindowThatIsNotActiveIsSaidAsItComes) {
    ASSERT_NO_FATAL_FAILURE(showActiveOnScreen());
    if (QWidget* kept = panel.focusWidget()) {
        kept->clearFocus();
    }
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    ASSERT_TRUE(activate(elsewhere));
    settle();
    ASSERT_FALSE(panel.isActiveWindow());

    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    const QWidget* notification = AccessibleAnnouncer::notificationOf(*shown);
    ASSERT_NE(notification, nullptr) << "nothing said";
    const QString question = shown->restPromptHeader().requestLabel().text();
    EXPECT_TRUE(notification->accessibleName().contains(question))
        << notification->accessibleName().toStdString();
    const std::deque<QString>& log = shown->cardSlot().spoken().log();
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.contains(question); }),
        1);
    EXPECT_EQ(panel.focusWidget(), &shown->restPromptHeader().notNowButton()) << "the move waits, quiet";

    ASSERT_TRUE(activate(panel));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), &shown->restPromptHeader().notNowButton());
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.contains(question); }),
        1);
    panel.hide();
}

// The person left the window's focus on "Roast this" and went to another program, where a card came: it is
// said there and the focus waits where they left it. Coming back, they land on its first answer, which says
// the question with it, where "Roast this" once left it four Shift+Tabs away. Once: the next return keeps
// where they went since. A card answered elsewhere before they came back, or one that came while they were at
// the window, moves nothing.
TEST_F(PopoverWindowFocusTest, ACardThatCameWhileThePersonWasAwayHasTheFocusAsTheyComeBack) {
    ASSERT_NO_FATAL_FAILURE(showActiveOnScreen());
    QPushButton& roast = shown->roastButton();
    ASSERT_TRUE(roast.isVisible());
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    const auto leaveFrom = [&](QWidget& focus) {
        focus.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(activate(elsewhere));
        settle();
    };
    const auto comeBack = [&] {
        ASSERT_TRUE(activate(panel));
        settle();
    };
    QPushButton& notNow = shown->restPromptHeader().notNowButton();

    leaveFrom(roast);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_EQ(panel.focusWidget(), &roast);
    comeBack();
    EXPECT_EQ(QApplication::focusWidget(), &notNow);
    EXPECT_EQ(notNow.accessibleDescription(), shown->restPromptHeader().requestLabel().text());
    leaveFrom(roast);
    comeBack();
    EXPECT_EQ(QApplication::focusWidget(), &roast) << "once";

    // A reminder, when no prompt heads the window: its "In 10 min".
    model->rest().handleRestEvents(model->rest().coach().notNow(), false);
    settle();
    leaveFrom(roast);
    bringReminder();
    settle();
    ASSERT_EQ(shown->cardSlot().card(), PopoverCard::reminder);
    comeBack();
    EXPECT_EQ(QApplication::focusWidget(), &shown->cardSlot().reminder().snoozeButton());
    model->reminders().complete();
    settle();

    // Answered elsewhere (its notification) before the person came back.
    leaveFrom(roast);
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    model->rest().handleRestEvents(model->rest().coach().notNow(), false);
    settle();
    comeBack();
    EXPECT_EQ(QApplication::focusWidget(), &roast);

    // Come while the person was at the window, and left unanswered.
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt);
    leaveFrom(roast);
    comeBack();
    EXPECT_EQ(QApplication::focusWidget(), &roast);
    panel.hide();
}

// A pointer left on the window while the person typed in another program held the rest card for minutes,
// and the rows and their line with it.
TEST_F(PopoverWindowFocusTest, APointerRestingOnTheWindowHoldsOnlyWhileTheWindowIsActive) {
    heatUp();
    model->popoverWillOpen(false);
    shown->refresh();
    ASSERT_TRUE(activate(panel));
    settle();
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), shown->mapToGlobal(QPointF(20, 20)));
    QCoreApplication::sendEvent(shown, &enter);
    ASSERT_TRUE(shown->holdsLayoutStill());
    const std::vector<AppKey> rows = shown->blameList().rowOrder();
    // The rest card comes due, and a new program takes the lead.
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    for (int i = 0; i < 6; ++i) {
        world.advance(2);
        model->ingestProcesses(fakes::processSample(world.now, 2, {{fakes::app("Game"), 4}}));
    }
    settle();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::normal) << "waits under a click on the active window";
    ASSERT_EQ(shown->blameList().rowOrder(), rows);

    QWidget elsewhere;
    elsewhere.resize(200, 100);
    ASSERT_TRUE(activate(elsewhere));
    settle();
    EXPECT_FALSE(shown->holdsLayoutStill());
    EXPECT_FALSE(shown->holdsRowsStill());
    EXPECT_EQ(shown->shownLayout().header, PopoverHeader::restPrompt) << "shows as soon as the window is left";
    EXPECT_EQ(shown->blameList().rowOrder().front(), fakes::app("Game"));

    // Back in the window with the pointer still on it, it holds again.
    ASSERT_TRUE(activate(panel));
    settle();
    EXPECT_TRUE(shown->holdsLayoutStill());
    panel.hide();
}

// The focus kept from the last opening may sit on what no longer shows: the break's "Let's rest" at 0×0,
// or the pane that took it as the cool-down ended. Each opening lands on a control that shows.
TEST_F(PopoverFocusTest, EveryOpeningLandsOnAControlThatShows) {
    offerBreak();
    QPushButton& rest = shown->restPromptHeader().restButton();
    rest.setFocus(Qt::TabFocusReason);
    close();
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), false);
    settle();
    open();
    ASSERT_EQ(shown->shownLayout().header, PopoverHeader::nap);
    ASSERT_NE(focus(), nullptr);
    EXPECT_NE(focus(), &rest);
    EXPECT_TRUE(Accessibility::isNamedControl(*focus())) << focus()->metaObject()->className();
    EXPECT_TRUE(shown->napHeader().isAncestorOf(focus())) << "the break's own control comes first";
    model->rest().endBreak();
    close();

    // The tray menu's cool-down, twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        model->rest().startCoolDown();
        open();
        ASSERT_EQ(shown->shownLayout().header, PopoverHeader::coolDown);
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(shown->coolDownHeader().isAncestorOf(focus())) << focus()->metaObject()->className();
        EXPECT_TRUE(Accessibility::isNamedControl(*focus()));
        model->rest().stopCoolDown();
        settle();
        // The cool-down's control went with it: the focus is on a control that shows, not on the pane.
        ASSERT_NE(focus(), nullptr);
        EXPECT_TRUE(Accessibility::isNamedControl(*focus())) << focus()->metaObject()->className();
        close();
    }

    // What the popover said while it showed is no description of it once it closed.
    open();
    AccessibleAnnouncer(*shown).announce(QStringLiteral("Psst."));
    close();
    EXPECT_TRUE(shown->accessibleDescription().isEmpty()) << shown->accessibleDescription().toStdString();
    EXPECT_TRUE(panel.accessibleDescription().isEmpty());
}

// The tray's popover opens by the rules of its opening: a reminder that came while it was closed leaves the
// focus where it was kept, as the window's return would not.
TEST_F(PopoverFocusTest, OpeningOnAReminderThatCameWhileClosedKeepsTheFocus) {
    QWidget& settings = shown->footer().settingsButton();
    settings.setFocus(Qt::TabFocusReason);
    close();
    bringReminder();
    open();
    ASSERT_EQ(shown->cardSlot().card(), PopoverCard::reminder);
    EXPECT_EQ(focus(), &settings);
}

// Space on "Ignore" took the button away under the keyboard: the focus fell out of the popover and the
// next Tab started over. It stays on a neighbour, and the reader hears what happened.
TEST_F(PopoverFocusTest, IgnoringAndShowingAgainFromTheKeyboardKeepTheFocusNearby) {
    ASSERT_EQ(shown->blameList().rowOrder(),
              (std::vector<AppKey>{fakes::app("Compiler"), fakes::app("Browser"), AppKey::system()}));
    QToolButton* compiler = ignoreOf(fakes::app("Compiler"));
    compiler->setFocus(Qt::TabFocusReason);
    // One move, straight to it: a stop on the way is one more thing the reader says.
    std::vector<QWidget*> reached;
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged, [&reached](QWidget*, QWidget* now) {
            if (now) {
                reached.push_back(now);
            }
        });
    QTest::keyClick(compiler, Qt::Key_Space);
    settle();
    QObject::disconnect(watch);
    ASSERT_EQ(model->blame().ignoredNames().count(fakes::app("Compiler").id), 1U);
    EXPECT_EQ(focus(), ignoreOf(fakes::app("Browser"))) << "the next row's button";
    EXPECT_EQ(reached, (std::vector<QWidget*>{ignoreOf(fakes::app("Browser"))}));
    EXPECT_EQ(said(), "Ignoring Compiler.");

    // The system row has no buttons: the focus passes it for the row after.
    const AppKey backup{AppKey::Kind::process, "backupd", "backupd"};
    QTest::keyClick(focus(), Qt::Key_Space);
    settle();
    ASSERT_NE(shown->blameList().rows().count(backup), 0U);
    EXPECT_EQ(focus(), ignoreOf(backup));
    EXPECT_EQ(said(), "Ignoring Browser.");

    // The last row with a button: the focus goes where the app went, the ignored list.
    QTest::keyClick(focus(), Qt::Key_Space);
    settle();
    DisclosureButton* toggle = shown->ignoredApps().toggle();
    EXPECT_EQ(focus(), toggle);
    EXPECT_EQ(said(), "Ignoring backupd.");

    // The list's buttons, built after the popover, come right after its title for Tab, before the footer.
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    ASSERT_TRUE(shown->ignoredApps().isExpanded());
    const auto& again = shown->ignoredApps().showAgainButtons();
    ASSERT_EQ(again.size(), 3U);
    const std::vector<QWidget*> tabs = tabsFrom(toggle, 3);
    EXPECT_EQ(tabs, (std::vector<QWidget*>{again[0], again[1], again[2]}));
    QTest::keyClick(toggle, Qt::Key_Tab);
    EXPECT_EQ(focus(), again[0]);

    // Showing one again: the next one's button, else the previous one's.
    const QString second = again[1]->accessibleName();
    QTest::keyClick(focus(), Qt::Key_Space);
    settle();
    ASSERT_EQ(shown->ignoredApps().showAgainButtons().size(), 2U);
    EXPECT_EQ(focus(), shown->ignoredApps().showAgainButtons()[0]);
    EXPECT_EQ(focus()->accessibleName(), second);
    EXPECT_TRUE(said().startsWith("Showing ")) << said().toStdString();
    EXPECT_TRUE(said().endsWith(" again.")) << said().toStdString();
    shown->ignoredApps().showAgainButtons()[1]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus(), Qt::Key_Space);
    settle();
    ASSERT_EQ(shown->ignoredApps().showAgainButtons().size(), 1U);
    EXPECT_EQ(focus(), shown->ignoredApps().showAgainButtons()[0]);
    // The last one: the list goes, and the focus goes to the control below it, not to the top.
    QTest::keyClick(focus(), Qt::Key_Space);
    settle();
    EXPECT_TRUE(shown->ignoredApps().isHidden());
    EXPECT_EQ(focus(), &shown->vitalsLink());
}

// The hold under the pointer covers the keyboard too: the row whose button has the focus stays put.
TEST_F(PopoverFocusTest, RowsHoldStillWhileARowHasTheKeyboardFocus) {
    const std::vector<AppKey> before = shown->blameList().rowOrder();
    ignoreOf(fakes::app("Browser"))->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(shown->holdsRowsStill());
    for (int i = 0; i < 6; ++i) {
        world.advance(2);
        model->ingestProcesses(fakes::processSample(
            world.now, 2, {{fakes::app("Browser"), 4}, {fakes::app("Game"), 3}, {fakes::app("Compiler"), 0.1}}));
    }
    settle();
    ASSERT_NE(model->blame().topApps().front().app, fakes::app("Compiler"));
    EXPECT_EQ(shown->blameList().rowOrder(), before);
    EXPECT_EQ(focus(), ignoreOf(fakes::app("Browser")));

    // Leaving the rows lets them catch up.
    shown->vitalsLink().setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_FALSE(shown->holdsRowsStill());
    EXPECT_EQ(shown->blameList().rowOrder().front(), model->blame().topApps().front().app);
    EXPECT_EQ(focus(), &shown->vitalsLink());
}

// Rows made after the popover was built still come in their place: Tab goes top to bottom.
TEST_F(PopoverViewTest, TabGoesTopToBottomThroughThePopover) {
    PopupPanel panel(false);
    auto* shown = new PopoverView(*model, false, actions(), clock());
    panel.setContent(shown);
    panel.setAttribute(Qt::WA_DontShowOnScreen);
    panel.show();
    heatUp();
    bringReminder();
    world.now = world.calendar.date(2026, 3, 8, 18, 30, 0);
    model->habits().refreshWrappedOffer(world.now);
    QCoreApplication::processEvents();
    panel.layout()->activate();
    panel.adjustSize();

    std::vector<QWidget*> chain;
    QWidget* first = shown->nextInFocusChain();
    for (QWidget* w = first; chain.size() < 200; w = w->nextInFocusChain()) {
        if (shown->isAncestorOf(w) && w->isVisibleTo(shown) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            chain.push_back(w);
        }
        if (w->nextInFocusChain() == first) {
            break;
        }
    }
    const auto rank = [&](const QWidget& w) {
        const auto at = std::find(chain.begin(), chain.end(), &w);
        EXPECT_NE(at, chain.end()) << w.metaObject()->className();
        return at - chain.begin();
    };
    // The blame section, the rows in their order, the card, the vitals link, the footer.
    std::vector<const QWidget*> expected{&shown->roastButton()};
    for (const AppKey& key : shown->blameList().rowOrder()) {
        const BlameRow* row = shown->blameList().rows().at(key);
        for (const QWidget* button : {static_cast<const QWidget*>(row->quitButton()),
                                      static_cast<const QWidget*>(row->ignoreButton())}) {
            if (button) {
                expected.push_back(button);
            }
        }
    }
    expected.insert(expected.end(), {&shown->cardSlot().reminder().snoozeButton(),
                                     &shown->cardSlot().reminder().doneButton(), &shown->vitalsLink(),
                                     &shown->footer().settingsButton(), &shown->footer().moreButton()});
    ASSERT_GE(expected.size(), 9U);
    for (std::size_t i = 1; i < expected.size(); ++i) {
        EXPECT_LT(rank(*expected[i - 1]), rank(*expected[i]))
            << expected[i - 1]->metaObject()->className() << " before " << expected[i]->metaObject()->className();
    }
}

// Drawn without a frame, the link-style buttons show a ring where the keyboard is.
TEST_F(PopoverViewTest, LinkStyleButtonsShowTheirFocus) {
    LinkButton link;
    link.setText(QStringLiteral("What changed…"));
    HabitStripView strip(
        model->habits(), [] {}, [this] { return world.now; });
    for (QWidget* button : {static_cast<QWidget*>(&link), static_cast<QWidget*>(&strip)}) {
        EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        button->resize(QSize(160, 28));
        button->show();
        button->activateWindow();
        QCoreApplication::processEvents();
        const auto render = [button] {
            QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            button->render(&image);
            return image;
        };
        button->clearFocus();
        const QImage unfocused = render();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button->hasFocus()) << button->metaObject()->className();
        EXPECT_NE(render(), unfocused) << button->metaObject()->className();
        button->hide();
    }
}

TEST_F(PopoverViewTest, FittingScrollViewFollowsItsContent) {
    struct Case {
        const char* name;
        int content;
        int maxHeight;
        int height;
    };
    for (const Case c : {Case{"short content", 180, 420, 180}, Case{"tall content", 600, 420, 420},
                         Case{"break maximum", 300, 250, 250}}) {
        SCOPED_TRACE(c.name);
        auto* content = new QWidget;
        content->setFixedHeight(c.content);
        FittingScrollView scroll(420, content);
        scroll.resize(340, 420);
        scroll.setMaxHeight(c.maxHeight);
        EXPECT_EQ(scroll.height(), c.height);
    }
}

TEST_F(PopoverViewTest, RestFlowKeepsTheBlameAndNotesButNoCardsOrHabits) {
    model->habits().seedSampleWeek();
    model->setForcedState(HeatState::warm);
    model->announce("Psst.", std::nullopt, std::nullopt);
    view->refresh();
    EXPECT_EQ(view->scrollView().maxHeight(), popoverScrollMaxHeight);
    EXPECT_TRUE(shown(view->normalHeader()));
    EXPECT_TRUE(shown(view->cardSlot()));
    EXPECT_TRUE(shown(view->habitStrip()));
    EXPECT_TRUE(shown(view->vitalsLink()));

    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rest().restPhase(), RestPhase::prompting);
    EXPECT_EQ(view->shownLayout().header, PopoverHeader::restPrompt);
    EXPECT_FALSE(shown(view->normalHeader()));
    EXPECT_TRUE(shown(view->restPromptHeader()));
    EXPECT_FALSE(shown(view->napHeader()) || shown(view->coolDownHeader()));
    EXPECT_EQ(view->scrollView().maxHeight(), popoverRestFlowScrollMaxHeight);
    EXPECT_FALSE(shown(view->cardSlot())) << "the heads-up waits";
    EXPECT_FALSE(shown(view->habitStrip()));
    EXPECT_FALSE(shown(view->vitalsLink()));
    EXPECT_TRUE(shown(view->blameLineLabel()));
    EXPECT_TRUE(shown(view->forcedNote()));

    // The prompt's own answers move the header along.
    view->restPromptHeader().breatheButton().click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->rest().coolDown().has_value());
    EXPECT_TRUE(shown(view->coolDownHeader()));
    EXPECT_FALSE(shown(view->restPromptHeader()));
    EXPECT_EQ(view->scrollView().maxHeight(), popoverRestFlowScrollMaxHeight);
    model->rest().stopCoolDown();
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    view->restPromptHeader().restButton().click();
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rest().restPhase(), RestPhase::resting);
    EXPECT_TRUE(shown(view->napHeader()));
    EXPECT_FALSE(shown(view->restPromptHeader()) || shown(view->coolDownHeader()));
    EXPECT_FALSE(shown(view->habitStrip()));
    view->napHeader().endButton().click();
    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rest().restPhase(), RestPhase::prompting);

    // Snoozed: the pea and the card are back, the habits are not.
    model->rest().handleRestEvents(model->rest().coach().snooze(), false);
    QCoreApplication::processEvents();
    ASSERT_EQ(model->rest().restPhase(), RestPhase::snoozed);
    EXPECT_TRUE(shown(view->normalHeader()));
    EXPECT_EQ(view->scrollView().maxHeight(), popoverScrollMaxHeight);
    EXPECT_TRUE(shown(view->cardSlot()));
    EXPECT_FALSE(shown(view->habitStrip()));
    EXPECT_FALSE(shown(view->vitalsLink()));
}

TEST_F(PopoverViewTest, CardsTakeTurnsInTheSlot) {
    PopoverCardSlot& slot = view->cardSlot();
    EXPECT_TRUE(slot.isHidden()) << "no card takes no room";

    // The evening check-in says so in a heads-up, which comes first.
    model->habits().runEveningCheckNow();
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->habits().eveningSummary() && model->headsUpMessage());
    EXPECT_EQ(slot.card(), PopoverCard::headsUp);
    EXPECT_EQ(slot.headsUpLabel().text().toStdString(), *model->headsUpMessage());
    EXPECT_FALSE(slot.headsUpCard().isHidden());
    EXPECT_TRUE(slot.eveningCard().isHidden());

    outlastHeadsUp();
    EXPECT_EQ(slot.card(), PopoverCard::evening);
    EXPECT_TRUE(slot.headsUpCard().isHidden());
    EXPECT_FALSE(slot.eveningCard().isHidden());
    EXPECT_EQ(slot.eveningCard().summary(), *model->habits().eveningSummary());
    slot.eveningCard().lookBackButton().click();
    EXPECT_EQ(opened["history"], 1);

    slot.eveningCard().goodnightButton().click();
    outlastHeadsUp();
    EXPECT_EQ(slot.card(), PopoverCard::none);
    EXPECT_TRUE(slot.isHidden());

    // Sunday evening: the weekly summary is ready.
    world.now = world.calendar.date(2026, 3, 8, 18, 30, 0);
    model->habits().refreshWrappedOffer(world.now);
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.card(), PopoverCard::wrapped);
    EXPECT_FALSE(slot.wrappedCard().isHidden());
    slot.wrappedOpenButton().click();
    EXPECT_EQ(opened["wrapped"], 1);
}

TEST_F(PopoverViewTest, AReminderOutranksAHeadsUpThatWaitsItsTurn) {
    bringReminder();
    model->announce("Psst.", std::nullopt, std::nullopt);
    QCoreApplication::processEvents();
    PopoverCardSlot& slot = view->cardSlot();
    EXPECT_EQ(slot.card(), PopoverCard::reminder);
    EXPECT_FALSE(slot.reminderCard().isHidden());
    EXPECT_TRUE(slot.reminder().isShowingReminder());
    EXPECT_TRUE(slot.headsUpCard().isHidden());

    slot.reminder().doneButton().click();
    QCoreApplication::processEvents();
    EXPECT_EQ(slot.card(), PopoverCard::headsUp);
    EXPECT_TRUE(slot.reminderCard().isHidden());
    EXPECT_EQ(slot.headsUpLabel().text(), QStringLiteral("Psst."));
}

TEST_F(PopoverViewTest, HeaderReadsTheModel) {
    model->setForcedState(HeatState::sweating);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->heatLabel().text(), QStringLiteral("Sweating"));
    EXPECT_TRUE(view->heatLabel().font().bold());
    EXPECT_EQ(view->scoreLabel().text().toStdString(), Copy::scoreLabel(model->score()));
    // No temperature is named before a sensor gives one, nor on a machine without one.
    const std::string load = "CPU " + Copy::rounded(model->cpuLoad()) + "%";
    EXPECT_EQ(view->loadLabel().text().toStdString(), load);
    model->start();
    world.systemSampler->onThermalChange(ThermalLevel::nominal);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->loadLabel().text().toStdString(), load + " · running cool");
    world.systemSampler->onThermalChange(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->loadLabel().text().toStdString(), load);
    EXPECT_EQ(view->titleLabel().text().toStdString(), model->line());
    EXPECT_FALSE(view->pea().pea().isAnimating()) << "still while the popover is closed";

    model->popoverWillOpen(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->pea().pea().isAnimating());
    model->updateDisplayOptions(true, true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(view->pea().pea().isAnimating());
    EXPECT_TRUE(view->pea().pea().style().highContrast);

    takeABreak();
    ASSERT_EQ(model->rest().restPhase(), RestPhase::breakTaken);
    EXPECT_EQ(view->titleLabel().text(), QStringLiteral("All rested. Come back whenever 😌"));
}

TEST_F(PopoverViewTest, ThePeaWatchesThePointerAndTakesAPoke) {
    CursorPeaView& pea = view->pea();
    EXPECT_EQ(pea.toolTip(), QStringLiteral("Click me for a wave"));
    EXPECT_EQ(pea.pupil(), std::nullopt) << "the face's own pupils until the pointer comes";
    EXPECT_EQ(pea.pea().pupilOffset(), std::nullopt);

    QEnterEvent enter(QPointF(0, 30), QPointF(0, 30), QPointF(0, 30));
    QCoreApplication::sendEvent(&pea, &enter);
    EXPECT_DOUBLE_EQ(*pea.pea().pupilOffset(), -0.8);
    QMouseEvent move(QEvent::MouseMove, QPointF(32, 40), QPointF(32, 40), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&pea, &move);
    EXPECT_DOUBLE_EQ(*pea.pea().pupilOffset(), 0);
    QMouseEvent right(QEvent::MouseMove, QPointF(60, 2), QPointF(60, 2), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&pea, &right);
    EXPECT_DOUBLE_EQ(*pea.pupil(), 0.8);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&pea, &leave);
    EXPECT_EQ(pea.pupil(), 0.0) << "straight ahead, not back to the face's own";
    EXPECT_EQ(pea.pea().pupilOffset(), 0.0);

    // A click in a corner of the square, away from the pea's body.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&pea, &press);
    QCoreApplication::sendEvent(&pea, &release);
    EXPECT_EQ(model->momentaryFace(), FaceState::grateful);
    EXPECT_TRUE(model->headsUpMessage().has_value());
}

TEST_F(PopoverViewTest, RoastHabitsAndVitalsOpenTheirWindows) {
    model->habits().seedSampleWeek();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->roastButton().toolTip(), QStringLiteral("Roast card…"));
    view->roastButton().click();
    EXPECT_EQ(opened["roast"], 1);

    EXPECT_EQ(view->vitalsLink().text(), QStringLiteral("What changed…"));
    EXPECT_EQ(view->vitalsLink().toolTip(), QStringLiteral("Vitals…"));
    view->vitalsLink().click();
    EXPECT_EQ(opened["vitals"], 1);

    ASSERT_TRUE(shown(view->habitStrip()));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&view->habitStrip(), &press);
    QCoreApplication::sendEvent(&view->habitStrip(), &release);
    EXPECT_EQ(opened["history"], 1);

    view->footer().settingsButton().click();
    EXPECT_EQ(opened["settings"], 1);
}

TEST_F(PopoverViewTest, NoRoastButtonOrWeeklySummaryWithoutTheirWindows) {
    PopoverActions some = actions();
    some.openRoast = nullptr;
    some.openWrapped = nullptr;
    view = std::make_unique<PopoverView>(*model, false, std::move(some), clock());
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    model->habits().seedSampleWeek();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown(view->roastButton()));
    EXPECT_EQ(view->footer().moreMenu().action(MenuRow::Command::roast), nullptr);
    EXPECT_EQ(view->footer().moreMenu().action(MenuRow::Command::wrapped), nullptr);
    EXPECT_NE(view->footer().moreMenu().action(MenuRow::Command::history), nullptr);

    world.now = world.calendar.date(2026, 3, 8, 18, 30, 0);
    model->habits().refreshWrappedOffer(world.now);
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->habits().wrappedReady());
    EXPECT_EQ(view->shownLayout().card, PopoverCard::none) << "nothing to open it with";
}

TEST_F(PopoverViewTest, NotesForAFailedSamplerAndTheDebugReadout) {
    EXPECT_FALSE(shown(view->samplingNote()));
    model->setSimulatingSamplerFailure(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(view->samplingNote()));
    EXPECT_FALSE(shown(view->debugReadout())) << "the status item's popover shows no readout";

    view = make(true);
    model->ingestLoad(50, world.now);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(view->debugReadout()));
    EXPECT_EQ(view->debugReadout().text().toStdString(), model->debugReadout());
}

TEST_F(PopoverViewTest, Screenshots) {
    const QImage empty = screenshot(QStringLiteral("popover-empty.png"));
    EXPECT_FALSE(empty.isNull());
    model->ingestProcesses(fakes::processSample(
        world.now, 2, {{fakes::app("Browser"), 0.2}, {AppKey::system(), 0.1}}));
    const QImage chill = screenshot(QStringLiteral("popover-chill.png"));
    ASSERT_EQ(model->state(), HeatState::chill);
    EXPECT_GT(chill.height(), empty.height()) << "the blame list makes the popover taller";
    heatUp(100);
    model->habits().seedSampleWeek();
    model->habits().startChallenge(ChallengeKind::chillWeek, world.now);
    model->setForcedState(HeatState::meltdown);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-meltdown.png")).isNull());

    model->setForcedState(std::nullopt);
    model->announce("Heads-up: the compiler is cooking again.", std::nullopt, std::nullopt);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-heads-up.png")).isNull());
    outlastHeadsUp();
    model->habits().runEveningCheckNow();
    outlastHeadsUp();
    EXPECT_FALSE(screenshot(QStringLiteral("popover-evening.png")).isNull());
    model->habits().dismissEvening();
    outlastHeadsUp();
    bringReminder();
    EXPECT_FALSE(screenshot(QStringLiteral("popover-reminder.png")).isNull());
    model->reminders().complete();
    outlastHeadsUp();

    model->rest().handleRestEvents(model->rest().coach().promptNow(), false);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-rest-prompt.png")).isNull());
    model->rest().handleRestEvents(model->rest().coach().acceptRest(), false);
    model->ingestLoad(5, world.now);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-nap.png")).isNull());
    model->rest().handleRestEvents(model->rest().coach().cancel(), false);
    model->rest().startCoolDown();
    world.advance(5);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-cool-down.png")).isNull());
    model->rest().stopCoolDown();
    outlastHeadsUp();

    world.now = world.calendar.date(2026, 3, 8, 18, 30, 0);
    model->habits().refreshWrappedOffer(world.now);
    EXPECT_FALSE(screenshot(QStringLiteral("popover-wrapped.png")).isNull());
}

} // namespace
} // namespace halvrick::shelltest

namespace halvrick::shelltest {
namespace {

// Counts, for every widget, the paints and relayouts it gets while it lives.
class PaintCounter : public QObject {
public:
    PaintCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }

    std::set<const QObject*> painted;
    std::set<const QObject*> laidOut;
    // Every event of any kind, to any object.
    int events = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        ++events;
        if (event->type() == QEvent::Paint) {
            painted.insert(watched);
        } else if (event->type() == QEvent::LayoutRequest) {
            laidOut.insert(watched);
        }
        return false;
    }
};

// The popover content in its own window, on screen as the window without a tray is all day.
class PopoverRepaintTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        view = new PopoverView(*model, false, PopoverActions{},
                               WallClock{[this] { return world.now; }, [this] { return world.calendar; }});
        window.setContent(view);
        // A moving pea repaints whenever its timer falls due, as late as a loaded machine runs it: these
        // tests count what the figures repaint.
        model->updateDisplayOptions(true, false);
        model->popoverWillOpen(false);
        window.show();
        heatUp(5);
        for (double cpu : {0.0, 4.0}) {
            world.advance(2);
            model->blame().ingestListing({{7, cpu, "/usr/bin/indexer"}}, world.now);
        }
        settle();
        ASSERT_TRUE(window.windowHandle()->isExposed());
        ASSERT_FALSE(model->blame().systemParts().empty());
        ASSERT_FALSE(view->blameList().systemParts().isHidden());
    }

    // Runs the refresh, the relayouts and the paints that are due, until a turn of the event loop brings
    // no event at all: a change of size climbs one widget a turn, so the number of turns needed is the
    // layout's depth.
    static void settle() {
        for (int i = 0; i < 50; ++i) {
            const PaintCounter turn;
            QCoreApplication::processEvents();
            if (turn.events == 0) {
                return;
            }
        }
    }

    PopupPanel window{false};
    PopoverView* view = nullptr;
};

TEST_F(PopoverRepaintTest, ATickThatChangesNoTextRepaintsNothing) {
    world.advance(1);
    model->ingestLoad(model->cpuLoad(), world.now);
    settle();
    {
        PaintCounter counter;
        view->refresh();
        world.advance(1);
        model->ingestLoad(model->cpuLoad(), world.now);
        settle();
        EXPECT_TRUE(counter.painted.empty()) << counter.painted.size() << " widgets repainted";
        EXPECT_TRUE(counter.laidOut.empty()) << counter.laidOut.size() << " layouts redone";
    }
}

TEST_F(PopoverRepaintTest, AFigureAsWideAsTheLastRepaintsItsLabelWithoutALayout) {
    // Digits of the interface's fonts are all as wide: 5 % and 6 % take the same room.
    world.advance(1);
    model->ingestLoad(5, world.now);
    settle();
    const QString before = view->loadLabel().text();
    PaintCounter counter;
    world.advance(1);
    model->ingestLoad(6, world.now);
    settle();
    ASSERT_NE(view->loadLabel().text(), before);
    EXPECT_TRUE(counter.painted.contains(&view->loadLabel()));
    EXPECT_FALSE(counter.painted.contains(&view->titleLabel()));
    EXPECT_FALSE(counter.painted.contains(&view->blameLineLabel()));
    EXPECT_TRUE(counter.laidOut.empty())
        << counter.laidOut.size() << " layouts redone, wrapped texts and all";
}

TEST_F(PopoverRepaintTest, AWiderFigureGetsTheRoomItNeeds) {
    world.advance(1);
    model->ingestLoad(5, world.now);
    settle();
    const int narrow = view->loadLabel().sizeHint().width();
    world.advance(1);
    model->ingestLoad(100, world.now);
    settle();
    EXPECT_GT(view->loadLabel().width(), narrow);
    EXPECT_GE(view->loadLabel().width(), view->loadLabel().sizeHint().width()) << "never cut short";

    QFont larger = view->loadLabel().font();
    larger.setPixelSize(larger.pixelSize() + 4);
    const_cast<QLabel&>(view->loadLabel()).setFont(larger);
    settle();
    EXPECT_GE(view->loadLabel().width(), view->loadLabel().sizeHint().width()) << "a new font, a new size";
    EXPECT_GE(view->loadLabel().height(), view->loadLabel().sizeHint().height());
}

} // namespace
} // namespace halvrick::shelltest
