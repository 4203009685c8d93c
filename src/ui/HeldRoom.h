#pragma once

#include <QWidget>

namespace halvrick {

// A blank that stands where a widget went, as high as the widget stood, so that nothing after it in the
// layout moves. The widget itself goes: from the screen, the pointer, the keyboard and a screen reader. The
// owner puts the blank beside the widget in the same box layout and says when to keep or release the room;
// main thread only.
class HeldRoom : public QWidget {
    Q_OBJECT

public:
    explicit HeldRoom(QWidget* parent = nullptr);

    // Hides `part` and shows the blank in its place, as high as `part` stands now. A room already kept
    // keeps the height it was given: what the part became since does not move what follows.
    void keep(QWidget& part);
    // The blank goes; what shows in its place is the owner's to say.
    void release();
    bool kept() const { return !isHidden(); }
};

} // namespace halvrick
