/*
 * Drives BlameList, the widget that lists a row per top application from the model's blame data,
 * through its host's refresh calls without ever showing it. refresh rebuilds the rows and returns
 * whether their set or order moved, while refreshFigures only updates the numbers in existing
 * rows. Rows carry quit, confirm, cancel and ignore buttons, and the system row gets a parts
 * section beneath it. Samples are pushed through the shared test model and the fake world.
 */
#include "menubar/BlameList.h"

#include "ShellTestSupport.h"
#include "menubar/BlameRows.h"
#include "model/Copy.h"
#include "ui/WrappedLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QToolButton>
#include <memory>

namespace halvrick::shelltest {
namespace {

// Counts the relayouts a widget is asked for.
class LayoutRequests : public QObject {
public:
    // Installs itself as the widget's event filter, so every event the widget receives passes
    // through eventFilter first.
    explicit LayoutRequests(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest ? 1 : 0;
        // Returning false lets the widget handle the event as usual; the filter only counts.
        return false;
    }
};

// The list alone, refreshed by hand as its host does.
class BlameListTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Never shown: what the list shows is what it asked for.
        host = std::make_unique<QWidget>();
        // The host is the list's Qt parent, so the list is deleted together with the host.
        list = new BlameList(model->blame(), model->appDirectory(), host.get());
        // Records each key the list hands to its host for ignoring.
        list->onIgnore = [this](const AppKey& key) { ignored.push_back(key); };
    }

    // Gives nullptr when the list has no row for the key.
    BlameRow* row(const AppKey& key) const {
        const auto it = list->rows().find(key);
        return it == list->rows().end() ? nullptr : it->second;
    }

    // Runs six two-second steps of the fake world, each ingesting a process sample with the given
    // CPU seconds per app, so that the model's top apps follow the new figures.
    void sample(const std::vector<std::pair<AppKey, double>>& cpuSeconds) {
        for (int i = 0; i < 6; ++i) {
            world.advance(2);
            model->ingestProcesses(fakes::processSample(world.now, 2, cpuSeconds));
        }
    }

    std::unique_ptr<QWidget> host;
    BlameList* list = nullptr;
    std::vector<AppKey> ignored;
};

TEST_F(BlameListTest, RowsFollowTheTopApplicationsAndSayWhenTheyMoved) {
    // Before any sample there are no rows, and the list stays hidden.
    EXPECT_FALSE(list->refresh(ThermalLevel::nominal)) << "nothing listed, nothing moved";
    EXPECT_TRUE(list->isHidden());

    heatUp();
    EXPECT_TRUE(list->refresh(ThermalLevel::nominal));
    const std::vector<AppKey> first{fakes::app("Compiler"), fakes::app("Browser"), AppKey::system()};
    ASSERT_EQ(list->rowOrder(), first);
    EXPECT_FALSE(list->isHidden());
    BlameRow* compiler = row(fakes::app("Compiler"));
    // Nothing changed, so a second refresh reports no move.
    EXPECT_FALSE(list->refresh(ThermalLevel::nominal)) << "the same rows in the same order";

    // The browser overtakes and a game comes in; the rows that stay are the same objects.
    sample({{fakes::app("Browser"), 4}, {fakes::app("Game"), 3}, {fakes::app("Compiler"), 0.1}});
    // The order now matches the model's topApps, entry for entry.
    EXPECT_TRUE(list->refresh(ThermalLevel::nominal));
    const std::vector<AppKey> order = list->rowOrder();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), fakes::app("Browser"));
    EXPECT_EQ(order, [&] {
        std::vector<AppKey> keys;
        for (const AppShare& entry : model->blame().topApps()) {
            keys.push_back(entry.app);
        }
        return keys;
    }());
    // Compiler still has a row, and it is the very same object, not a rebuilt one.
    EXPECT_EQ(row(fakes::app("Compiler")), compiler);
    EXPECT_EQ(list->rows().size(), order.size()) << "a key that left the list loses its row";
}

TEST_F(BlameListTest, TheSystemRowIsAsTallAsTheRowsWithButtons) {
    heatUp();
    list->refresh(ThermalLevel::nominal);
    ASSERT_NE(row(AppKey::system()), nullptr);
    ASSERT_NE(row(fakes::app("Compiler")), nullptr);
    EXPECT_EQ(row(AppKey::system())->sizeHint().height(), row(fakes::app("Compiler"))->sizeHint().height());
}

TEST_F(BlameListTest, FiguresAloneMoveNoRow) {
    heatUp();
    list->refresh(ThermalLevel::nominal);
    const std::vector<AppKey> before = list->rowOrder();
    // Kept so the test can check that a row dropped from topApps holds what it last showed.
    const AppShare systemShown = row(AppKey::system())->entry();

    sample({{fakes::app("Browser"), 4}, {fakes::app("Game"), 3}, {fakes::app("Compiler"), 0.1}});
    // This updates figures only: the order is untouched, and Game, new in the model, gets no row
    // until a full refresh.
    list->refreshFigures();
    EXPECT_EQ(list->rowOrder(), before);
    EXPECT_EQ(row(fakes::app("Game")), nullptr);
    const std::vector<AppShare>& top = model->blame().topApps();
    const auto browser = std::find_if(top.begin(), top.end(),
                                      [](const AppShare& s) { return s.app == fakes::app("Browser"); });
    ASSERT_NE(browser, top.end());
    // The row's share label shows the model's current share through Copy::percent.
    EXPECT_EQ(row(fakes::app("Browser"))->shareLabel().text().toStdString(), Copy::percent(browser->share));
    ASSERT_EQ(
        std::find_if(top.begin(), top.end(), [](const AppShare& s) { return s.app == AppKey::system(); }),
        top.end());
    EXPECT_EQ(row(AppKey::system())->entry(), systemShown)
        << "a row that left the list keeps its last figure";
}

