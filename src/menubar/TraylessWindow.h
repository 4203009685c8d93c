#pragma once

#include "menubar/PopoverPlacement.h"

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QMessageBox;

namespace halvrick {

class PopupPanel;
class WindowWatch;

// The popover content as the program's own window: its home whenever the desktop has no tray for it, at the
// start or once the tray it was in went. It opens without the keyboard, stays while the windows it opens are
// up and through a break (only the person closes it), comes back for a prompt or a reminder come due without
// taking the keyboard, and gives way to a tray that comes. Minimised, it stays so until something comes due.
// Each time it comes back its frame stands where it stood, and growing with its content it keeps its frame
// inside the screen's available area, moving up rather than past the bottom. The first time in a run that
// the person closes it, a note says where the program went, how to open it sooner and how to quit it. Left
// open all day, it costs what an open popover does only while someone can see it. The status item
// controller makes one over its popover panel and decides when the window opens; main thread only.
class TraylessWindow final : public QObject, private QAbstractNativeEventFilter {
public:
    // What the window's rules tell the program.
    struct Hooks {
        // Whether someone can see the window, each time that changes.
        std::function<void(bool watched)> watched;
        // The person chose to quit in the note the closed window leaves.
        std::function<void()> quit;
        // The screens, the primary first, whose available areas the window's frame keeps inside.
        std::function<std::vector<PopoverPlacement::ScreenArea>()> screens;
    };

    // The panel outlives the window's rules.
    TraylessWindow(PopupPanel& panel, Hooks hooks);
    ~TraylessWindow() override;

    // Whether the panel is the program's window now.
    bool isHome() const { return watch_ != nullptr; }
    // No tray holds the program: the panel becomes its window, closed until it is opened.
    void takeOver();
    // A tray came: the window closes, reporting so, and the panel becomes the popover.
    void giveWay();
    // The window is on show, minimised.
    bool isMinimised() const;
    // Brings the minimised window back where it was, taking the keyboard only when `activate`.
    void bringBack(bool activate);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sees the window manager minimise the window as Qt's X11 plugin does, before Qt acts on it, and where
    // it puts the window and what its frame adds.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Qt on X11 maps a minimised window again as its size changes, which rows coming and going and the cards
    // do: the layout leaves the window's size alone while it is minimised, and fits it again once it is back.
    void followState();
    // The person closed the window: the first time in the run, a note says where the program went.
    void tellWhereItWent();
    void closeNote();
    // Moves the window to `client` (where its inside goes), or as near as keeps its frame inside its
    // screen's available area.
    void place(QRect client);
    // The frame's margins the window manager set on the window (_NET_FRAME_EXTENTS).
    void readFrameExtents(std::uint32_t window);

    PopupPanel& panel_;
    Hooks hooks_;
    // Whether anyone can see the window; none while the panel is the popover.
    WindowWatch* watch_ = nullptr;
    // The window manager's state of the window (WM_STATE): iconic while it is minimised.
    std::uint32_t wmState_ = 0;
    std::uint32_t frameExtents_ = 0;
    bool iconic_ = false;
    // Where the window's inside last stood on show, as the window manager said or as it was placed, and what
    // its frame adds around it. Each showing is a new native window: asked for the same place with static
    // gravity (Qt's own for a position given to a window it made), the window manager frames it where the
    // last one was. Qt's own idea of where the window stands is not used: as a new window is framed it
    // passes through the places its frame takes on the way, and Qt moves it back there as it resizes it.
    std::optional<QPoint> client_;
    QMargins margins_;
    // Said once a run; open until the person answers it or the window comes back.
    bool told_ = false;
    QPointer<QMessageBox> note_;
};

} // namespace halvrick
