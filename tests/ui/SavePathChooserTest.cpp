/*
 * Drives FileDialogChooser::choose, which blocks in modal dialogs, with a ModalScript whose timer
 * acts from inside those modal loops. Each step looks at the active modal window and acts only if
 * it is the kind that step waits for. The steps therefore follow the order in which the chooser
 * opens dialogs: the name, the replace question, then the file dialog again. The tests check that
 * a typed name gets the card's ending unless it already has it in any case, and that the replace
 * question names that final file.
 */
#include "ui/SavePathChooser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace halvrick {
namespace {

// Answers the dialogs the chooser opens, one step per modal window, each once its window is up.
class ModalScript {
public:
    using Step = std::function<bool(QWidget* modal)>;

    // The timer starts at once, so the script must exist before choose is called; it ticks every
    // 10 ms.
    explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { advance(); });
        timer_.start(10);
    }

    bool finished() const { return next_ == steps_.size(); }

private:
    // A tick that matches no step counts as idle. After more than 1000 of them, about ten seconds
    // at 10 ms, any modal that is up is closed.
    void advance() {
        QWidget* modal = QApplication::activeModalWidget();
        if (finished()) {
            timer_.stop();
        } else if (modal && steps_[next_](modal)) {
            ++next_;
        } else if (++idleTicks_ > 1000 && modal) {
            // A step that never matches would leave the dialog up for good.
            modal->close();
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int idleTicks_ = 0;
    QTimer timer_;
};

// Types the name as a user would, then presses Save.
ModalScript::Step typeName(const QString& path) {
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            return false;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            return false;
        }
        name->setText(path);
        // Accepting is queued so that this step returns and the script moves on before any
        // question it raises runs its own modal loop. Otherwise the next ticks would still offer
        // that question to this step.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        return true;
    };
}

ModalScript::Step answerReplace(QString* question, QMessageBox::StandardButton answer) {
    return [question, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            return false;
        }
        *question = box->text();
        box->button(answer)->click();
        return true;
    };
}

// Used after answering No, when the file dialog is the modal again; rejecting it makes choose
// return no path.
ModalScript::Step cancelDialog() {
    return [](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog) {
            dialog->reject();
        }
        return dialog != nullptr;
    };
}

const SaveRequest cardRequest{QStringLiteral("card.png"), QStringLiteral("PNG image (*.png)"),
                              QStringLiteral("png")};

// A typed name with another ending gets the card's own, and the question about replacing a file is asked
// of that final name, before anything is written.
TEST(SavePathChooserTest, TheReplaceQuestionIsAskedOfTheNameThatWillBeWritten) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // An empty card.jpg.png is already there, so typing card.jpg leads to a question about that
    // name.
    QFile existing(folder.filePath(QStringLiteral("card.jpg.png")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    FileDialogChooser chooser;

    QString question;
    ModalScript refused({typeName(folder.filePath(QStringLiteral("card.jpg"))),
                         answerReplace(&question, QMessageBox::No), cancelDialog()});
    EXPECT_EQ(chooser.choose(nullptr, cardRequest), std::nullopt);
    EXPECT_TRUE(refused.finished());
    EXPECT_TRUE(question.contains(QStringLiteral("card.jpg.png"))) << question.toStdString();

    question.clear();
    ModalScript accepted(
        {typeName(folder.filePath(QStringLiteral("card.jpg"))), answerReplace(&question, QMessageBox::Yes)});
    EXPECT_EQ(chooser.choose(nullptr, cardRequest), folder.filePath(QStringLiteral("card.jpg.png")));
    EXPECT_TRUE(accepted.finished());
}

TEST(SavePathChooserTest, ANewNameIsTakenWithoutAQuestion) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FileDialogChooser chooser;
    // card gains .png, card.jpg gains .png after its own ending, and Card.PNG is kept as typed,
    // its ending matched whatever its case.
    for (const auto& [typed, chosen] : {std::pair{"card", "card.png"}, std::pair{"card.jpg", "card.jpg.png"},
                                        std::pair{"Card.PNG", "Card.PNG"}}) {
        SCOPED_TRACE(typed);
        ModalScript script({typeName(folder.filePath(QString::fromLatin1(typed)))});
        EXPECT_EQ(chooser.choose(nullptr, cardRequest), folder.filePath(QString::fromLatin1(chosen)));
        EXPECT_TRUE(script.finished());
    }
}

} // namespace
} // namespace halvrick
