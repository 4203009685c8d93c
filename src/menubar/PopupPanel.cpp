#include "menubar/PopupPanel.h"

#include "ui/Accessibility.h"

#include <QApplication>
#include <QHideEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace halvrick {

namespace {

Qt::WindowFlags flagsFor(PopupPanel::Kind kind) {
    switch (kind) {
    case PopupPanel::Kind::popover:
        return Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    case PopupPanel::Kind::window:
        return Qt::Window;
    case PopupPanel::Kind::bubble:
        // Not a popup: a popup grabs the pointer.
        return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
               Qt::NoDropShadowWindowHint;
    }
    return Qt::Window;
}

} // namespace

PopupPanel::PopupPanel(Kind kind) : QWidget(nullptr, flagsFor(kind)), kind_(kind) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The popup's title is read by screen readers alone.
    if (kind != Kind::bubble) {
        setWindowTitle(QStringLiteral("Halvrick"));
    }
    if (kind == Kind::bubble) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }
}

PopupPanel::PopupPanel(bool popup) : PopupPanel(popup ? Kind::popover : Kind::window) {}

void PopupPanel::setKind(Kind kind) {
    if (kind == kind_) {
        return;
    }
    hide();
    kind_ = kind;
    setWindowFlags(flagsFor(kind));
    // Made anew as the new kind asks, placed as that kind is.
    renew();
}

void PopupPanel::showAgain() {
    showingAgain_ = true;
    hide();
    show();
    showingAgain_ = false;
}

void PopupPanel::renew() {
    // New flags leave Qt's window in place, no longer counted as made.
    if (testAttribute(Qt::WA_WState_Created) || windowHandle() != nullptr) {
        destroy();
    }
    if (isMinimized()) {
        // The widget's state alone: telling Qt's window would make one, or on X11 map the old one again.
        overrideWindowState(windowState() & ~Qt::WindowMinimized);
    }
}

void PopupPanel::setContent(QWidget* content) {
    if (content_) {
        layout()->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = content;
    if (content_) {
        layout()->addWidget(content_);
    }
}

void PopupPanel::setVisible(bool visible) {
    if (visible && kind_ == Kind::window && !isVisible()) {
        renew();
    }
    if (!visible || isVisible() || kind_ != Kind::popover || testAttribute(Qt::WA_ShowWithoutActivating)) {
        QWidget::setVisible(visible);
        return;
    }
    // Qt gives an opening popup the focus it kept: that must be a control still on show, placed before.
    Accessibility::focusFirstControl(*this);
    QWidget* const before = QApplication::focusWidget();
    QWidget::setVisible(true);
    // Opened on the very focus it closed with, the popup gets no focus event from Qt.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus == before && isAncestorOf(focus)) {
        Accessibility::sayFocus(*focus);
    }
}

void PopupPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (kind_ == Kind::window && !testAttribute(Qt::WA_ShowWithoutActivating)) {
        // A window's first Tab stop may be a nameless pane; it reads its focus out as it is activated.
        Accessibility::focusFirstControl(*this);
    }
}

void PopupPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (kind_ == Kind::popover) {
        Accessibility::sayPopupClosed(*this);
    }
    if (!event->spontaneous() && !showingAgain_) {
        emit closed();
    }
}

void PopupPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}

void PopupPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (windowFlags().testFlag(Qt::FramelessWindowHint)) {
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace halvrick
