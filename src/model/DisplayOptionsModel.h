#pragma once

#include <QObject>

namespace halvrick {

// How the desktop asks to be drawn for: with less motion, with more contrast. Owned by the app model
// and set from the desktop's settings by the status item. Main thread only; views read it and redraw on
// changed().
class DisplayOptionsModel : public QObject {
    Q_OBJECT

public:
    bool reduceMotion() const { return reduceMotion_; }
    bool increaseContrast() const { return increaseContrast_; }
    // Takes both and tells of a change; false when neither changed.
    bool set(bool reduceMotion, bool increaseContrast);

signals:
    void changed();

private:
    bool reduceMotion_ = false;
    bool increaseContrast_ = false;
};

} // namespace halvrick
