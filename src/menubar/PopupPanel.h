#pragma once

#include <QPointer>
#include <QWidget>

namespace halvrick {

// The frame of the popover and of the speech bubble: a borderless panel sized to its content. Every way
// it closes (an outside click or Escape for the popover, hide() for both) ends in closed(), once per
// showing. As the window of a trayless desktop, each showing is a new native window, which the window's
// rules place where the last one stood: Qt keeps what it was told as it made the old one (whether it may
// take the keyboard) and what became of it (minimised).
class PopupPanel : public QWidget {
    Q_OBJECT

public:
    enum class Kind {
        // Closes on any click outside it.
        popover,
        // The popover content as an ordinary window, where the desktop has no tray to open it from.
        window,
        // Floats above other windows without taking the focus or grabbing the pointer from the user's
        // work; it closes only when told to. Its host says its words.
        bubble,
    };

    explicit PopupPanel(Kind kind);
    // As a popover, or as an ordinary window.
    explicit PopupPanel(bool popup = true);

    Kind kind() const { return kind_; }
    // The window of a trayless desktop becomes the popover once a tray comes, and the other way round;
    // a panel on show hides.
    void setKind(Kind kind);
    // The window, minimised, comes back as a new window: a window manager hands the keyboard to
    // a window it brings back from being minimised, whatever the window asks. It takes the keyboard only as
    // Qt::WA_ShowWithoutActivating says, and reports no closing.
    void showAgain();
    // Puts `content` in the panel in place of what it held (the panel owns it from then on; the old
    // content is deleted once control returns to the event loop, as it may be what is calling).
    void setContent(QWidget* content);
    QWidget* content() const { return content_; }
    // A popover opens with the focus on a control that shows, and a screen reader hears it.
    void setVisible(bool visible) override;

signals:
    void closed();
    // The panel took a new size: its layout settles after it is shown, so placement follows this.
    void resized();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Drops the native window, and with it whether the old one was minimised; the next showing makes a new
    // one.
    void renew();

    Kind kind_;
    QPointer<QWidget> content_;
    bool showingAgain_ = false;
};

} // namespace halvrick
