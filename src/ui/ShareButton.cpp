/*
 * Renders a file on each click and offers it in a fresh menu of three actions. share asks
 * makeFile_ for a path and stops when there is none; "Copy Image" fills the clipboard through
 * clipboardData, while "Open" and "Show in Folder" go through openUrl_, whose failure is shown as
 * a tooltip at the pointer and announced to screen readers. byPointer_ is true only while a mouse
 * release is being handled, so a menu opened by the pointer starts on no item and one opened by
 * keys starts on its first item.
 */
#include "ui/ShareButton.h"

#include "storage/ProgramStarter.h"
#include "ui/Announcer.h"
#include "ui/MenuButton.h"
#include "ui/MenuChain.h"

#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QToolTip>
#include <QUrl>

namespace halvrick {

ShareButton::ShareButton(const QString& title, MakeFile makeFile, QWidget* parent)
    : QPushButton(title, parent), makeFile_(std::move(makeFile)), openUrl_(&ProgramStarter::openUrl) {
    // Not auto-default, so in a dialog the button does not become the default that Return presses
    // when it takes the focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &ShareButton::share);
}

void ShareButton::setMakeFile(MakeFile makeFile) {
    makeFile_ = std::move(makeFile);
}

void ShareButton::setOpenUrl(OpenUrl openUrl) {
    openUrl_ = std::move(openUrl);
}

void ShareButton::open(const QUrl& url, const char* failure) {
    if (!openUrl_(url)) {
        const QString line = QString::fromUtf8(failure);
        QToolTip::showText(QCursor::pos(), line, this);
        // A reader leaves a tooltip of the pointer unsaid.
        AccessibleAnnouncer(*this).announce(line);
    }
}

// The caller owns the returned object; QClipboard::setMimeData takes it over. When the file cannot
// be read, only the uri-list is set.
QMimeData* ShareButton::clipboardData(const QString& path) {
    auto* data = new QMimeData;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        data->setData(QStringLiteral("image/png"), bytes);
        data->setImageData(QImage::fromData(bytes, "PNG"));
    }
    // Named as the folder was given: a name through this process's handle on it ends with the process.
    data->setData(QStringLiteral("text/uri-list"),
                  ProgramStarter::givenUrl(QUrl::fromLocalFile(path)) + QByteArrayLiteral("\r\n"));
    return data;
}

// Accepted so Down does not also move the focus; click() runs share just as a press does.
void ShareButton::keyPressEvent(QKeyEvent* event) {
    // Down (Alt+Down too) opens a menu under its button, as it does a drop-down.
    if (event->key() == Qt::Key_Down && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ShareButton::mouseReleaseEvent(QMouseEvent* event) {
    // The base release emits clicked and so runs share before it returns; the rollback then
    // restores the previous value.
    const QScopedValueRollback pointer(byPointer_, true);
    QPushButton::mouseReleaseEvent(event);
}

void ShareButton::share() {
    if (!makeFile_) {
        return;
    }
    const std::optional<QString> path = makeFile_();
    if (!path) {
        return;
    }
    // The previous menu is left to the event loop to delete rather than destroyed in the middle of
    // this call.
    if (menu_) {
        menu_->deleteLater();
    }
    menu_ = new QMenu(this);
    MenuChain::closeOnChoice(*menu_);
    // Each action captures its own copy of the path, so it keeps working after this call returns;
    // `this` as context drops the actions with the button.
    const QString file = *path;
    menu_->addAction(QString::fromLatin1(copyTitle), this, [this, file] {
        QGuiApplication::clipboard()->setMimeData(clipboardData(file));
        emit copied();
    });
    menu_->addAction(QString::fromLatin1(openTitle), this,
                     [this, file] { open(QUrl::fromLocalFile(file), noViewerText); });
    menu_->addAction(QString::fromLatin1(showTitle), this, [this, file] {
        open(QUrl::fromLocalFile(QFileInfo(file).absolutePath()), noFileManagerText);
    });
    // A key press or accessible press moves the menu to its first item, which a reader then says.
    if (!byPointer_) {
        MenuButton::openByKeys(*menu_, *this);
    }
    // Opens just under the button's bottom-left corner, in screen coordinates.
    menu_->popup(mapToGlobal(QPoint(0, height())));
}

} // namespace halvrick
