/*
 * Checks ShareButton, whose every click calls its file maker. When the maker yields a path, the
 * button gets a menu of Copy Image, Open and Show in Folder acting on that file; with no path
 * there is no menu. Open and Show hand a URL to a replaceable opener, and when it fails a tooltip
 * and an announcement say so. Copy puts the PNG, the image and the file's address on the clipboard
 * and emits copied. The fixture renders a 30 by 20 card at scale 2 into a temporary folder and
 * counts the renders.
 */
#include "ui/ShareButton.h"

#include "Announced.h"
#include "QtTestApp.h"
#include "ScopedEnvironment.h"
#include "storage/XdgPaths.h"
#include "ui/PngExport.h"
#include "ui/WindowShell.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace halvrick {
namespace {

// Returns the first menu action whose text is exactly title, or nullptr.
QAction* action(QMenu& menu, const char* title) {
    for (QAction* candidate : menu.actions()) {
        if (candidate->text() == QLatin1String(title)) {
            return candidate;
        }
    }
    return nullptr;
}

class ShareButtonTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(qtTestAppReady());
        card = dir.filePath("Weekly Sweat Report 2026-12-08.png");
    }

    // Renders a fresh card on every call, as a card's makeFile does.
    std::optional<QString> render() {
        ++renders;
        // 30 by 20 at scale 2 makes the 60 by 40 image that the copy test expects.
        PngExport::writePNG([](QPainter& p, QSizeF s) { p.fillRect(QRectF({}, s), Qt::blue); }, {30, 20}, 2,
                            card);
        return card;
    }

    QTemporaryDir dir;
    QString card;
    int renders = 0;
};

TEST_F(ShareButtonTest, EachClickRendersAgainAndOffersTheFile) {
    ShareButton button(QStringLiteral("Share card…"), [this] { return render(); });
    EXPECT_EQ(button.text(), QStringLiteral("Share card…"));
    button.click();
    button.click();
    EXPECT_EQ(renders, 2);
    ASSERT_TRUE(button.menu());
    QStringList titles;
    for (QAction* a : button.menu()->actions()) {
        titles << a->text();
    }
    EXPECT_EQ(titles, (QStringList{"Copy Image", "Open", "Show in Folder"}));
}

TEST_F(ShareButtonTest, NoFileMeansNoMenu) {
    int calls = 0;
    ShareButton button(QStringLiteral("Share…"), [&calls]() -> std::optional<QString> {
        ++calls;
        return std::nullopt;
    });
    button.click();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(button.menu());
    // A disabled button's click does not reach the maker, so calls stays at 1.
    button.setEnabled(false);
    button.click();
    EXPECT_EQ(calls, 1);
}

// The window hears of a copy once per copy, so that its status line says it.
TEST_F(ShareButtonTest, CopyPutsThePictureAndTheFileOnTheClipboard) {
    ShareButton button(QStringLiteral("Share…"), [this] { return render(); });
    // An opener that reports success, so Open reaches no real desktop and shows no line.
    button.setOpenUrl([](const QUrl&) { return true; });
    int copies = 0;
    QObject::connect(&button, &ShareButton::copied, [&copies] { ++copies; });
    button.click();
    ASSERT_TRUE(button.menu());
    action(*button.menu(), ShareButton::openTitle)->trigger();
    // Open emits nothing; only Copy does.
    EXPECT_EQ(copies, 0);
    QAction* copy = action(*button.menu(), ShareButton::copyTitle);
    ASSERT_TRUE(copy);
    copy->trigger();
    EXPECT_EQ(copies, 1);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(60, 40));
    EXPECT_TRUE(data->data("image/png").startsWith("\x89PNG"));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toLocalFile(), card);
    EXPECT_TRUE(QFile::exists(card));
}

