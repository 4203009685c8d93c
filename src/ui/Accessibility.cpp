/*
 * Registers a Qt accessibility factory so that screen readers see the application object as a node
 * whose children are its top-level windows, with open popups among them. The same factory gives
 * plain QWidget windows, and plain widgets given a role by setRole, an interface that reads that
 * role from a dynamic property each time it is asked. setRole writes the property, and the factory
 * and PlainWidgetInterface read it. The focus helpers look for a Tab stop that reads as a named
 * control, using whatever roles these interfaces report. sayFocus and sayPopupClosed post events
 * straight to the bridge.
 */
#include "ui/Accessibility.h"

#include "ui/PlainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QVariant>
#include <QWindow>

namespace halvrick::Accessibility {

namespace {

// The application's windows as Qt lists them, and the popups that are open.
QObjectList windowObjects() {
    QObjectList result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Desktop windows are never listed, and a popup is listed only while it is visible, so a
        // closed popup drops out of the list.
        if (window->type() == Qt::Desktop || (window->type() == Qt::Popup && !window->isVisible())) {
            continue;
        }
        // A window with no accessible root, or whose root has no object, is left out, so the
        // indices used by child() and indexOfChild() agree.
        if (QAccessibleInterface* root = window->accessibleRoot(); root && root->object()) {
            result.append(root->object());
        }
    }
    return result;
}

class ApplicationInterface final : public QAccessibleInterface {
public:
    // The interface is valid for as long as the application object exists.
    bool isValid() const override { return QCoreApplication::instance() != nullptr; }
    QObject* object() const override { return QCoreApplication::instance(); }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int index) const override {
        const QObjectList windows = windowObjects();
        // An index outside the current list gives no child instead of an out-of-range access.
        return index >= 0 && index < windows.size() ? QAccessible::queryAccessibleInterface(windows.at(index))
                                                    : nullptr;
    }
    // Every call rebuilds the window list, so a count or an index holds only until a window opens
    // or closes.
    int childCount() const override { return static_cast<int>(windowObjects().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A null child, or one that is not among the listed windows, gives -1.
        return child ? static_cast<int>(windowObjects().indexOf(child->object())) : -1;
    }
    // Windows are tested in list order, so where windows overlap the first one listed that
    // contains the point is returned.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QObject* window : windowObjects()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
            if (face && face->rect().contains(x, y)) {
                return face;
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        QWindow* window = QGuiApplication::focusWindow();
        // With no focus window the application reports no focused child.
        return window ? window->accessibleRoot() : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        // The application is named by its application name and described by its version string.
        case QAccessible::Name:
            return QGuiApplication::applicationName();
        case QAccessible::Description:
            return QGuiApplication::applicationVersion();
        default:
            return {};
        }
    }
    // The application's texts cannot be set, and it reports an empty rectangle because it has no
    // area of its own.
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Application; }
    QAccessible::State state() const override { return {}; }
};

// The name of the dynamic property that holds a role as an int, written by setRole and read on
// each role query.
constexpr const char* roleProperty = "halvrickAccessibleRole";

// Qt keeps an interface for the life of its object, and a widget made without a parent, then placed in a
// window, would keep the role it had when it was first asked for: the role is read at every question.
class PlainWidgetInterface final : public QAccessibleWidget {
public:
    explicit PlainWidgetInterface(QWidget* widget) : QAccessibleWidget(widget) {}

    // The property is read on every call, so setRole(Notification) still takes effect after the
    // interface was made; without the property, the widget reads as Window while it is a window
    // and as Client otherwise.
    QAccessible::Role role() const override {
        const QVariant role = widget()->property(roleProperty);
        if (role.isValid()) {
            return static_cast<QAccessible::Role>(role.toInt());
        }
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Client;
    }
};

