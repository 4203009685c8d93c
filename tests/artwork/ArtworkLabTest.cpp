#include "AccessibleTree.h"
#include "QtTestApp.h"
#include "artwork/ArtworkGridView.h"
#include "artwork/ArtworkLabWindowController.h"
#include "artwork/FaceEditorView.h"
#include "core/Error.h"
#include "ui/ElidedLabel.h"
#include "ui/WindowShell.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

namespace halvrick {
namespace {

class ArtworkLabTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qtTestAppReady()); }

    ArtworkLabWindowController makeController() {
        return ArtworkLabWindowController(
            [this](const QString& into) -> QStringList {
                exportedTo << into;
                if (failWith) {
                    throw Error(*failWith);
                }
                return QStringList{into + "/a.png", into + "/b.png", into + "/c.png"};
            },
            [this] { return folder; },
            [this](const QString& shown) {
                revealed << shown;
                return fileManagerOpens;
            });
    }

    QString folder = QStringLiteral("/home/u/Desktop/Halvrick Artwork");
    std::optional<std::string> failWith;
    QStringList exportedTo;
    QStringList revealed;
    bool fileManagerOpens = true;
};

TEST_F(ArtworkLabTest, ShowMakesOneWindowAndBringsItBack) {
    ArtworkLabWindowController lab = makeController();
    EXPECT_EQ(lab.window(), nullptr);
    lab.show();
    QWidget* window = lab.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Halvrick Artwork Lab");
    // The designed size, as far as the test's screen has room for it.
    EXPECT_EQ(window->size(), QSize(1100, 760).boundedTo(WindowShell::room(*window)));
    EXPECT_EQ(lab.view()->minimumSize(), QSize(900, 600));
    EXPECT_TRUE(window->isVisible());
    const auto before = QApplication::topLevelWidgets().size();
    lab.show();
    EXPECT_EQ(lab.window(), window);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(ArtworkLabTest, StartsOnTheEditorWithNoMessage) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    ArtworkLabView* view = lab.view();
    EXPECT_EQ(view->tab(), ArtworkLabView::editorTab);
    EXPECT_TRUE(view->tabButton(ArtworkLabView::editorTab)->isChecked());
    EXPECT_EQ(view->tabButton(ArtworkLabView::editorTab)->text(), "Editor");
    EXPECT_EQ(view->tabButton(ArtworkLabView::gridTab)->text(), "Grid");
    EXPECT_NE(qobject_cast<FaceEditorView*>(view->content()), nullptr);
    EXPECT_FALSE(view->exportMessage());
    EXPECT_TRUE(view->messageLabel()->isHidden());
    EXPECT_EQ(view->exportButton()->text(), "Export PNGs");
}

TEST_F(ArtworkLabTest, GridTabScrollsTheGridAndTheEditorComesBackAfresh) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    ArtworkLabView* view = lab.view();
    auto* editor = qobject_cast<FaceEditorView*>(view->content());
    ASSERT_NE(editor, nullptr);
    editor->findChild<QComboBox*>("State")->setCurrentIndex(10);
    ASSERT_EQ(editor->state(), FaceState::napping);

    view->tabButton(ArtworkLabView::gridTab)->click();
    EXPECT_EQ(view->tab(), ArtworkLabView::gridTab);
    auto* scroll = qobject_cast<QScrollArea*>(view->content());
    ASSERT_NE(scroll, nullptr);
    EXPECT_NE(dynamic_cast<ArtworkGridView*>(scroll->widget()), nullptr);
    EXPECT_EQ(scroll->widget()->size(), QSize(738, 2264));
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    view->tabButton(ArtworkLabView::editorTab)->click();
    auto* fresh = qobject_cast<FaceEditorView*>(view->content());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->state(), FaceState::chill);
    EXPECT_EQ(fresh->face(), face(FaceState::chill, HeatState::chill));
}

TEST_F(ArtworkLabTest, ExportWritesIntoTheFolderSaysSoAndRevealsItEachTime) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    ArtworkLabView* view = lab.view();
    view->exportButton()->click();
    EXPECT_EQ(exportedTo, QStringList{folder});
    EXPECT_EQ(view->exportMessage(), "Wrote 3 files to " + folder);
    EXPECT_FALSE(view->messageLabel()->isHidden());
    EXPECT_EQ(view->messageLabel()->fullText(), "Wrote 3 files to " + folder);
    EXPECT_EQ(view->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(revealed, QStringList{folder});
    view->exportButton()->click();
    EXPECT_EQ(revealed, (QStringList{folder, folder}));
}

TEST_F(ArtworkLabTest, ADesktopWithoutAFileManagerIsNamedAfterTheFilesWritten) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    fileManagerOpens = false;
    lab.view()->exportPNGs();
    EXPECT_EQ(revealed, QStringList{folder});
    EXPECT_EQ(lab.view()->exportMessage(),
              "Wrote 3 files to " + folder + ". No file manager on this desktop opened the folder.");
}

// The folder is shown selected where the file manager service answers; elsewhere it is opened, and only
// when neither works does the lab say so.
TEST_F(ArtworkLabTest, RevealShowsTheFolderSelectedElseOpensIt) {
    struct Case {
        bool selects;
        bool opens;
        QStringList asked;
        bool revealed;
    };
    const QUrl url = QUrl::fromLocalFile(folder);
    for (const Case& c : {Case{true, true, {"select"}, true}, Case{false, true, {"select", "open"}, true},
                          Case{false, false, {"select", "open"}, false}}) {
        QStringList asked;
        const bool revealed = ArtworkLabWindowController::reveal(
            folder,
            [&](const QUrl& shown) {
                EXPECT_EQ(shown, url);
                asked << QStringLiteral("select");
                return c.selects;
            },
            [&](const QUrl& shown) {
                EXPECT_EQ(shown, url);
                asked << QStringLiteral("open");
                return c.opens;
            });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(revealed, c.revealed);
    }
}