TEST_F(BlameListTest, QuitAsksOnlyTheRowWithTheSameKeyAndIgnoreGoesToTheHost) {
    heatUp();
    list->refresh(ThermalLevel::nominal);
    BlameRow* compiler = row(fakes::app("Compiler"));
    // The click sets the model's confirming key, and the next refresh shows the confirm state on
    // that row only.
    compiler->quitButton()->click();
    list->refresh(ThermalLevel::nominal);
    EXPECT_EQ(model->blame().confirmingQuit(), fakes::app("Compiler"));
    EXPECT_TRUE(compiler->isConfirming());
    EXPECT_FALSE(row(fakes::app("Browser"))->isConfirming());
    EXPECT_TRUE(compiler->cancelButton()->isDefault()) << "Return cancels";

    // Same id, another display name: not the same row.
    AppKey renamed = fakes::app("Compiler");
    renamed.displayName = "Other";
    // A key that differs only in displayName does not match the compiler row, so that row stops
    // confirming.
    model->blame().setConfirmingQuit(renamed);
    list->refresh(ThermalLevel::nominal);
    EXPECT_FALSE(compiler->isConfirming());

    model->blame().setConfirmingQuit(fakes::app("Compiler"));
    list->refresh(ThermalLevel::nominal);
    compiler->cancelButton()->click();
    // Cancel clears the confirming key in the model.
    EXPECT_EQ(model->blame().confirmingQuit(), std::nullopt);

    model->blame().setConfirmingQuit(fakes::app("Compiler"));
    list->refresh(ThermalLevel::nominal);
    // Confirm sends one quit request to the fake world and leaves the row in its leaving state,
    // with a quit message in the model.
    compiler->confirmButton()->click();
    list->refresh(ThermalLevel::nominal);
    ASSERT_EQ(world.quitRequests.size(), 1U);
    EXPECT_EQ(world.quitRequests[0].first, fakes::app("Compiler"));
    EXPECT_FALSE(compiler->isConfirming());
    EXPECT_TRUE(compiler->isLeaving());
    EXPECT_TRUE(model->blame().quitMessage());

    // Ignore only calls onIgnore, and the model's ignored names stay empty.
    row(fakes::app("Browser"))->ignoreButton()->click();
    EXPECT_EQ(ignored, std::vector<AppKey>{fakes::app("Browser")});
    EXPECT_TRUE(model->blame().ignoredNames().empty()) << "the host decides what an ignore does";
}

TEST_F(BlameListTest, TheSystemsPartsStandUnderTheSystemRowOnceKnown) {
    heatUp();
    list->refresh(ThermalLevel::nominal);
    // The parts section stays hidden while the model knows no system parts.
    EXPECT_TRUE(list->systemParts().isHidden());

    double cpu = 0;
    // Two listings of process 7, two seconds apart and with 0.5 s more CPU each time, give the
    // model a system part to show.
    for (int i = 0; i < 2; ++i) {
        world.advance(2);
        cpu += 0.5;
        model->blame().ingestListing({{7, cpu, "/usr/bin/indexer"}}, world.now);
    }
    ASSERT_FALSE(model->blame().systemParts().empty());
    list->refresh(ThermalLevel::nominal);
    EXPECT_FALSE(list->systemParts().isHidden());
    EXPECT_EQ(list->systemParts().rowCount(), 1);
    const auto* layout = list->layout();
    const int system = layout->indexOf(row(AppKey::system()));
    // The parts section sits directly after the system row in the list's layout.
    EXPECT_EQ(layout->indexOf(&list->systemParts()), system + 1);

    // A refresh that moves nothing lays nothing out again: each layout of the list is one of its window.
    QCoreApplication::sendPostedEvents();
    list->layout()->activate();
    LayoutRequests requests(*list);
    EXPECT_FALSE(list->refresh(ThermalLevel::nominal));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(layout->indexOf(&list->systemParts()), system + 1);
}

// A note takes two lines at most however narrow the popover is, and says where it was cut; wide enough,
// it shows whole.
TEST_F(BlameListTest, ANoteStopsAtTwoLines) {
    const AppKey firefox(AppKey::Kind::app, "/usr/share/applications/firefox.desktop", "Firefox");
    BlameRow row(firefox, model->appDirectory());
    // This refresh gives the row a note, held by its WrappedLabel.
    row.refresh({firefox, 0.42}, true, false, false);
    ASSERT_TRUE(row.hasNote());
    auto* note = row.findChild<WrappedLabel*>();
    ASSERT_NE(note, nullptr);
    const QString whole = note->text();
    struct Case {
        int width;
        bool cut;
    };
    for (const Case c : {Case{320, true}, Case{1200, false}}) {
        // Sizes the row to the height it wants at that width, falling back to sizeHint when
        // heightForWidth gives nothing positive, as Qt's default of −1 would.
        row.resize(c.width, row.heightForWidth(c.width) > 0 ? row.heightForWidth(c.width) : row.sizeHint().height());
        // The row is shown and laid out so that the label works out its lines at this width.
        row.show();
        QCoreApplication::sendPostedEvents();
        row.layout()->activate();
        const std::vector<WrappedLabel::Line> lines = note->shownLines();
        ASSERT_FALSE(lines.empty()) << c.width;
        EXPECT_LE(lines.size(), 2u) << c.width;
        // At 320 pixels the note is cut with an ellipsis, while at 1200 it fits whole.
        EXPECT_EQ(lines.back().text.endsWith(QStringLiteral("…")), c.cut) << c.width;
        EXPECT_EQ(note->text(), whole) << "the cut is on screen only";
    }
}

} // namespace
} // namespace halvrick::shelltest
