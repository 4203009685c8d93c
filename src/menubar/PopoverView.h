#pragma once

#include "core/AppKey.h"
#include "menubar/PopoverActions.h"
#include "menubar/PopoverFocus.h"
#include "menubar/PopoverHold.h"
#include "menubar/PopoverLayout.h"
#include "ui/LinkButton.h"
#include "ui/WallClock.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvrick {

class AppModel;
class BlameList;
class CoalescedRefresh;
class CoolDownView;
class CursorPeaView;
class FittingScrollView;
class HabitStripView;
class HeldRoom;
class IgnoredAppsView;
class NapView;
class PopoverCardSlot;
class PopoverFooter;
class RestPromptView;

// The popover's content: the pea and its line (or the card of a break under way), who is heating the
// machine, one card, the habit strip and the vitals link, the notes, and the footer. Built once; every
// publish of the model updates it in place (rows are kept per key), coalesced to one refresh per turn of
// the event loop.
class PopoverView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 340;

    // `showsDebug` adds the model's debug readout to the notes.
    PopoverView(AppModel& model, bool showsDebug, PopoverActions actions, WallClock clock,
                QWidget* parent = nullptr);
    // The status item's popover: no debug readout, the system's clock.
    PopoverView(AppModel& model, PopoverActions actions, QWidget* parent = nullptr);
    ~PopoverView() override;

    // Reads the model now.
    void refresh();
    // The height the whole view must fit in (the screen's free area): the middle scrolls sooner.
    void setFitHeight(std::optional<int> height);

    // What tests and screenshots look at.
    const PopoverLayout& shownLayout() const { return layout_; }
    const QWidget& normalHeader() const { return *normalHeader_; }
    CoolDownView& coolDownHeader() const { return *coolDown_; }
    RestPromptView& restPromptHeader() const { return *restPrompt_; }
    NapView& napHeader() const { return *nap_; }
    CursorPeaView& pea() const { return *pea_; }
    const QLabel& titleLabel() const { return *title_; }
    const QLabel& heatLabel() const { return *heat_; }
    const QLabel& scoreLabel() const { return *score_; }
    const QLabel& loadLabel() const { return *load_; }
    const QLabel& blameLineLabel() const { return *blameLine_; }
    QPushButton& roastButton() const { return *roast_; }
    const QLabel& quitMessageLabel() const { return *quitMessage_; }
    PopoverCardSlot& cardSlot() const { return *cardSlot_; }
    HabitStripView& habitStrip() const { return *habitStrip_; }
    LinkButton& vitalsLink() const { return *vitalsLink_; }
    const QLabel& suppressionLabel() const { return *suppression_; }
    const BlameList& blameList() const { return *blameList_; }
    const IgnoredAppsView& ignoredApps() const { return *ignored_; }
    IgnoredAppsView& ignoredApps() { return *ignored_; }
    const QLabel& samplingNote() const { return *samplingNote_; }
    const QLabel& debugReadout() const { return *debugReadout_; }
    const QLabel& forcedNote() const { return *forcedNote_; }
    const FittingScrollView& scrollView() const { return *scroll_; }
    // The bottom row: the pea's own share, settings and the More menu.
    PopoverFooter& footer() const { return *footer_; }
    // How many times refresh() ran: publishes that come together are one refresh.
    int refreshCount() const { return refreshCount_; }
    // While the pointer is over the popover, the keyboard focus is on a row's control or a quit
    // confirmation is open, the blame rows keep their set, order and positions (a click or key must land
    // on the row it was aimed at); their figures still update, and the order catches up when the pointer
    // or the focus leaves.
    bool holdsRowsStill() const;
    // While the pointer is over the popover's active window, or aims a click at it from another program, the
    // popover holds still, so nothing moves under a click (heldSnapshot): a card or note that comes of
    // itself waits, and a screen reader hears it as it comes; one that goes of itself leaves its room blank
    // (vacancy). All settles at once when the pointer leaves, the window is left or the aim's time runs
    // out. The popover holds still too while what comes would hide the control a person reached with the
    // keyboard, until the focus moves on or the window is left: a key meant for that control must not land
    // on what came.
    bool holdsLayoutStill() const;
    // The parts that went while the popover held still, each a blank of its height until the hold ends.
    const PopoverVacancy& vacancy() const { return vacancy_; }
    // What the model would have the popover show now, waiting or not.
    PopoverLayout wantedLayout() const;

