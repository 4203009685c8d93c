#pragma once

#include <QScrollArea>

namespace halvrick {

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

protected:
    // Follows the content's layout, and brings a control that takes the focus into view.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int maxHeight_;
};

} // namespace halvrick
