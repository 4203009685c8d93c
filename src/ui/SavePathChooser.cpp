#include "ui/SavePathChooser.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

namespace halvrick {

QString SavePathChooser::withSuffix(const QString& path, const QString& suffix) {
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

namespace {

// Settles the name before the dialog's own question about replacing a file, so that the question is asked
// of the file that will be written: "card.jpg" becomes "card.jpg.png" first.
class SuffixedFileDialog : public QFileDialog {
public:
    SuffixedFileDialog(QWidget* parent, QString suffix) : QFileDialog(parent), suffix_(std::move(suffix)) {}

    void accept() override {
        const QString typed = selectedFiles().value(0);
        const QString settled = SavePathChooser::withSuffix(typed, suffix_);
        if (typed.isEmpty() || settled == typed || QFileInfo(typed).isDir()) {
            QFileDialog::accept();
            return;
        }
        // The dialog's own question, in its own words, for the name it does not know of.
        const QString question =
            tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(settled).fileName());
        if (QFileInfo::exists(settled) && QMessageBox::warning(this, windowTitle(), question,
                                                               QMessageBox::Yes | QMessageBox::No,
                                                               QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        setOption(DontConfirmOverwrite, true);
        QFileDialog::accept();
        setOption(DontConfirmOverwrite, false);
    }

private:
    QString suffix_;
};

} // namespace

std::optional<QString> FileDialogChooser::choose(QWidget* parent, const SaveRequest& request) {
    const auto location = request.suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
                              ? QStandardPaths::PicturesLocation
                              : QStandardPaths::DocumentsLocation;
    QString start = QStandardPaths::writableLocation(location);
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::homePath();
    }
    SuffixedFileDialog dialog(parent, request.suffix);
    // A desktop's own dialog may need GLib's event loop to answer at all; without it Qt's dialog is sure.
    const QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance();
    dialog.setOption(QFileDialog::DontUseNativeDialog,
                     loop == nullptr || !loop->inherits("QEventDispatcherGlib"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(start);
    dialog.setNameFilter(request.nameFilter);
    dialog.setDefaultSuffix(request.suffix);
    dialog.selectFile(request.suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return withSuffix(chosen, request.suffix);
}

} // namespace halvrick
