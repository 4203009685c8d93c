#include "menubar/StatusItemController.h"

#include "core/HeatState.h"
#include "menubar/HeadsUpView.h"
#include "menubar/MessageKeys.h"
#include "menubar/ModelBubbleInputs.h"
#include "menubar/PopoverLayout.h"
#include "menubar/PopoverView.h"
#include "menubar/PopupPanel.h"
#include "menubar/ReminderBubbleView.h"
#include "menubar/RestPromptView.h"
#include "menubar/SpokenMessages.h"
#include "menubar/StatusItemSurfaces.h"
#include "menubar/TraylessWindow.h"
#include "menubar/PopoverCardSlot.h"
#include "model/AppModel.h"
#include "model/Copy.h"
#include "model/SettingsStore.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/PlainText.h"
#include "ui/Theme.h"
#include "ui/UiLog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <utility>

namespace halvrick {

namespace {

constexpr int bubbleCardWidth = 320;
constexpr int restPromptMargin = 16;
constexpr int reminderMargin = 14;

// A bubble card at the bubble's fixed width, `margin` from its edges.
QWidget* framed(QWidget* view, int margin) {
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(view);
    frame->setFixedWidth(bubbleCardWidth);
    return frame;
}

} // namespace

StatusItemController::StatusItemController(AppModel& model, Windows windows, Desktop desktop)
    : model_(model), windows_(std::move(windows)), desktop_(std::move(desktop)),
      keys_(std::make_shared<MessageKeys>(model_)), spoken_(std::make_shared<SpokenMessages>()), animator_(std::move(desktop_.frameTimer)), popover_(std::make_unique<PopupPanel>(desktop_.popup)),
      bubble_(std::make_unique<PopupPanel>(PopupPanel::Kind::bubble)) {
    // Before any view listens: a message whose notification is on its way waits for the server's answer
    // before a surface says it, and one the server took is not said again.
    const auto followReminder = [this] {
        if (const std::optional<std::string> key = keys_->reminder()) {
            spoken_->followNotification(*key, model_.reminders().notification());
        }
    };
    connect(&model_.reminders(), &ReminderModel::activeChanged, this, followReminder);
    connect(&model_.reminders(), &ReminderModel::notificationAnswered, this, followReminder);
    const auto followPrompt = [this] {
        if (model_.rest().restPhase() == RestPhase::prompting) {
            spoken_->followNotification(keys_->restPrompt(), model_.rest().promptNotification());
        }
    };
    connect(&model_.rest(), &RestModel::restPhaseChanged, this, followPrompt);
    connect(&model_.rest(), &RestModel::promptNotificationAnswered, this, followPrompt);
    // A message whose notification left with its server, and that no other took, is due again here.
    connect(&model_.rest(), &RestModel::promptDueAgain, this,
            [this] { router_->restPhaseChanged(RestPhase::prompting); });
    connect(&model_.reminders(), &ReminderModel::dueAgain, this, [this] { router_->reminderChanged(); });
    // A prompt arriving in the window the person is at is said there as the focus moves onto it; its
    // notification waits for them to leave.
    model_.rest().promptInActiveWindow = [this] { return personAtPopover(); };
    if (!desktop_.scheduler) {
        desktop_.scheduler = std::make_unique<QtScheduler>();
    }
    if (!desktop_.notchScreens) {
        desktop_.notchScreens = std::make_unique<SystemNotchScreenInfo>();
    }
    notchPeek_ = std::make_unique<NotchPeekController>(std::move(desktop_.notchScreens), *desktop_.scheduler);
    inputs_ = std::make_unique<ModelBubbleInputs>(model_.rest(), model_.reminders(), model_.displayOptions(),
                                                  model_.settings());
    surfaces_ = std::make_unique<StatusItemSurfaces>(*this);
    router_ = std::make_unique<BubbleRouter>(*surfaces_, *inputs_, *desktop_.scheduler);

    QPointer<StatusItemController> self(this);
    // The icon's style depends on the options, so they are read before the icons are drawn.
    if (desktop_.displayOptions) {
        updateDisplayOptions();
        desktop_.displayOptions->onChange = [self] {
            if (self) {
                self->updateDisplayOptions();
            }
        };
    }
    MenuBarIcons::shared().prewarm(
        model_.menuBarLoopFaces(),
        PeaStyle{model_.settings().menuBarMonochrome(), model_.displayOptions().increaseContrast()},
        desktop_.tint());

    PopoverActions actions;
    const auto closeThen = [self](std::function<void()> Windows::*open) {
        return [self, open] {
            if (!self) {
                return;
            }
            // The popover gives way to the window it opens; a trayless program's own window stays.
            if (!self->trayless_->isHome()) {
                self->closePopover();
            }
            if (self->windows_.*open) {
                (self->windows_.*open)();
            }
        };
    };
    actions.openSettings = closeThen(&Windows::showSettings);
    actions.openHistory = closeThen(&Windows::showHistory);
    actions.openVitals = closeThen(&Windows::showVitals);
    actions.openRoast = closeThen(&Windows::showRoast);
    actions.openWrapped = closeThen(&Windows::showWrapped);
    actions.openSampleWrapped = closeThen(&Windows::showSampleWrapped);
    actions.openArtworkLab = closeThen(&Windows::showArtworkLab);
    popoverView_ = new PopoverView(model_, actions);
    popoverView_->cardSlot().shareSpeech(spoken_, keys_);
    popover_->setContent(popoverView_);
    trayless_ = std::make_unique<TraylessWindow>(
        *popover_, TraylessWindow::Hooks{[&model = model_](bool watched) { model.setPopoverWatched(watched); },
                                         [] { QCoreApplication::quit(); }, desktop_.screens});
    connect(popover_.get(), &PopupPanel::closed, this, &StatusItemController::popoverDidClose);
    connect(bubble_.get(), &PopupPanel::closed, this, &StatusItemController::bubbleDidClose);
    // A layout that settles after the panel is shown changes its size: it is placed again from that.
    connect(bubble_.get(), &PopupPanel::resized, this, [this] { placeAgain(*bubble_); });
    connect(popover_.get(), &PopupPanel::resized, this, [this] {
        if (desktop_.popup) {
            placeAgain(*popover_);
        }
    });

    animator_.setIcon = [self](const QIcon& icon) {
        if (self && self->desktop_.tray) {
            self->desktop_.tray->setIcon(icon);
        }
    };
    animator_.setIconsAhead = [self](const std::vector<TimedIcon>& icons) {
        return self && self->desktop_.tray && self->desktop_.tray->setIconsAhead(icons);
    };

    model_.onMenuFaceChange = [self](const PeaFace&) {
        if (self) {
            self->refreshIcon();
        }
    };
    model_.onHeadsUp = [self](const std::string& text, const PeaFace& face, double duration) {
        if (self) {
            self->showHeadsUp(text, face, duration);
        }
    };
    model_.rest().onRestPhaseChange = [self](RestPhase phase) {
        if (self) {
            self->restPhaseChanged(phase);
        }
    };
    model_.reminders().onReminder = [self] {
        if (self) {
            self->reminderChanged();
        }
    };
    // The settings' first values need no refresh, the first CPU figure does.
    connect(&model_, &AppModel::cpuLoadChanged, this, &StatusItemController::updateCPUTitle,
            Qt::QueuedConnection);
    connect(&model_.settings(), &SettingsStore::menuBarMonochromeChanged, this, &StatusItemController::refreshIcon,
            Qt::QueuedConnection);
    connect(&model_.settings(), &SettingsStore::menuBarDisplayChanged, this, &StatusItemController::refreshIcon,
            Qt::QueuedConnection);

    StatusMenu::Actions menuActions;
    menuActions.windows = actions;
    menuActions.showPopover = [self] {
        if (self) {
            self->showPopover();
        }
    };
    statusMenu_ = std::make_unique<StatusMenu>(model_, std::move(menuActions),
                                               [self] { return self && self->menuOffersDebug(); });
    connect(statusMenu_.get(), &QMenu::aboutToHide, this, [this] { menuPoppedHere_ = false; });
    if (desktop_.tray) {
        attachTray();
    }

    // Quit reaches the application object before any window closes.
    QCoreApplication::instance()->installEventFilter(this);

    refreshIcon();
    QMetaObject::invokeMethod(this, &StatusItemController::updateCPUTitle, Qt::QueuedConnection);
    if (desktop_.trayWatch) {
        desktop_.trayWatch->onTray = [self](std::unique_ptr<TrayPresence> tray) {
            if (self) {
                self->adoptTray(std::move(tray));
            }
        };
        desktop_.trayWatch->onTrayGone = [self] {
            if (self) {
                self->loseTray();
            }
        };
    }
    if (!desktop_.tray) {
        // Nothing to click: the popover content stays reachable as a window. Opened at launch, often at
        // login, it takes no focus from what the user is doing.
        becomeWindow(desktop_.modifiers().testFlag(Qt::AltModifier));
    } else if (!hasTray()) {
        awaitTaking();
    }
}

void StatusItemController::awaitTaking() {
    QPointer<StatusItemController> self(this);
    desktop_.scheduler->after(std::chrono::duration<double>(trayTakingBound).count(), [self] {
        if (self && self->desktop_.tray && !self->hasTray() && !self->trayless_->isHome()) {
            qCWarning(uiLog) << "The tray has not taken the icon: Halvrick opens as a window instead.";
            self->closePopover();
            self->becomeWindow(false);
        }
    });
}

void StatusItemController::becomeWindow(bool altHeld) {
    desktop_.popup = false;
    trayless_->takeOver();
    openPopover(altHeld, false);
}

void StatusItemController::attachTray() {
    QPointer<StatusItemController> self(this);
    desktop_.tray->onClick = [self](TrayPresence::Click click) {
        if (self) {
            self->handleClick(click, self->desktop_.modifiers());
        }
    };
    desktop_.tray->setContextMenu(statusMenu_.get());
    // A bubble on show follows the icon the tray took in after it came up.
    desktop_.tray->onPlaced = [self] {
        if (self) {
            self->placeAgain(*self->bubble_);
        }
    };
    desktop_.tray->onTaken = [self] {
        if (self) {
            self->trayTook();
        }
    };
}

void StatusItemController::detachTray() {
    desktop_.tray->onClick = nullptr;
    desktop_.tray->onPlaced = nullptr;
    desktop_.tray->onTaken = nullptr;
    desktop_.tray->setContextMenu(nullptr);
}

void StatusItemController::adoptTray(std::unique_ptr<TrayPresence> tray) {
    if (router_->isStopped()) {
        return;
    }
    // A tray that took the place of the one there: nothing of the old one is used again.
    if (desktop_.tray) {
        detachTray();
    }
    desktop_.tray = std::move(tray);
    attachTray();
    desktop_.tray->setToolTip(toolTip_);
    // The new tray is handed the icon on show, whatever the last one showed.
    animator_.show({});
    if (hasTray()) {
        trayTook();
        return;
    }
    refreshIcon();
    // The window stays until the tray takes the icon; the popover of the tray before waits a moment.
    if (!trayless_->isHome()) {
        awaitTaking();
    }
}

void StatusItemController::trayTook() {
    if (router_->isStopped()) {
        return;
    }
    desktop_.popup = true;
    refreshIcon();
    // The window gives way to the popover; a prompt or a reminder it showed goes into the bubble.
    trayless_->giveWay();
}

void StatusItemController::loseTray() {
    if (!desktop_.tray || router_->isStopped()) {
        return;
    }
    // Nothing of the tray that went is used again: the icon, its place, its window.
    detachTray();
    desktop_.tray.reset();
    lastAnchor_.reset();
    animator_.show({});
    // A tray that never took the icon leaves the window as it is.
    if (!trayless_->isHome()) {
        // What the popover, the bubble or the peek showed, the window's cards show: it closes them.
        closePopover();
        becomeWindow(false);
    }
}

StatusItemController::~StatusItemController() {
    // Panels still on screen close as they are destroyed, after the parts their closing reaches.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
    disconnect(popover_.get(), nullptr, this, nullptr);
    disconnect(bubble_.get(), nullptr, this, nullptr);
    model_.onMenuFaceChange = nullptr;
    model_.onHeadsUp = nullptr;
    model_.rest().onRestPhaseChange = nullptr;
    model_.rest().promptInActiveWindow = nullptr;
    model_.reminders().onReminder = nullptr;
    if (desktop_.displayOptions) {
        desktop_.displayOptions->onChange = nullptr;
    }
    animator_.setIcon = nullptr;
    animator_.setIconsAhead = nullptr;
    if (desktop_.tray) {
        detachTray();
    }
    if (desktop_.trayWatch) {
        desktop_.trayWatch->onTray = nullptr;
        desktop_.trayWatch->onTrayGone = nullptr;
    }
}

void StatusItemController::prepareToQuit() {
    router_->stop();
    closePopover();
}

bool StatusItemController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        prepareToQuit();
    }
    // The person went to another program or window, or minimised the window.
    if ((event->type() == QEvent::WindowDeactivate || event->type() == QEvent::WindowStateChange) &&
        watched == popover_.get()) {
        followPersonAway();
    }
    return false;
}