// The address on the clipboard outlives the program: a card in a folder named through this process's
// handle, since its bytes are no UTF-8, is named by the folder's own bytes, each other byte
// percent-encoded.
TEST_F(ShareButtonTest, TheClipboardNamesTheCardByTheBytesItsFolderWasGiven) {
    // A folder whose name holds a byte that is not UTF-8 and a space, made through its raw bytes.
    const QByteArray given = QFile::encodeName(dir.path()) + "/r\xff un";
    ASSERT_EQ(::mkdir(given.constData(), 0700), 0);
    const testing_support::ScopedEnvironment env{{"XDG_RUNTIME_DIR", given}};
    // settleEnvironment replaces the variable with a path under /proc/, as asserted below, through
    // which this process can reach the folder.
    XdgPaths::settleEnvironment();
    const QString settled = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_TRUE(settled.startsWith("/proc/")) << settled.toStdString();
    const QString file = settled + "/Weekly Sweat Report.png";
    PngExport::writePNG([](QPainter& p, QSizeF s) { p.fillRect(QRectF({}, s), Qt::red); }, {3, 2}, 1, file);

    const std::unique_ptr<QMimeData> data(ShareButton::clipboardData(file));
    // The expected address is the temporary folder's bytes percent-encoded with / kept, then 0xff
    // as %FF and each space as %20.
    const QByteArray url = "file://" + QUrl::toPercentEncoding(QFile::encodeName(dir.path()), "/") +
                           "/r%FF%20un/Weekly%20Sweat%20Report.png";
    // text/uri-list ends its line with CR LF.
    EXPECT_EQ(data->data("text/uri-list"), url + "\r\n");
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0].toEncoded(), url);
    EXPECT_TRUE(data->hasImage()) << "the picture is read through the name that works while running";
    // QTemporaryDir cannot remove a name it cannot decode.
    std::filesystem::remove_all(given.toStdString());
}

TEST_F(ShareButtonTest, OpenHandsTheFileToTheViewerAndShowOpensItsFolder) {
    ShareButton button(QStringLiteral("Share…"), [this] { return render(); });
    QList<QUrl> opened;
    button.setOpenUrl([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    button.click();
    ASSERT_TRUE(button.menu());
    action(*button.menu(), ShareButton::openTitle)->trigger();
    action(*button.menu(), ShareButton::showTitle)->trigger();
    // Open gets the card's file URL and Show gets the folder that holds it, in that order.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(card), QUrl::fromLocalFile(dir.path())}));
    EXPECT_FALSE(QToolTip::isVisible()) << "what opened needs no word";

    // A later maker is the one the next click uses.
    button.setMakeFile([this]() -> std::optional<QString> { return dir.filePath("other.png"); });
    button.click();
    action(*button.menu(), ShareButton::openTitle)->trigger();
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(dir.filePath("other.png")));
}

// A screen reader's or a switch's press on an item acts without closing the menu by itself: it stayed open
// over the window.
TEST_F(ShareButtonTest, AnItemPressedByItsAccessibleActionClosesTheMenu) {
    // Each item gets a fresh, shown button, so each press starts from an open menu. The opener
    // counts its calls and always reports success.
    for (const char* title : {ShareButton::copyTitle, ShareButton::openTitle, ShareButton::showTitle}) {
        SCOPED_TRACE(title);
        ShareButton button(QStringLiteral("Share…"), [this] { return render(); });
        int opened = 0;
        button.setOpenUrl([&opened](const QUrl&) { return ++opened > 0; });
        button.show();
        button.click();
        ASSERT_TRUE(button.menu());
        QCoreApplication::processEvents();
        ASSERT_TRUE(button.menu()->isVisible());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button.menu());
        ASSERT_NE(face, nullptr);
        QAccessibleInterface* item = nullptr;
        // Finds the item by its accessible name; the last match is kept.
        for (int i = 0; i < face->childCount(); ++i) {
            if (face->child(i)->text(QAccessible::Name) == QLatin1String(title)) {
                item = face->child(i);
            }
        }
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->actionInterface(), nullptr);
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        EXPECT_FALSE(button.menu()->isVisible());
        const bool copies = title == ShareButton::copyTitle;
        // Copy does not use the opener, so opened stays 0 for it and is 1 for Open and Show.
        EXPECT_EQ(opened, copies ? 0 : 1) << "the item acted";
        if (copies) {
            ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
            EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
        }
    }
}

