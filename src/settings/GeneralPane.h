#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace halvrick {

class SegmentedControl;
class SettingsBindings;
enum class StatsReset;
enum class TextStyle;

// The "General" tab: start at login, the tray icon, the voice, the cool-down sound, notifications,
// where updates come from and the stats buttons. Every control shows the stored (or the system's) value and
// follows it.
class GeneralPane : public QWidget {
public:
    // The tab's title, which also names the pane for a screen reader.
    static constexpr const char* title = "General";
    static constexpr const char* deniedText =
        "No notification service answered. Start your desktop's notification daemon, then switch this on "
        "again.";

    // The lock before a line about privacy, a little taller than `style`'s text: the icon theme's, or the
    // application's own where the theme has none. Its object name is "privacyLock".
    static QWidget* privacyLock(TextStyle style, QWidget* parent = nullptr);

    GeneralPane(SettingsBindings& bindings, std::function<void()> openHistory, std::function<void()> askReset,
                QWidget* parent = nullptr);

    QCheckBox* loginSwitch() const { return login_; }
    QLabel* loginErrorCaption() const { return loginError_; }
    QLabel* loginUnavailableCaption() const { return loginUnavailable_; }
    QCheckBox* monochromeSwitch() const { return monochrome_; }
    SegmentedControl* trayStylePicker() const { return trayStyle_; }
    SegmentedControl* personalityPicker() const { return personality_; }
    QLabel* personalityBlurb() const { return blurb_; }
    QCheckBox* soundSwitch() const { return sound_; }
    QCheckBox* notificationsSwitch() const { return notifications_; }
    QLabel* notificationsDeniedCaption() const { return denied_; }
    QLabel* developmentNote() const { return developmentNote_; }
    QPushButton* historyButton() const { return history_; }
    QPushButton* resetButton() const { return reset_; }
    QLabel* resetFailedCaption() const { return resetFailed_; }

    // Says under the reset button, and in its description, what the last reset came to when the data folder
    // refused it, whole or in part; nothing once one is done.
    void showReset(StatsReset outcome);

private:
    // Shows what is stored and what the system holds, without writing anything.
    void sync();

    SettingsBindings& bindings_;
    QCheckBox* login_;
    QLabel* loginError_;
    QLabel* loginUnavailable_;
    QCheckBox* monochrome_;
    SegmentedControl* trayStyle_;
    SegmentedControl* personality_;
    QLabel* blurb_;
    QCheckBox* sound_;
    QCheckBox* notifications_;
    QLabel* denied_;
    QLabel* developmentNote_;
    QPushButton* history_;
    QPushButton* reset_;
    QLabel* resetFailed_;
};

} // namespace halvrick
