#include "artwork/ArtworkLabWindowController.h"

#include "artwork/ArtworkExporter.h"
#include "ui/WindowShell.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// The file manager service most desktops' file managers offer; it starts one when none runs.
bool showSelected(const QUrl& folder) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{folder.toString(QUrl::FullyEncoded)} << QString();
    // The export already holds the window; a file manager that is slow to start is not waited for long.
    constexpr int answerMilliseconds = 3000;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, answerMilliseconds).type() ==
           QDBusMessage::ReplyMessage;
}

} // namespace

bool ArtworkLabWindowController::reveal(const QString& folder, const OpenFolder& showSelected,
                                        const OpenFolder& open) {
    const QUrl url = QUrl::fromLocalFile(folder);
    return showSelected(url) || open(url);
}

ArtworkLabWindowController::ArtworkLabWindowController(ArtworkLabView::Exporter exporter,
                                                       ArtworkLabView::FolderChooser folder,
                                                       ArtworkLabView::Reveal reveal)
    : exporter_(exporter ? std::move(exporter) : ArtworkLabView::Exporter(ArtworkExporter::exportAll)),
      folder_(folder ? std::move(folder)
                     : ArtworkLabView::FolderChooser([] { return ArtworkExporter::defaultFolder(); })),
      reveal_(reveal ? std::move(reveal) : ArtworkLabView::Reveal([](const QString& path) {
          return ArtworkLabWindowController::reveal(path, showSelected, &QDesktopServices::openUrl);
      })) {}

ArtworkLabWindowController::~ArtworkLabWindowController() = default;

void ArtworkLabWindowController::show() {
    const bool firstShow = !window_;
    if (firstShow) {
        window_ = WindowShell::make(QString::fromUtf8(title));
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The lab keeps its own minimum and scrolls inside a window that the screen keeps smaller.
        auto* scroll = new QScrollArea(window_.get());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        view_ = new ArtworkLabView(exporter_, folder_, reveal_);
        scroll->setWidget(view_);
        layout->addWidget(scroll);
        window_->resize(1100, 760);
    }
    WindowShell::present(*window_, firstShow);
}

} // namespace halvrick