// Opened by a key or by a screen reader's press, the menu has the keyboard on its first item, which a reader
// then says; opened by the pointer, on none. Return presses it as the window's focused button.
TEST_F(ShareButtonTest, OpenedByKeysTheMenuStartsOnItsFirstItem) {
    const std::unique_ptr<QWidget> window =
        WindowShell::make(QStringLiteral("History & Trends"), QSize(200, 80));
    auto* button = new ShareButton(
        QStringLiteral("Share card…"), [this] { return render(); }, window.get());
    WindowShell::present(*window, true);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString first = QString::fromLatin1(ShareButton::copyTitle);
    // Builds a step that presses key with modifiers on the button; keypad Enter needs
    // KeypadModifier.
    const auto key = [button](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [button, key, modifiers] { QTest::keyClick(button, key, modifiers); };
    };
    struct Way {
        const char* name;
        std::function<void()> how;
        QString current;
    };
    const Way ways[] = {
        {"pointer", [button] { QTest::mouseClick(button, Qt::LeftButton); }, QString()},
        {"Space", key(Qt::Key_Space), first},
        {"Return", key(Qt::Key_Return), first},
        {"Enter", key(Qt::Key_Enter, Qt::KeypadModifier), first},
        {"Down", key(Qt::Key_Down), first},
        {"Alt+Down", key(Qt::Key_Down, Qt::AltModifier), first},
        {"accessible press",
         [button] {
             QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                 QAccessibleActionInterface::pressAction());
         },
         first},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Reset for each way, since each opening must render exactly once. The window is activated
        // and the button focused with a Tab reason each time, so every way starts alike.
        renders = 0;
        QApplication::setActiveWindow(window.get());
        button->setFocus(Qt::TabFocusReason);
        way.how();
        // The menu may show only after events are processed, so this waits for it up to qWaitFor's
        // limit.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->menu() && button->menu()->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(renders, 1);
        EXPECT_EQ(QApplication::activePopupWidget(), button->menu());
        QAction* current = button->menu()->activeAction();
        // The pointer leaves no item current; every other way starts on Copy Image.
        EXPECT_EQ(current ? current->text() : QString(), way.current);
        // Closed so that the next way opens it afresh.
        button->menu()->close();
    }
}

// xdg-open missing, or nothing registered for images or folders: the click is answered all the same, and a
// screen reader, which leaves a tooltip at the pointer unsaid, hears the line.
TEST_F(ShareButtonTest, WhereTheDesktopOpensNothingAShortLineSaysSo) {
    ShareButton button(QStringLiteral("Share…"), [this] { return render(); });
    // An opener that fails, standing for a desktop with nothing to open the file or folder.
    button.setOpenUrl([](const QUrl&) { return false; });
    button.click();
    ASSERT_TRUE(button.menu());
    const struct {
        const char* action;
        const char* line;
    } rows[] = {{ShareButton::openTitle, ShareButton::noViewerText},
                {ShareButton::showTitle, ShareButton::noFileManagerText}};
    for (const auto& row : rows) {
        // Hidden first, so that a visible tooltip can only come from this trigger.
        QToolTip::hideText();
        action(*button.menu(), row.action)->trigger();
        EXPECT_TRUE(QToolTip::isVisible()) << row.action;
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(row.line)) << row.action;
        // The same line must be announced for the button, as takeAnnounced reports it.
        EXPECT_EQ(testing_support::takeAnnounced(button), QString::fromUtf8(row.line)) << row.action;
    }
    // Hidden so the tooltip does not outlast the test.
    QToolTip::hideText();
}

} // namespace
} // namespace halvrick
