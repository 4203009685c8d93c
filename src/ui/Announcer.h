#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace halvrick {

// Says a short text to the user of a screen reader, without moving focus.
class Announcer {
public:
    virtual ~Announcer() = default;
    virtual void announce(const QString& text) = 0;
    // One that speaks as this one does, kept to speak later; it says nothing once its speaker is gone.
    virtual std::unique_ptr<Announcer> copy() const = 0;
};

// Speaks from a widget through a notification of its own: a hidden child that reads as a notification
// named by the text, shown anew for each announcement. Screen readers speak a notification as it shows,
// whatever window is active, while Qt's bridge drops alerts and readers leave the changed names of
// windows without focus unsaid. The widget's own name and description stay as they were: an announcement
// is no lasting part of the widget (the hidden notification keeps the last text, which readers pass over).
class AccessibleAnnouncer : public Announcer {
public:
    explicit AccessibleAnnouncer(QWidget& widget);

    void announce(const QString& text) override;
    std::unique_ptr<Announcer> copy() const override;
    const QString& lastAnnouncement() const { return last_; }

    // The notification that speaks for `widget`, once it has spoken.
    static QWidget* notificationOf(const QWidget& widget);

private:
    QPointer<QWidget> widget_;
    QString last_;
};

} // namespace halvrick
