/*
 * Builds the General settings tab and keeps it in step with what is stored. The constructor lays
 * out the controls and connects each one to a write into SettingsStore or SettingsBindings. It
 * then connects the store's and the bindings' change signals back to sync, which redraws every
 * control from the stored values. So a user's change goes out as a write, comes back as a change
 * signal and is shown by sync. The two pickers depend on their labels being built in the order of
 * allMenuBarDisplays and allPersonalities, because a picked index is mapped back through that same
 * array.
 */
#include "settings/GeneralPane.h"

#include "core/Personality.h"
#include "model/Copy.h"
#include "model/MenuBarDisplay.h"
#include "model/SettingsStore.h"
#include "model/StatsReset.h"
#include "settings/SettingsBindings.h"
#include "settings/SettingsForm.h"
#include "ui/GlyphView.h"
#include "ui/SegmentedControl.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <string_view>

namespace halvrick {

namespace {

// Builds the QString from the view's length rather than from a terminator, so a view that isn't
// null-terminated converts as it stands.
QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// Labels come in the order of allMenuBarDisplays, so the tray style picker's index n is that
// array's element n, both when writing and in sync.
QStringList trayStyleLabels() {
    QStringList labels;
    for (const MenuBarDisplay display : allMenuBarDisplays) {
        labels << text(label(display));
    }
    return labels;
}

// The same order rule as the tray labels, here for allPersonalities and the personality picker.
QStringList personalityTitles() {
    QStringList titles;
    for (const Personality personality : allPersonalities) {
        titles << text(title(personality));
    }
    return titles;
}

// Does a linear scan and returns the position of the first element equal to value, or -1 when the
// array doesn't hold it.
template <typename T, std::size_t N> int indexOf(const std::array<T, N>& all, T value) {
    for (std::size_t index = 0; index < N; ++index) {
        if (all[index] == value) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

// A picker with its title before it; the title names its group for a screen reader.
void addPicker(QVBoxLayout& section, const QString& title, SegmentedControl* picker) {
    picker->setAccessibleName(title);
    QBoxLayout* row = SettingsForm::addRow(section);
    row->addWidget(new QLabel(title));
    row->addWidget(picker, 1);
}

} // namespace

QWidget* GeneralPane::privacyLock(TextStyle style, QWidget* parent) {
    // The lock is two pixels taller than the style's text, so a style of 13 px gets a 15×15 lock.
    const int size = Theme::pixelSize(style) + 2;
    // A theme without this icon gives a null pixmap, which selects the fallback glyph below.
    const QPixmap themed = QIcon::fromTheme(QStringLiteral("security-high")).pixmap(size, size);
    QWidget* lock = nullptr;
    if (themed.isNull()) {
        // Not every icon theme has the name; the line keeps its lock all the same.
        lock = new GlyphView(Glyph::lock, Theme::Tone::secondary, size, parent);
    } else {
        auto* icon = new QLabel(parent);
        icon->setPixmap(themed);
        lock = icon;
    }
    // The name is set after the branch, so it finds the lock whichever kind of widget was made.
    lock->setObjectName(QStringLiteral("privacyLock"));
    return lock;
}

GeneralPane::GeneralPane(SettingsBindings& bindings, std::function<void()> openHistory,
                         std::function<void()> askReset, QWidget* parent)
    : QWidget(parent), bindings_(bindings) {
    SettingsStore& settings = bindings.settings();
    QVBoxLayout* pane = SettingsForm::makePane(*this, QString::fromUtf8(title));

    QVBoxLayout* start = SettingsForm::addSection(*pane, QString());
    login_ = new QCheckBox(QStringLiteral("Open at login"));
    start->addWidget(login_);
    // Starts empty; sync fills it and shows it only while the bindings hold a login error.
    loginError_ = SettingsForm::caption(QString());
    start->addWidget(loginError_);
    loginUnavailable_ = SettingsForm::caption(
        QString::fromUtf8(Copy::loginItemUnavailable.data(), static_cast<qsizetype>(Copy::loginItemUnavailable.size())));
    start->addWidget(loginUnavailable_);
    monochrome_ = new QCheckBox(QStringLiteral("Monochrome tray icon"));
    start->addWidget(monochrome_);
    trayStyle_ = new SegmentedControl(trayStyleLabels());
    addPicker(*start, QStringLiteral("Tray style"), trayStyle_);
    start->addWidget(SettingsForm::caption(QStringLiteral("Show the pea, the CPU number, or both.")));
    personality_ = new SegmentedControl(personalityTitles());
    addPicker(*start, QStringLiteral("Personality"), personality_);
    blurb_ = SettingsForm::caption(QString());
    start->addWidget(blurb_);
    sound_ = new QCheckBox(QStringLiteral("Play a little \"phew\" when I cool down"));
    start->addWidget(sound_);
    notifications_ = new QCheckBox(QStringLiteral("Also send notifications for breaks and reminders"));
    start->addWidget(notifications_);
    // Linux has no settings page that turns an app's notifications back on: the line says what does.
    denied_ = SettingsForm::caption(QString::fromUtf8(deniedText));
    start->addWidget(denied_);
    developmentNote_ = SettingsForm::caption(QString::fromUtf8(SettingsBindings::developmentBuildNote));
    start->addWidget(developmentNote_);

    // Linux has no update framework, so no switch for it: the caption says where updates come from.
    QVBoxLayout* updates = SettingsForm::addSection(*pane, QStringLiteral("Updates"));
    updates->addWidget(SettingsForm::caption(QStringLiteral("Updates come from your package manager.")));

    QVBoxLayout* stats = SettingsForm::addSection(*pane, QStringLiteral("Stats"));
    history_ = new QPushButton(QStringLiteral("History && Trends…"));
    reset_ = new QPushButton(QStringLiteral("Reset all stats…"));
    // Destructive: its title in red.
    QPalette destructive = reset_->palette();
    // Changes one role in a copy of the button's own palette, so its other colours stay as the
    // style gives them.
    destructive.setColor(QPalette::ButtonText, Theme::colour(Theme::Colour::red, destructive));
    reset_->setPalette(destructive);
    for (QPushButton* button : {history_, reset_}) {
        QBoxLayout* row = SettingsForm::addRow(*stats);
        row->addWidget(button);
        row->addStretch(1);
    }
    // Stays hidden until showReset reports a refused or unfinished reset.
    resetFailed_ = SettingsForm::caption(QString());
    resetFailed_->hide();
    stats->addWidget(resetFailed_);
    QBoxLayout* privacy = SettingsForm::addRow(*stats, 4);
    privacy->addWidget(privacyLock(TextStyle::caption));
    privacy->addWidget(
        SettingsForm::caption(QStringLiteral("No analytics. Your CPU data never leaves this computer.")), 1);
    // The stretch keeps the sections packed at the top when the pane is taller than they need.
    pane->addStretch(1);

    // Each switch stores on its change of state, which a click, Space and a reader's toggle action all make;
    // `sync` shows stored values with the signals held back, so showing writes nothing.
    connect(login_, &QCheckBox::toggled, this, [this](bool on) { bindings_.writeOpenAtLogin(on); });
    connect(monochrome_, &QCheckBox::toggled, this,
            [&settings](bool on) { settings.setMenuBarMonochrome(on); });
    // The picked index maps back through allMenuBarDisplays, the same order in which
    // trayStyleLabels built the labels.
    connect(trayStyle_, &SegmentedControl::currentChanged, this, [&settings](int index) {
        settings.setMenuBarDisplay(allMenuBarDisplays.at(static_cast<std::size_t>(index)));
    });
    connect(personality_, &SegmentedControl::currentChanged, this, [&settings](int index) {
        settings.setPersonality(allPersonalities.at(static_cast<std::size_t>(index)));
    });
    connect(sound_, &QCheckBox::toggled, this, [&settings](bool on) { settings.setSoundsEnabled(on); });
    connect(notifications_, &QCheckBox::toggled, this, [this](bool on) { bindings_.writeNotifications(on); });
    // The callback is moved into the lambda, so it lives as long as the connection; an empty one
    // leaves the button doing nothing.
    connect(history_, &QPushButton::clicked, this, [openHistory = std::move(openHistory)] {
        if (openHistory) {
            openHistory();
        }
    });
    connect(reset_, &QPushButton::clicked, this, [askReset = std::move(askReset)] { askReset(); });

    // Changes from the bindings or the store, whether made in this pane or elsewhere, all redraw
    // the pane through sync.
    connect(&bindings, &SettingsBindings::changed, this, &GeneralPane::sync);
    connect(&settings, &SettingsStore::menuBarMonochromeChanged, this, &GeneralPane::sync);
    connect(&settings, &SettingsStore::menuBarDisplayChanged, this, &GeneralPane::sync);
    connect(&settings, &SettingsStore::personalityChanged, this, &GeneralPane::sync);
    connect(&settings, &SettingsStore::soundsEnabledChanged, this, &GeneralPane::sync);
    connect(&settings, &SettingsStore::notificationsEnabledChanged, this, &GeneralPane::sync);
    // Shows the stored values once, before any of the signals above fires.
    sync();
}

void GeneralPane::showReset(StatsReset outcome) {
    // The line stays empty for done, which hides the caption and clears the button's description;
    // a refused or unfinished reset puts its copy in both places.
    QString line;
    switch (outcome) {
    case StatsReset::done:
        break;
    case StatsReset::refused:
        line = text(Copy::settingsResetFailed);
        break;
    case StatsReset::unfinished:
        line = text(Copy::settingsResetUnfinished);
        break;
    }
    resetFailed_->setText(line);
    resetFailed_->setVisible(!line.isEmpty());
    reset_->setAccessibleDescription(line);
}

void GeneralPane::sync() {
    const SettingsStore& settings = bindings_.settings();
    // Without an identity, both the login and the notification switches are disabled, and the
    // development note is the only explanation shown.
    const bool identity = bindings_.hasIdentity();

    SettingsForm::setChecked(*login_, bindings_.openAtLogin());
    const bool loginAvailable = bindings_.loginAvailable();
    // With an identity and login available, the switch is enabled and no caption shows. With an
    // identity but no login, it is disabled and the unavailable caption shows, also as its
    // description. With no identity, it is disabled and that caption is hidden.
    login_->setEnabled(identity && loginAvailable);
    // Without an identity the development note below says why.
    loginUnavailable_->setVisible(identity && !loginAvailable);
    login_->setAccessibleDescription(identity && !loginAvailable ? loginUnavailable_->text() : QString());
    // The caption's text and its visibility both follow whether the bindings hold a login error;
    // with none, the text is empty and the caption is hidden.
    loginError_->setText(bindings_.loginError().value_or(QString()));
    loginError_->setVisible(bindings_.loginError().has_value());
    SettingsForm::setChecked(*monochrome_, settings.menuBarMonochrome());
    trayStyle_->setCurrentIndex(indexOf(allMenuBarDisplays, settings.menuBarDisplay()));
    personality_->setCurrentIndex(indexOf(allPersonalities, settings.personality()));
    // setTextIfChanged leaves the label alone when the personality's blurb is the one already
    // shown.
    Theme::setTextIfChanged(*blurb_, text(blurb(settings.personality())));
    SettingsForm::setChecked(*sound_, settings.soundsEnabled());
    SettingsForm::setChecked(*notifications_, settings.notificationsEnabled());
    notifications_->setEnabled(identity);
    // The denied caption follows the bindings alone, whether or not there is an identity and
    // whatever the switch shows.
    denied_->setVisible(bindings_.notificationsDenied());
    developmentNote_->setVisible(!identity);
}

} // namespace halvrick
