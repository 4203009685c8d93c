#pragma once

#include <QScrollArea>
#include <memory>

namespace halvrick {

class SubtreeWatch;

// A vertical scroll area exactly as tall as its content until the content reaches maxHeight, and
// scrolling from then on, so the popover grows and shrinks with what it shows.
class FittingScrollView : public QScrollArea {
    Q_OBJECT

public:
    FittingScrollView(int maxHeight, QWidget* content, QWidget* parent = nullptr);
    ~FittingScrollView() override;

    // Whether a control that takes the focus so comes into view: by the keyboard and by the program's own
    // moves, never by a click (the content would move under the pointer between the press and the release)
    // nor as the window comes back.
    static bool bringsIntoView(Qt::FocusReason reason);

    int maxHeight() const { return maxHeight_; }
    void setMaxHeight(int maxHeight);
    // Follows the content; also called on every change of its layout.
    void fit();

private:
    // Follows the content's layout, and brings a control of it that takes the focus into view.
    void watchContent(QWidget& widget, QEvent& event);

    int maxHeight_;
    // The content's events, and only those.
    std::unique_ptr<SubtreeWatch> contentWatch_;
};

} // namespace halvrick
