/*
 * Owns the artwork lab's window and hands the lab view its export, default folder and reveal
 * callbacks, using the real ones wherever the constructor was given none. Revealing first asks the
 * desktop's file manager service over the session bus to show the folder selected, and opens the
 * folder instead when the service is unknown or its call fails. The window and view are built on
 * the first show and kept; every show presents the same window.
 */
#include "artwork/ArtworkLabWindowController.h"

#include "artwork/ArtworkExporter.h"
#include "storage/ProgramStarter.h"
#include "ui/WindowShell.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// Used both as the bus name and as the interface name of the call.
constexpr const char* fileManagerService = "org.freedesktop.FileManager1";

// The file manager service most desktops' file managers offer, started by the bus when none runs. The
// bus daemon says at once whether it knows the service; the file manager itself is never waited for,
// and where it fails the folder is opened instead.
bool showSelected(const QUrl& folder) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service = QString::fromLatin1(fileManagerService);
    const QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    // The daemon answers both questions synchronously; a service that is running or can be started
    // lets the call go ahead, anything else returns false so reveal falls back to opening the
    // folder.
    if (!daemon || (!daemon->isServiceRegistered(service).value() &&
                    !daemon->activatableServiceNames().value().contains(service))) {
        return false;
    }
    // ShowItems takes a list of item URLs and a startup id, passed here empty.
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       service, QStringLiteral("ShowItems"));
    call << QStringList{QString::fromLatin1(ProgramStarter::givenUrl(folder))} << QString();
    // Parented to the application so the watcher outlives this function; it deletes itself once
    // the answer arrives.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        // The fallback opens the folder on a failed call, but true has already been returned, so
        // the caller learns nothing of this outcome.
        if (finished->isError()) {
            ProgramStarter::openUrl(folder);
        }
    });
    return true;
}

} // namespace

bool ArtworkLabWindowController::reveal(const QString& folder, const OpenFolder& showSelected,
                                        const OpenFolder& open) {
    const QUrl url = QUrl::fromLocalFile(folder);
    // The || means open is tried only when showSelected returned false.
    return showSelected(url) || open(url);
}

// Each empty callback is replaced by the real one: the full export, the default folder, and reveal
// built on the bus call with openUrl as fallback.
ArtworkLabWindowController::ArtworkLabWindowController(ArtworkLabView::Exporter exporter,
                                                       ArtworkLabView::FolderChooser folder,
                                                       ArtworkLabView::Reveal reveal)
    : exporter_(exporter ? std::move(exporter) : ArtworkLabView::Exporter(ArtworkExporter::exportAll)),
      folder_(folder ? std::move(folder)
                     : ArtworkLabView::FolderChooser([] { return ArtworkExporter::defaultFolder(); })),
      reveal_(reveal ? std::move(reveal) : ArtworkLabView::Reveal([](const QString& path) {
          return ArtworkLabWindowController::reveal(path, showSelected, &ProgramStarter::openUrl);
      })) {}

ArtworkLabWindowController::~ArtworkLabWindowController() = default;

void ArtworkLabWindowController::show() {
    // Whether this is the first show is also passed to present.
    const bool firstShow = !window_;
    if (firstShow) {
        window_ = WindowShell::make(QString::fromUtf8(title));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The lab keeps its own minimum and scrolls inside a window that the screen keeps smaller.
        auto* scroll = new QScrollArea(window_.get());
        scroll->setAccessibleName(QStringLiteral("Artwork Lab"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The view receives copies of the three callbacks.
        view_ = new ArtworkLabView(exporter_, folder_, reveal_);
        scroll->setWidget(view_);
        layout->addWidget(scroll);
        // The window's starting size; the view's own minimum still holds inside the scroll area,
        // which scrolls when the window is smaller.
        window_->resize(1100, 760);
    }
    WindowShell::present(*window_, firstShow);
}

} // namespace halvrick