TEST_F(ArtworkLabTest, AFailedExportSaysWhyAndRevealsNothing) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    failWith = "renderFailed(\"grid.png\")";
    lab.view()->exportPNGs();
    EXPECT_EQ(lab.view()->exportMessage(), "Export failed: renderFailed(\"grid.png\")");
    EXPECT_TRUE(revealed.isEmpty());
}

TEST_F(ArtworkLabTest, ClosingKeepsTheTabAndTheMessage) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    lab.view()->tabButton(ArtworkLabView::gridTab)->click();
    lab.view()->exportPNGs();
    QWidget* content = lab.view()->content();
    lab.window()->close();
    EXPECT_FALSE(lab.window()->isVisible());
    lab.show();
    EXPECT_TRUE(lab.window()->isVisible());
    EXPECT_EQ(lab.view()->tab(), ArtworkLabView::gridTab);
    EXPECT_EQ(lab.view()->content(), content);
    EXPECT_EQ(lab.view()->exportMessage(), "Wrote 3 files to " + folder);
}

TEST_F(ArtworkLabTest, ALongMessageStaysOnOneLine) {
    folder = "/home/u/" + QString("very long folder name ").repeated(40);
    ArtworkLabWindowController lab = makeController();
    lab.show();
    lab.view()->exportPNGs();
    ElidedLabel* label = lab.view()->messageLabel();
    EXPECT_FALSE(label->wordWrap());
    EXPECT_LT(label->text().size(), label->fullText().size());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
    EXPECT_LE(label->geometry().right(), lab.view()->exportButton()->geometry().left());
}

// Every control of both tabs is a Tab stop named for what it sets, by the label beside it, never by its
// current value nor by a name another control has; Tab goes round all of them. Escape closes the window.
TEST_F(ArtworkLabTest, EveryControlIsNamedForWhatItSetsAndEscapeCloses) {
    ArtworkLabWindowController lab = makeController();
    lab.show();
    QWidget& window = *lab.window();
    const auto nameOf = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    for (const char* chooser : {"State", "Heat underneath", "Eyes", "Brows", "Mouth", "Leaf", "Accessory"}) {
        auto* box = window.findChild<QComboBox*>(QString::fromUtf8(chooser));
        ASSERT_NE(box, nullptr) << chooser;
        EXPECT_EQ(nameOf(box), QString::fromUtf8(chooser));
        // Its current choice is its value, and its text: the one AT-SPI carries for a drop-down.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(face->textInterface(), nullptr) << chooser;
        ASSERT_GT(box->count(), 1) << chooser;
        const int was = box->currentIndex();
        for (const int index : {was == 0 ? 1 : 0, was}) {
            box->setCurrentIndex(index);
            const QString choice = box->itemText(index);
            EXPECT_EQ(face->text(QAccessible::Value), choice) << chooser;
            EXPECT_EQ(face->textInterface()->text(0, face->textInterface()->characterCount()), choice) << chooser;
        }
    }
    for (const char* amount : {"Pupils", "Blush", "Drop fall", "Jitter"}) {
        auto* slider = window.findChild<QSlider*>(QString::fromUtf8(amount));
        ASSERT_NE(slider, nullptr) << amount;
        EXPECT_EQ(nameOf(slider), QString::fromUtf8(amount));
    }
    EXPECT_EQ(nameOf(window.findChild<QSpinBox*>(QStringLiteral("Sweat drops"))),
              QStringLiteral("Sweat drops"));

    for (const int tab : {ArtworkLabView::editorTab, ArtworkLabView::gridTab}) {
        SCOPED_TRACE(tab);
        lab.view()->tabButton(tab)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::set<QWidget*> stops;
        QStringList names;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            // A field's line hands the focus to its field, which names it.
            const bool proxy = widget->focusProxy() != nullptr;
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(&window) &&
                widget->isEnabled() && !proxy) {
                stops.insert(widget);
                EXPECT_FALSE(nameOf(widget).isEmpty()) << widget->metaObject()->className();
                EXPECT_FALSE(names.contains(nameOf(widget))) << nameOf(widget).toStdString() << " twice";
                names << nameOf(widget);
            }
        }
        // Tab pressed round twice from one of them reaches every one, and nothing else.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_FALSE(stops.empty());
        (*stops.begin())->setFocus(Qt::TabFocusReason);
        std::set<QWidget*> reached;
        for (std::size_t press = 0; press < 2 * stops.size(); ++press) {
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr) << "the focus fell to nothing after " << press << " Tabs";
            reached.insert(at);
            QTest::keyClick(at, Qt::Key_Tab);
        }
        EXPECT_EQ(reached, stops);
    }

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(lab.view()->exportButton(), &escape);
    EXPECT_FALSE(window.isVisible());
}

// Both tabs, as a screen reader walks them.
TEST_F(ArtworkLabTest, AScreenReaderCanReadTheWholeWindow) {
    accessibletree::activate();
    ArtworkLabWindowController lab = makeController();
    lab.show();
    accessibletree::expectReadable(*lab.window());
    lab.view()->tabButton(ArtworkLabView::gridTab)->click();
    accessibletree::expectReadable(*lab.window());
}
} // namespace
} // namespace halvrick
