#pragma once

#include <QToolButton>

namespace halvrick {

// The title of a section that opens and closes, with an arrow that points right while it is closed and
// down while it is open. A screen reader hears an expandable button, expanded or collapsed, and the
// person who opens or closes it hears which. The section's owner shows or hides what it opens. Main thread only.
class DisclosureButton : public QToolButton {
    Q_OBJECT

public:
    explicit DisclosureButton(QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

signals:
    // After every change, the user's click or a call.
    void expandedChanged(bool expanded);

private:
    bool expanded_ = false;
};

} // namespace halvrick
