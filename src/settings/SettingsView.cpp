/*
 * Builds the settings window's content: a tab widget holding the General and Focus panes, each
 * wrapped in a scroll page, and both reading one SettingsBindings that the view owns. The panes
 * call back into the view to confirm a stats reset or to edit a reminder. Each of these opens a
 * window-modal dialog that deletes itself on close. The dialog is tracked through a QPointer, so a
 * second request while one is open is ignored, and the getters return null once it has closed.
 * Each show of the view refreshes the bindings.
 */
#include "settings/SettingsView.h"

#include "model/Copy.h"
#include "model/SettingsStore.h"
#include "settings/FocusPane.h"
#include "settings/GeneralPane.h"
#include "settings/ReminderEditorDialog.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace halvrick {

namespace {

// The minimum width, in pixels, of the spacer added to the confirmation box.
constexpr int confirmationWidth = 380;

// The tab's page around the pane. The pane scrolls its own content and is its own Tab stop, so the page
// takes no focus: Tab never stops twice on one pane.
void addPage(QTabWidget& tabs, QWidget* pane, const QString& title) {
    auto* page = new QScrollArea;
    page->setFocusPolicy(Qt::NoFocus);
    page->setWidget(pane);
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabs.addTab(page, title);
}

} // namespace

SettingsView::SettingsView(SettingsStore& settings, NotificationService& notifier,
                           LoginItemService& loginItem, AppIdentity identity,
                           std::function<StatsReset()> onResetStats, std::function<void()> openHistory,
                           QWidget* parent)
    : QWidget(parent), bindings_(settings, notifier, loginItem, std::move(identity)),
      onResetStats_(std::move(onResetStats)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    // The lambdas capture `this`. The panes end up as children of the tab pages, which are inside
    // tabs_, a child of this view, so the lambdas never outlive it.
    general_ = new GeneralPane(bindings_, std::move(openHistory), [this] { confirmReset(); });
    focus_ = new FocusPane(bindings_, [this](const Reminder& reminder) { editReminder(reminder); });
    addPage(*tabs_, general_, QString::fromUtf8(GeneralPane::title));
    addPage(*tabs_, focus_, QString::fromUtf8(FocusPane::title));
    layout->addWidget(tabs_);
}

QSize SettingsView::sizeHint() const {
    return {width, height};
}

void SettingsView::confirmReset() {
    // The QPointer clears when the box is deleted on close, so this guard holds only while a
    // confirmation is open.
    if (confirmation_) {
        return;
    }
    // Parented to the window so that window modality covers the whole settings window.
    auto* box = new QMessageBox(window());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Halvrick Settings"));
    box->setText(QString::fromUtf8(Copy::settingsResetConfirm.data(),
                                   static_cast<qsizetype>(Copy::settingsResetConfirm.size())));
    box->setInformativeText(
        QStringLiteral("Sweat time, breaks, and memory and storage history for the last 13 months will be deleted."));
    QPushButton* reset = box->addButton(QStringLiteral("Reset"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // A message box sizes itself to its shortest lines; the sentence reads better on two or three.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(confirmationWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Cancel is both the default and the escape button, so neither Enter nor Escape resets.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // buttonClicked fires for either button. Only Reset, with a callback set, runs the reset and
    // passes its result to the General pane.
    connect(box, &QMessageBox::buttonClicked, this, [this, reset](QAbstractButton* clicked) {
        if (clicked == reset && onResetStats_) {
            general_->showReset(onResetStats_());
        }
    });
    confirmation_ = box;
    // open() shows the box modally and returns at once; the click handler runs later.
    box->open();
}

void SettingsView::editReminder(const Reminder& reminder) {
    // As with the confirmation, only one editor is open at a time; a second request is ignored.
    if (editor_) {
        return;
    }
    auto* editor = new ReminderEditorDialog(reminder, window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // On accept, the settings store upserts whatever the editor built.
    connect(editor, &QDialog::accepted, this,
            [this, editor] { bindings_.settings().upsert(editor->built()); });
    editor_ = editor;
    editor->open();
}

QMessageBox* SettingsView::resetConfirmation() const {
    return confirmation_;
}

ReminderEditorDialog* SettingsView::reminderEditor() const {
    return editor_;
}

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Refreshing after the base handling means changed() is emitted with the view already shown.
    bindings_.refresh();
}

} // namespace halvrick
