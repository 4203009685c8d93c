#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>

namespace halvrick {

class AppModel;
class PopupPanel;
class WindowWatch;

// The popover content as the program's own window: its home whenever the desktop has no tray for it, at the
// start or once the tray it was in went. It opens without the keyboard, stays while the windows it opens are
// up and through a break (only the person closes it), comes back for a prompt or a reminder come due without
// taking the keyboard, and gives way to a tray that comes. Minimised, it stays so until something comes due.
// Left open all day, it costs what an open popover does only while someone can see it. The status item
// controller makes one over its popover panel and decides when the window opens; main thread only.
class TraylessWindow final : public QObject, private QAbstractNativeEventFilter {
public:
    // Both outlive the window's rules.
    TraylessWindow(PopupPanel& panel, AppModel& model);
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
    // Sees the window manager minimise the window as Qt's X11 plugin does, before Qt acts on it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    // Qt on X11 maps a minimised window again as its size changes, which rows coming and going and the cards
    // do: the layout leaves the window's size alone while it is minimised, and fits it again once it is back.
    void followState();

    PopupPanel& panel_;
    AppModel& model_;
    // Whether anyone can see the window; none while the panel is the popover.
    WindowWatch* watch_ = nullptr;
    // The window manager's state of the window (WM_STATE): iconic while it is minimised.
    std::uint32_t wmState_ = 0;
    bool iconic_ = false;
};

} // namespace halvrick