// Returning null leaves the object to Qt's other factories and built-in interfaces.
QAccessibleInterface* factory(const QString& className, QObject* object) {
    if (object == QCoreApplication::instance()) {
        return new ApplicationInterface;
    }
    // Reached only by widgets whose own classes Qt gave no interface of their own.
    if (className == QLatin1String("QWidget") && object->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(object);
        // A plain child widget with no role gets nothing from here and keeps Qt's default
        // interface.
        if (widget->isWindow() || widget->property(roleProperty).isValid()) {
            return new PlainWidgetInterface(widget);
        }
    }
    return nullptr;
}

// Container, decoration and text roles are not controls; every other role counts as one, including
// roles this list does not name.
bool isControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Window:
    case QAccessible::Dialog:
    case QAccessible::ScrollBar:
    case QAccessible::Graphic:
    case QAccessible::StaticText:
        return false;
    default:
        return true;
    }
}

} // namespace

void install() {
    // The static local runs the installation only on the first call, so the factory is registered
    // once.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

void setRole(QWidget& widget, QAccessible::Role role) {
    // Stored as an int to match the toInt() read in PlainWidgetInterface::role().
    widget.setProperty(roleProperty, static_cast<int>(role));
}

QString spokenSentence(const QString& line) {
    QString sentence = line.trimmed();
    // Ends an unpunctuated line with a period: "Done" becomes "Done.", while "Done!" and "Wait…"
    // are left as they are; text that is empty or only whitespace stays empty.
    if (!sentence.isEmpty() && !QStringLiteral(".!?…").contains(sentence.back())) {
        sentence += QLatin1Char('.');
    }
    return sentence;
}

QString spokenCaption(const QString& caption) {
    QString sentence = spokenSentence(caption);
    if (!sentence.isEmpty()) {
        // Only the first character is upper-cased, after trimming and the added period: " saved 2
        // min" becomes "Saved 2 min.".
        sentence[0] = sentence[0].toUpper();
    }
    return sentence;
}

QString shownText(const QWidget& root) {
    QStringList lines;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        // isHidden tests the label's own flag, not its ancestors'; labels holding only whitespace
        // are skipped.
        if (!label->isHidden() && !label->text().trimmed().isEmpty()) {
            lines.append(PlainText::shown(label->text()));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool isNamedControl(const QWidget& widget) {
    const QWidget* window = widget.window();
    // Visibility is judged relative to the widget's own window, so a widget in a window that is
    // not shown yet can still qualify.
    if (!widget.isVisibleTo(window) || !widget.isEnabled() || !(widget.focusPolicy() & Qt::TabFocus)) {
        return false;
    }
    // The role comes through the installed factories, so a plain widget with a role set by setRole
    // is judged by that role.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
    return face && isControl(face->role()) && !face->text(QAccessible::Name).trimmed().isEmpty();
}

QWidget* focusFirstControl(QWidget& window) {
    // A kept focus widget that still qualifies is returned without a new setFocus call, so no new
    // focus event is sent.
    if (QWidget* kept = window.focusWidget(); kept && isNamedControl(*kept)) {
        return kept;
    }
    // The walk starts just after the window in its focus chain and stops when it comes back round
    // to the window or reaches null; widgets belonging to other windows are passed over.
    for (QWidget* next = window.nextInFocusChain(); next && next != &window; next = next->nextInFocusChain()) {
        if (next->window() == &window && isNamedControl(*next)) {
            // With PopupFocusReason, FittingScrollView::bringsIntoView returns false, so a scroll
            // view does not scroll to the widget on this move.
            next->setFocus(Qt::PopupFocusReason);
            return next;
        }
    }
    return nullptr;
}

void sayFocus(QWidget& widget) {
    // Posted whether or not the focus widget changed.
    QAccessibleEvent event(&widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void sayPopupClosed(QWidget& window) {
    QAccessible::State changed;
    // Only the active flag is marked as changed, telling the reader that the window's active state
    // has changed.
    changed.active = true;
    QAccessibleStateChangeEvent event(&window, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace halvrick::Accessibility
