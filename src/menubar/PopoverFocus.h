#pragma once

#include "menubar/PopoverLayout.h"
#include "ui/FocusHeir.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace halvrick {

// What a refresh of the popover found, for where the keyboard focus goes.
struct FocusFacts {
    // The popover is about to show.
    bool opening = false;
    // The view that heads the popover now.
    PopoverHeader header = PopoverHeader::normal;
    // The rest card came into the header with this refresh.
    bool promptArrives = false;
    // The popover held the focus before the refresh.
    bool hadFocus = false;
    // The control that held it still shows and is enabled.
    bool focusShows = false;
    // The focus is on another named control of the popover now: Qt moved it on as its control hid, or the
    // view put it beside what went.
    bool focusMovedOn = false;
};

enum class FocusMove {
    // The person's focus stays where it is.
    stay,
    // To the rest card's "Not now", which reads the question with it.
    toPrompt,
    // The focus stays; the question is said.
    sayPrompt,
    // To the first control of the break's or the cool-down's card.
    toHeaderCard,
    // The control that had it went: to the nearest that shows, below it first.
    toNeighbour,
};

// The focus moves only where it takes nobody's: as the popover opens, or where its control went. A key
// meant for the person's control stays theirs.
FocusMove focusMove(const FocusFacts& facts);

// The popover's keyboard: its Tab order top to bottom, and the focus it remembers across a refresh and
// moves only when its control went. Owned by the popover's view; main thread only.
class PopoverFocus {
public:
    explicit PopoverFocus(QWidget& view);

    // The view's focus widget, kept while it is closed too; none when the focus is elsewhere.
    QWidget* focusInside() const;
    // Tab goes through the view top to bottom, and left to right within a row, widgets made later included.
    void orderTabs();

    // Where the focus was before a refresh, and the Tab stops around it.
    struct Before {
        FocusHeir heir;
        bool hadFocus = false;
        // None once the control is deleted.
        QPointer<QWidget> focus;
    };
    Before remember() const;
    // Whether the control that had the focus still shows, enabled.
    static bool shows(const Before& before);
    // Whether the focus went on from there to another named control.
    bool movedOn(const Before& before) const;
    // To the counterpart of the control that went, else its nearest named neighbour, else the window's first.
    void focusNeighbour(const Before& before);
    // The counterparts of the control that a refresh in progress takes away, where the view knows them;
    // asked for once the refresh is done. Cleared by an empty one.
    void setCounterparts(std::function<std::vector<QWidget*>()> counterparts);
    // To the first named control inside `card`.
    void focusFirstControlOf(QWidget& card);
    // Focus on `control`, heard by a screen reader even when Qt had it there already.
    void moveFocus(QWidget& control);

    // The message of the card that asks now (a rest prompt, a reminder), with its first answer, which names
    // the question; none for no such card. Told at every refresh: a new message that comes while the window
    // is not active waits for the person.
    void noteAsking(const std::optional<std::string>& message, QWidget* firstAnswer, bool windowActive);
    // The person came back to the window: the focus goes to the first answer of a card that came while they
    // were away and still shows, once.
    void personReturned();

private:
    QWidget& view_;
    std::function<std::vector<QWidget*>()> counterparts_;
    std::optional<std::string> asking_;
    // None once the person came back, or the card went.
    QPointer<QWidget> awaitedAnswer_;
};

} // namespace halvrick
