#pragma once

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QStringList>

namespace halvrick {

// The accessible interface of a button of ours whose role Qt would not give it: a screen reader's press
// action clicks it as the pointer would, and a disabled one does nothing. Main thread only.
class PressableButtonInterface : public QAccessibleWidget {
public:
    PressableButtonInterface(QAbstractButton* button, QAccessible::Role role);

    QStringList actionNames() const override;
    void doAction(const QString& action) override;

protected:
    QAbstractButton& button() const { return *static_cast<QAbstractButton*>(widget()); }
};

} // namespace halvrick