bool StatusItemController::personAtPopover() const {
    return isPopoverShown() && popover_->isActiveWindow();
}

void StatusItemController::followPersonAway() {
    if (!router_->isStopped() && !personAtPopover()) {
        model_.rest().sendHeldRestPrompt();
    }
}

void StatusItemController::handleClick(TrayPresence::Click click, Qt::KeyboardModifiers modifiers) {
    if (click != TrayPresence::Click::trigger) {
        // The tray shows the context menu itself.
        return;
    }
    cursorAtClick_ = desktop_.cursor();
    if (modifiers.testFlag(Qt::ControlModifier)) {
        menuAltHeld_ = modifiers.testFlag(Qt::AltModifier);
        menuPoppedHere_ = true;
        statusMenu_->refresh();
        statusMenu_->popup(cursorAtClick_.value_or(QPoint()));
        return;
    }
    menuAltHeld_ = false;
    if (isPopoverShown()) {
        closePopover();
        return;
    }
    if (popoverClosedAt_ && desktop_.monotonic() - *popoverClosedAt_ < reopenGuard) {
        return;
    }
    showPopover(modifiers.testFlag(Qt::AltModifier));
}

void StatusItemController::showPopover() { showPopover(desktop_.modifiers().testFlag(Qt::AltModifier)); }

