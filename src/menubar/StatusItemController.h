#pragma once

#include "core/PeaFace.h"
#include "core/RestPhase.h"
#include "menubar/BubbleRouter.h"
#include "menubar/NotchPeekController.h"
#include "menubar/PopoverPlacement.h"
#include "menubar/StatusItemDesktop.h"
#include "menubar/StatusMenu.h"
#include "menubar/TrayIconAnimator.h"
#include "menubar/TrayIconComposer.h"
#include "sampling/NotificationService.h"

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

class AppModel;
class MessageKeys;
class ModelBubbleInputs;
class PopoverView;
class PopupPanel;
class SettingsStore;
class SpokenMessages;
class StatusItemSurfaces;
class TraylessWindow;

// The application's presence in the tray: the animated icon, its tooltip, the popover a click opens,
// the speech bubble and the notch peek the pea talks through, and the tray menu. Made once at launch,
// after the model and the window controllers; lives as long as the process. Main thread only.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // A click on the tray icon that lands this soon after the popover closed is the click that closed
    // it (the popup closes on the press, the tray reports the release): it must not reopen it.
    static constexpr std::chrono::milliseconds reopenGuard{300};
    // A tray there at the start takes the icon within moments; one that has not by then leaves the program
    // as if there were none, and the window opens.
    static constexpr std::chrono::seconds trayTakingBound{5};

    // The windows the tray and the popover open; the window controllers live above this library.
    struct Windows {
        std::function<void()> showSettings;
        std::function<void()> showHistory;
        std::function<void()> showVitals;
        std::function<void()> showRoast;
        // The weekly summary of the last seven days, and the one with demonstration figures.
        std::function<void()> showWrapped;
        std::function<void()> showSampleWrapped;
        // A default, so hosts may leave the developer's lab out.
        std::function<void()> showArtworkLab;
    };

    // The desktop as the controller sees it; tests hand in fakes.
    using Desktop = StatusItemDesktop;

    StatusItemController(AppModel& model, Windows windows, Desktop desktop);
    ~StatusItemController() override;

    // A click on the tray icon, with the modifier keys held at that moment.
    void handleClick(TrayPresence::Click click, Qt::KeyboardModifiers modifiers);
    // Opens the popover (nothing when it is open), or brings the trayless window back from being minimised.
    // Also the target of a tapped notification and of the first-run window's completion.
    void showPopover();
    // With Alt held the popover opens with the debug items unlocked.
    void showPopover(bool altHeld) { openPopover(altHeld, true); }
    void closePopover();
    // The popover, or the trayless window, is on show (not minimised).
    bool isPopoverShown() const;

    // Rebuilds the icon loop from the model: frames, timer and tooltip.
    void refreshIcon();
    // The CPU figure changed: redraws the figure in the frames and the tooltip only.
    void updateCPUTitle();

    // The model's heads-up, rest-phase and reminder callbacks. A heads-up that no bubble or peek shows
    // is said all the same, from the popover's or the bubble's window, unless a notification carries it.
    void showHeadsUp(const std::string& message, const PeaFace& face, double duration);
    void restPhaseChanged(RestPhase phase) { router_->restPhaseChanged(phase); }
    void reminderChanged() { router_->reminderChanged(); }
    // Shows the model's active reminder in the bubble when nothing outranks it.
    void showReminderIfPossible() { router_->showReminderIfPossible(); }
    void closeBubble() { router_->closeBubble(); }
    BubbleContent bubbleContent() const { return router_->bubbleContent(); }
    // Whether the open popover shows the model's heads-up as its card, where someone can see it.
    bool showsHeadsUpCard() const;

    AppModel& model() const { return model_; }
    // The menu the tray shows, kept current from the model (also popped by Ctrl+click).
    StatusMenu& statusMenu() { return *statusMenu_; }
    PopoverView& popoverView() const { return *popoverView_; }
    PopupPanel& popoverPanel() const { return *popover_; }
    PopupPanel& bubblePanel() const { return *bubble_; }
    const NotchPeekController& notchPeek() const { return *notchPeek_; }
    const TrayIconAnimator& animator() const { return animator_; }
    // A tray holds the icon: one found counts only once it has taken the icon, and the window stays until then.
    bool hasTray() const { return desktop_.tray != nullptr && desktop_.tray->isTaken(); }
    // A tray was found, at the start or since, whether or not it has taken the icon.
    bool foundTray() const { return desktop_.tray != nullptr; }
    // Whether the pea can talk in bubbles here (a tray to hang them from, a desktop that places them).
    bool showsBubbles() const { return hasTray() && desktop_.bubbles; }
    // Whether the Debug submenu is offered: HALVRICK_DEBUG, or Alt held when the popover last opened or
    // the menu was popped.
    bool debugUnlocked() const;
    // Whether the tray menu now on its way offers the Debug submenu: HALVRICK_DEBUG, or Alt held on the
    // click that shows it (never an Alt held on some earlier click).
    bool menuOffersDebug() const;
    const QString& toolTip() const { return toolTip_; }
    // What a screen reader was told of the pea's messages, shared by the bubble and the popover's cards.
    const SpokenMessages& spokenMessages() const { return *spoken_; }

    // The application is quitting (any road: the menu, a signal, the session ending): bubble routing
    // stops before Qt closes the windows, and the popover and every bubble close for good.
    void prepareToQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The router's surfaces are the controller's own windows.
    friend class StatusItemSurfaces;

    void popoverDidClose();
    // The popover, or the trayless window, is on show and has the keyboard: the person is at it.
    bool personAtPopover() const;
    // The person may have left the popover or the window: a prompt it said as it came, held back from its
    // notification then and still unanswered, goes out now.
    void followPersonAway();
    // The icon's clicks and menu go to the tray, and come back from it.
    void attachTray();
    void detachTray();
    // A tray came after the start, or in place of the one that went: the program is in it as if it had been
    // there from the start.
    void adoptTray(std::unique_ptr<TrayPresence> tray);
    // The tray took the icon: the window gives way to the popover.
    void trayTook();
    // A tray that has not taken the icon within trayTakingBound leaves the program as if there were none.
    void awaitTaking();
    // The tray went: the window is the program's home again, as if there had been no tray at the start.
    void loseTray();
    // The panel becomes the program's window and opens without the keyboard.
    void becomeWindow(bool altHeld);
    // `activate`: the window takes the focus, as it should when the user asked for it.
    void openPopover(bool altHeld, bool activate);
    // Puts the view of `content` into the bubble, placed under the tray icon, and says its message unless
    // it was said (a reminder coming back after the popover closed was).
    void presentBubble(BubbleContent content, const std::optional<HeadsUpCard>& headsUp);
    // The bubble closed: its words go with it.
    void bubbleDidClose();
    // Places a panel from its final size inside the free area of its screen; `cursor` is the pointer
    // at the click that opens it, if any.
    void place(PopupPanel& panel, const std::optional<QPoint>& cursor);
    // The panel on show took a new size: the same anchor, the new size.
    void placeAgain(PopupPanel& panel);
    PopoverPlacement::Request placementRequest(const std::optional<QPoint>& cursor) const;
    void updateDisplayOptions();
    std::vector<QIcon> composeFrames();
    void updateToolTip();

    AppModel& model_;
    Windows windows_;
    Desktop desktop_;
    // Made before the views, so that a message's identity is counted before any view shows it.
    std::shared_ptr<MessageKeys> keys_;
    std::shared_ptr<SpokenMessages> spoken_;
    // The heads-up on its way to a surface.
    std::string headsUpKey_;
    std::uint64_t directHeadsUps_ = 0;
    TrayIconComposer composer_;
    TrayIconAnimator animator_;
    std::unique_ptr<PopupPanel> popover_;
    PopoverView* popoverView_ = nullptr;
    // The rules of the window the popover content stays open in while there is no tray.
    std::unique_ptr<TraylessWindow> trayless_;
    std::unique_ptr<PopupPanel> bubble_;
    std::unique_ptr<NotchPeekController> notchPeek_;
    std::unique_ptr<ModelBubbleInputs> inputs_;
    std::unique_ptr<StatusItemSurfaces> surfaces_;
    std::unique_ptr<BubbleRouter> router_;
    std::unique_ptr<StatusMenu> statusMenu_;
    std::optional<QRect> lastAnchor_;
    std::optional<QPoint> cursorAtClick_;
    std::optional<std::chrono::steady_clock::time_point> popoverClosedAt_;
    QString toolTip_;
    // Alt held on the Ctrl+click that popped the menu.
    bool menuAltHeld_ = false;
    // The menu on show was popped by a Ctrl+click here, not by the tray host.
    bool menuPoppedHere_ = false;
};

} // namespace halvrick
