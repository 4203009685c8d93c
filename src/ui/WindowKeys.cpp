#include "ui/WindowKeys.h"

#include "ui/ReturnKey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <optional>

namespace halvrick::WindowKeys {

namespace {

constexpr const char* marker = "halvrickWindowKeys";

bool isReturn(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isSpace(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Select;
}

// Space types into a field; elsewhere it presses, as Return and Enter do everywhere.
bool presses(int key, const QWidget& receiver) {
    return isReturn(key) || (isSpace(key) && !receiver.testAttribute(Qt::WA_InputMethodEnabled));
}

// The button a Space press presses at once: any but one that opens its menu as it goes down.
QAbstractButton* pressedBySpace(QWidget& receiver) {
    auto* button = qobject_cast<QAbstractButton*>(&receiver);
    const auto* tool = qobject_cast<QToolButton*>(&receiver);
    if (!button || !button->isEnabled() || (tool && tool->menu())) {
        return nullptr;
    }
    return button;
}

// A key held down comes as a release and a press at one moment, over and over. Qt marks the pair as
// repeated only when the press has reached it by the time it reads the release, which a busy moment
// belies: the press then comes as new, and the release before it lets a button go that Space held down.
// So a press at the moment of the last release of its key is taken as the repeat it is, and Space presses
// a button as it goes down, as Return does, leaving its release nothing to let go. One for the whole
// application: a key goes to the focused widget before any window of it hears of it, and only an
// application's filter sees it there. Its work for an event that is no key is one comparison.
class Filter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType()) {
            return false;
        }
        auto& widget = *static_cast<QWidget*>(watched);
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!presses(key.key(), widget) || !covers(widget)) {
            return false;
        }
        if (key.isAutoRepeat() || (type == QEvent::KeyPress && isLastRelease(key))) {
            key.accept();
            return true;
        }
        if (type == QEvent::KeyRelease) {
            lastRelease_ = Moment{key.key(), key.timestamp()};
            return false;
        }
        if (isSpace(key.key())) {
            if (QAbstractButton* button = pressedBySpace(widget)) {
                key.accept();
                button->click();
                return true;
            }
            return false;
        }
        // A Return that reached the window itself: nothing inside took it.
        if (widget.isWindow() && ReturnKey::is(key)) {
            return ReturnKey::pressFocusedButton(widget);
        }
        return false;
    }

private:
    struct Moment {
        int key;
        quint64 timestamp;
    };

    // A release and a press at one moment are a repeat; a moment the program made (0) tells nothing.
    bool isLastRelease(const QKeyEvent& press) const {
        return press.timestamp() != 0 && lastRelease_ && lastRelease_->key == press.key() &&
               lastRelease_->timestamp == press.timestamp();
    }

    std::optional<Moment> lastRelease_;
};

} // namespace

void install(QWidget& window) {
    static QPointer<Filter> filter;
    if (!filter) {
        filter = new Filter(qApp);
        qApp->installEventFilter(filter);
    }
    window.setProperty(marker, true);
}

bool covers(const QWidget& widget) {
    // A dialog or a menu is a window of its own, its opener's window its parent.
    for (const QWidget* window = widget.window(); window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->property(marker).toBool()) {
            return true;
        }
    }
    return false;
}

} // namespace halvrick::WindowKeys