void StatusItemController::openPopover(bool altHeld, bool activate) {
    if (trayless_->isMinimised()) {
        // Its cards followed the model meanwhile.
        trayless_->bringBack(activate);
        return;
    }
    if (isPopoverShown()) {
        return;
    }
    model_.popoverWillOpen(altHeld || desktop_.debugAlwaysUnlocked);
    // Before the refresh: a card in a window that opens without the keyboard is said, not focused unheard.
    popover_->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    popoverView_->refresh();
    if (desktop_.popup) {
        place(*popover_, cursorAtClick_);
    } else {
        popover_->adjustSize();
    }
    cursorAtClick_.reset();
    popover_->show();
    popover_->raise();
    if (activate) {
        popover_->activateWindow();
    }
    // A bubble or a peek never stays up beside the popover.
    router_->closeBubble();
    notchPeek_->close();
}

void StatusItemController::closePopover() {
    if (popover_->isVisible()) {
        popover_->hide();
    }
}

bool StatusItemController::isPopoverShown() const {
    return popover_->isVisible() && !trayless_->isMinimised();
}

void StatusItemController::popoverDidClose() {
    popoverClosedAt_ = desktop_.monotonic();
    model_.popoverDidClose();
    // A prompt or a reminder that the popover's cards showed, or that came while it was open.
    router_->popoverDidClose();
    if (router_->isStopped()) {
        return;
    }
    // The prompt's notification goes out if the popover held it back. Where no bubble takes the prompt, the
    // notification is the one place left for it: it comes up again if it was closed.
    if (showsBubbles()) {
        followPersonAway();
    } else {
        model_.rest().repostRestPrompt();
    }
}