protected:
    // Return and Enter press the focused button, of the popover or of a card in it.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    PopoverSnapshot snapshot() const;
    // Says the message that waits under the pointer, unless it was said.
    void announceWaiting(const PopoverLayout& wanted);
    QWidget* buildHeader();
    QWidget* buildNormalHeader(QWidget* parent);
    QWidget* buildContent();
    // Whether the rest prompt arrives.
    bool refreshHeader();
    // Where the focus goes once the whole popover shows what it will, and the prompt said where the focus
    // does not say it. `before`: the popover's focus before the refresh.
    void settleFocus(const PopoverFocus::Before& before, bool promptArrives);
    // Tells the focus which card asks now, and whether the person is at the window as it comes.
    void noteAsking();
    void fitScroll();
    void refreshBlame();
    void ignore(const AppKey& ignored);
    void showAgain(const std::string& id);
    bool keyboardInRows() const;
    // Whether going to `to` would hide `focus`: the part of the popover that holds it leaves.
    bool hides(const PopoverLayout& to, const QWidget& focus) const;
    QWidget* headerView(PopoverHeader header) const;
    // The Ignore buttons, or with `quit` the Quit buttons, of the rows around `gone` that still show.
    std::vector<QWidget*> sameControlAround(const std::vector<AppKey>& order, const AppKey& gone,
                                            bool quit) const;
    // The user's own ignore or restore shows at once, pointer or not.
    void refreshBlameNow();

    AppModel& model_;
    bool showsDebug_;
    PopoverActions actions_;
    WallClock clock_;
    PopoverLayout layout_;
    // What the shown layout was made from.
    PopoverSnapshot shown_;
    PopoverVacancy vacancy_;
    QWidget* normalHeader_ = nullptr;
    CoolDownView* coolDown_ = nullptr;
    RestPromptView* restPrompt_ = nullptr;
    NapView* nap_ = nullptr;
    HeldRoom* headerRoom_ = nullptr;
    CursorPeaView* pea_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* heat_ = nullptr;
    QLabel* score_ = nullptr;
    QLabel* load_ = nullptr;
    QLabel* blameLine_ = nullptr;
    QPushButton* roast_ = nullptr;
    BlameList* blameList_ = nullptr;
    IgnoredAppsView* ignored_ = nullptr;
    // The ignored names the list shows.
    std::map<std::string, std::string> ignoredShown_;
    QLabel* quitMessage_ = nullptr;
    PopoverCardSlot* cardSlot_ = nullptr;
    HabitStripView* habitStrip_ = nullptr;
    QWidget* vitalsRow_ = nullptr;
    LinkButton* vitalsLink_ = nullptr;
    QLabel* suppression_ = nullptr;
    QLabel* samplingNote_ = nullptr;
    QLabel* debugReadout_ = nullptr;
    QLabel* forcedNote_ = nullptr;
    HeldRoom* suppressionRoom_ = nullptr;
    HeldRoom* samplingRoom_ = nullptr;
    HeldRoom* forcedRoom_ = nullptr;
    FittingScrollView* scroll_ = nullptr;
    PopoverFooter* footer_ = nullptr;
    // Owned by the view.
    CoalescedRefresh* refresher_;
    PopoverFocus focus_{*this};
    // What the pointer and the keys hold, from the popover's own events; ended first as the view goes.
    std::optional<PopoverHold> hold_;
    int refreshCount_ = 0;
    std::optional<int> fitHeight_;
    // The application's focus changes, watched while the view lives.
    QMetaObject::Connection focusWatch_;
    bool releaseRowsOnce_ = false;
};

} // namespace halvrick
