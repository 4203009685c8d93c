/*
 * Checks that a shown window reads well to a screen reader. walk goes down the accessible tree
 * depth first and collects a description of each visible control whose name is empty or only
 * spaces, and of each unnamed group that holds radio buttons. unnamedControls starts that walk at
 * the window's own interface. expectReadable builds on it, also checking the window's role and
 * that its name is its title.
 */
#include "AccessibleTree.h"

#include "ui/Accessibility.h"

#include <QAccessibleInterface>
#include <QWidget>
#include <gtest/gtest.h>

namespace halvrick::accessibletree {

namespace {

// Roles that take input or act when pressed, whatever their focus.
bool takesInput(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

// The path lists child indices from the window, joined by '/', with an empty root, so "/0/2" is
// the third child of the first child.
QString describe(QAccessibleInterface& face, const QString& path) {
    const QObject* object = face.object();
    return QStringLiteral("%1 (role %2, %3 \"%4\")")
        .arg(path)
        .arg(static_cast<int>(face.role()))
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("?"),
             object ? object->objectName() : QString());
}

void walk(QAccessibleInterface& face, const QString& path, int depth, QStringList& found) {
    // A tree deeper than any window's would be a cycle.
    ASSERT_LT(depth, 64) << path.toStdString();
    for (int i = 0; i < face.childCount(); ++i) {
        QAccessibleInterface* child = face.child(i);
        // Skipping here also skips the whole subtree, so nothing under an invisible or invalid
        // child is ever checked.
        if (!child || !child->isValid() || child->state().invisible) {
            continue;
        }
        const QString childPath = path + QLatin1Char('/') + QString::number(i);
        // A widget that hands its focus to another (a tab widget to its tab bar) is no stop of its own.
        const auto* widget = qobject_cast<const QWidget*>(child->object());
        // A focusable widget with a focus proxy is not a stop, though its role can still make it a
        // control through takesInput.
        const bool stop = child->state().focusable && !(widget && widget->focusProxy());
        const bool control = takesInput(child->role()) || stop;
        if (control && child->text(QAccessible::Name).trimmed().isEmpty()) {
            found.append(describe(*child, childPath));
        }
        // A radio button says which choice it is only with its group's name.
        if (child->role() == QAccessible::RadioButton && face.role() == QAccessible::Grouping &&
            face.text(QAccessible::Name).trimmed().isEmpty()) {
            found.append(describe(face, path) + QStringLiteral(": a group of choices with no name"));
        }
        walk(*child, childPath, depth + 1, found);
    }
}

} // namespace

void activate() {
    Accessibility::install();
}

QStringList unnamedControls(QWidget& window) {
    QStringList found;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&window);
    if (!face) {
        // A window with no interface yields one entry, so the caller sees the failure rather than
        // an empty list.
        return {QStringLiteral("no accessible interface")};
    }
    walk(*face, QString(), 0, found);
    return found;
}

void expectReadable(QWidget& window, QAccessible::Role role) {
    // An ASSERT in a void function returns at once, so a hidden window gets no further checks.
    ASSERT_TRUE(window.isVisible()) << window.windowTitle().toStdString();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), role) << window.windowTitle().toStdString();
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_EQ(face->text(QAccessible::Name), window.windowTitle());
    const QStringList unnamed = unnamedControls(window);
    EXPECT_TRUE(unnamed.isEmpty()) << window.windowTitle().toStdString() << ":\n"
                                   << unnamed.join(QLatin1Char('\n')).toStdString();
}

} // namespace halvrick::accessibletree