void StatusItemController::showHeadsUp(const std::string& message, const PeaFace& face, double duration) {
    // The model's own heads-up has its count; a line handed in directly is one of its own.
    const std::optional<std::string> modelKey = keys_->headsUp();
    headsUpKey_ = modelKey && model_.headsUpMessage() == message
                      ? *modelKey
                      : "headsUp:direct#" + std::to_string(++directHeadsUps_);
    if (router_->showHeadsUp(message, face, duration)) {
        // The bubble said it as it showed; the peek says its own.
        spoken_->markSaid(headsUpKey_);
        return;
    }
    // Without bubbles the notification carries it, unless the open popover already shows it. With the
    // switch off, or no server taking it, nothing said it: it stays unsaid until a window says it (the
    // popover opening on it).
    if (!showsBubbles() && !showsHeadsUpCard()) {
        const std::string key = headsUpKey_;
        const bool sent =
            model_.notifyHeadsUp(message, [self = QPointer<StatusItemController>(this), key](bool shown) {
                if (self) {
                    self->spoken_->followNotification(
                        key, shown ? NotificationAnswer::shown : NotificationAnswer::refused);
                }
            });
        if (sent) {
            spoken_->followNotification(key, NotificationAnswer::awaited);
        }
    }
    if (router_->isStopped()) {
        return;
    }
    // Dropped from the bubble: the open popover shows it as a card (or, during a break or a cool-down,
    // nowhere), or a prompt or reminder holds the bubble. Said from the window on show all the same, once
    // a notification on its way proves to have said nothing.
    QWidget* speaker = isPopoverShown() ? static_cast<QWidget*>(popoverView_)
                       : bubble_->isVisible() ? static_cast<QWidget*>(bubble_.get())
                                              : nullptr;
    if (speaker) {
        AccessibleAnnouncer announcer(*speaker);
        spoken_->say(headsUpKey_, QString::fromStdString(message), announcer);
    }
}

