#pragma once

#include "artwork/ArtworkLabView.h"

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

namespace halvrick {

// The artwork lab's one window: made on the first show with its content, which it keeps (the chosen tab
// and the last export's message survive closing); every show brings it to the front.
class ArtworkLabWindowController {
public:
    static constexpr const char* title = "Halvrick Artwork Lab";

    // Hands a folder to the desktop; false when nothing took it.
    using OpenFolder = std::function<bool(const QUrl& folder)>;
    // Shows `folder` selected in the file manager where the desktop's file manager service answers
    // (`showSelected`), else opens it (`open`); false when neither did.
    static bool reveal(const QString& folder, const OpenFolder& showSelected, const OpenFolder& open);

    // The full export into its default folder, shown in the file manager, unless replaced (tests).
    explicit ArtworkLabWindowController(ArtworkLabView::Exporter exporter = {},
                                        ArtworkLabView::FolderChooser folder = {},
                                        ArtworkLabView::Reveal reveal = {});
    ~ArtworkLabWindowController();

    void show();

    // None until the first show.
    QWidget* window() const { return window_.get(); }
    ArtworkLabView* view() const { return view_; }

private:
    ArtworkLabView::Exporter exporter_;
    ArtworkLabView::FolderChooser folder_;
    ArtworkLabView::Reveal reveal_;
    std::unique_ptr<QWidget> window_;
    ArtworkLabView* view_ = nullptr;
};

} // namespace halvrick