void StatusItemController::presentBubble(BubbleContent content, const std::optional<HeadsUpCard>& headsUp) {
    QWidget* view = nullptr;
    switch (content) {
    case BubbleContent::none:
        return;
    case BubbleContent::headsUp:
        if (!headsUp) {
            return;
        }
        view = new HeadsUpView(headsUp->message, headsUp->face, headsUp->style, headsUp->animate,
                               headsUp->onTap);
        break;
    case BubbleContent::restPrompt:
        view = framed(new RestPromptView(model_), restPromptMargin);
        break;
    case BubbleContent::reminder: {
        auto* reminder = new ReminderBubbleView(model_.reminders(), model_.displayOptions());
        // However long the reminder, its buttons stay on the screen (the panel's frame takes a pixel on
        // either side).
        const std::optional<QRect> area = PopoverPlacement::availableArea(placementRequest(std::nullopt));
        reminder->setFitHeight(area ? std::optional(area->height() - 2 - 2 * reminderMargin) : std::nullopt);
        view = framed(reminder, reminderMargin);
        break;
    }
    }
    bubble_->setContent(view);
    // A bubble on show stays under the icon; only its size follows the new content.
    place(*bubble_, std::nullopt);
    if (!bubble_->isVisible()) {
        bubble_->show();
    }

    std::optional<std::string> key;
    QString text;
    switch (content) {
    case BubbleContent::none:
        break;
    case BubbleContent::headsUp:
        key = headsUpKey_;
        text = headsUp->message;
        break;
    case BubbleContent::restPrompt:
        key = keys_->restPrompt();
        text = Accessibility::shownText(*view);
        break;
    case BubbleContent::reminder:
        key = keys_->reminder();
        text = popoverView_->cardSlot().spokenText(PopoverCard::reminder);
        break;
    }
    // The window is named by its words while it shows them.
    const QString name = PlainText::shown(text.simplified());
    if (bubble_->accessibleName() != name) {
        bubble_->setAccessibleName(name);
    }
    if (key) {
        AccessibleAnnouncer announcer(*bubble_);
        spoken_->say(*key, text, announcer);
    }
}

void StatusItemController::bubbleDidClose() {
    // Its notification keeps its words: a reader may still be asking for them.
    if (!bubble_->accessibleName().isEmpty()) {
        bubble_->setAccessibleName(QString());
    }
    router_->bubbleDidClose();
}

bool StatusItemController::showsHeadsUpCard() const {
    // The window of a trayless desktop counts only while someone is at it (the model's open popover).
    return isPopoverShown() && model_.isPopoverOpen() &&
           popoverLayout(PopoverSnapshot::of(model_, false)).card == PopoverCard::headsUp;
}

PopoverPlacement::Request StatusItemController::placementRequest(const std::optional<QPoint>& cursor) const {
    PopoverPlacement::Request request;
    if (desktop_.tray) {
        request.trayGeometry = desktop_.tray->geometry();
    }
    request.cursorAtClick = cursor;
    // Heads-ups and reminders arrive without a click: the last anchor stands in for it.
    request.lastAnchor = lastAnchor_;
    request.screens = desktop_.screens();
    return request;
}

void StatusItemController::place(PopupPanel& panel, const std::optional<QPoint>& cursor) {
    PopoverPlacement::Request request = placementRequest(cursor);
    if (&panel == popover_.get()) {
        const std::optional<QRect> area = PopoverPlacement::availableArea(request);
        // The panel's frame takes a pixel on either side.
        popoverView_->setFitHeight(area ? std::optional(area->height() - 2) : std::nullopt);
    }
    // The size the layout settles on, not the one the panel had before its new content.
    panel.layout()->activate();
    panel.adjustSize();
    request.size = panel.size();
    const PopoverPlacement::Placement placement = PopoverPlacement::place(request);
    lastAnchor_ = placement.anchor;
    panel.move(placement.topLeft);
}

void StatusItemController::placeAgain(PopupPanel& panel) {
    if (!panel.isVisible()) {
        return;
    }
    PopoverPlacement::Request request = placementRequest(std::nullopt);
    request.size = panel.size();
    panel.move(PopoverPlacement::place(request).topLeft);
}

void StatusItemController::updateDisplayOptions() {
    const DisplayOptions options = desktop_.displayOptions->current();
    model_.updateDisplayOptions(options.reduceMotion, options.increaseContrast);
    // Every window's secondary text follows.
    Theme::setIncreaseContrast(model_.displayOptions().increaseContrast());
}

bool StatusItemController::debugUnlocked() const {
    return desktop_.debugAlwaysUnlocked || model_.debugUnlocked() || menuAltHeld_;
}

bool StatusItemController::menuOffersDebug() const {
    if (desktop_.debugAlwaysUnlocked) {
        return true;
    }
    // A tray host shows the menu on a right click by itself: the keys held now are that click's.
    return menuPoppedHere_ ? menuAltHeld_ : desktop_.modifiers().testFlag(Qt::AltModifier);
}

std::vector<QIcon> StatusItemController::composeFrames() {
    return composer_.frames(
        model_.menuBarFrames(), model_.settings().menuBarDisplay(), model_.cpuLoad(),
        PeaStyle{model_.settings().menuBarMonochrome(), model_.displayOptions().increaseContrast()},
        desktop_.tint());
}

void StatusItemController::refreshIcon() {
    updateToolTip();
    // Without a tray nobody sees the icon, and its loop would wake the program for nothing. A tray that has
    // not taken the icon yet is handed one still frame to take.
    if (hasTray()) {
        animator_.show(composeFrames());
    } else if (const std::vector<QIcon> frames = desktop_.tray ? composeFrames() : std::vector<QIcon>();
               !frames.empty()) {
        desktop_.tray->setIcon(frames.front());
    }
}

void StatusItemController::updateCPUTitle() {
    updateToolTip();
    if (hasTray() && model_.settings().menuBarDisplay() != MenuBarDisplay::face) {
        animator_.replaceFrames(composeFrames());
    }
}

void StatusItemController::updateToolTip() {
    const QString text = TrayIconComposer::toolTip(model_.state(), model_.settings().menuBarDisplay(), model_.cpuLoad());
    if (text == toolTip_) {
        return;
    }
    toolTip_ = text;
    if (desktop_.tray) {
        desktop_.tray->setToolTip(text);
    }
}

} // namespace halvrick
