/*
 * Builds the popover's widgets and keeps them in step with the model. The header holds the pea
 * face and one of three break cards, the scrolling middle holds the blame rows, the ignored apps,
 * cards, habit strip, vitals link and notes, and a footer sits at the bottom. Every model signal
 * it watches only requests a refresh through the CoalescedRefresh. refresh() snapshots the model,
 * lets hold_ keep the shown layout still while the keyboard or input needs it, and marks held-back
 * parts in vacancy_ so HeldRoom blanks keep their space. Focus is remembered before each refresh
 * and settled after it. Ignoring an app or showing it again writes the model and rebuilds the rows
 * at once through refreshBlameNow.
 */
#include "menubar/PopoverView.h"

#include "core/FaceState.h"
#include "menubar/BlameList.h"
#include "menubar/BlameRows.h"
#include "menubar/CoolDownView.h"
#include "menubar/HabitStripView.h"
#include "menubar/MessageKeys.h"
#include "menubar/NapView.h"
#include "menubar/PopoverCardSlot.h"
#include "menubar/PopoverFocus.h"
#include "menubar/PopoverFooter.h"
#include "menubar/ReminderBubbleView.h"
#include "menubar/RestPromptView.h"
#include "menubar/SpokenMessages.h"
#include "model/AppModel.h"
#include "model/Copy.h"
#include "pea/CursorPeaView.h"
#include "ui/Accessibility.h"
#include "ui/Announcer.h"
#include "ui/CoalescedRefresh.h"
#include "ui/DisclosureButton.h"
#include "ui/FittingScrollView.h"
#include "ui/HeldRoom.h"
#include "ui/LinkButton.h"
#include "ui/PlainText.h"
#include "ui/ReturnKey.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace halvrick {

namespace {

// On a screen too short for the whole popover the middle still shows a few rows.
constexpr int minimumScrollHeight = 80;

// The size is passed explicitly, so the view does not need a terminator after its last character.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// A plain rule in the palette's Mid role. It is placed between header and middle and between
// middle and footer.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// A wrapped secondary-tone label that starts hidden; refresh alone decides when it shows.
QLabel* note(QWidget* parent, TextStyle style = TextStyle::caption) {
    QLabel* label = Theme::label(parent, style, Theme::Tone::secondary);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// Takes the font by value and returns the changed copy, leaving the caller's font untouched.
QFont semibold(QFont font) {
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

PopoverView::PopoverView(AppModel& model, bool showsDebug, PopoverActions actions, WallClock clock,
                         QWidget* parent)
    : QWidget(parent), model_(model), showsDebug_(showsDebug), actions_(std::move(actions)),
      clock_(std::move(clock)), refresher_(new CoalescedRefresh(*this, [this] { refresh(); })) {
    // The hold reads the model only through snapshot(), so it sees the same wrappedReady mask as
    // the view. It asks for a refresh through the coalescer rather than calling refresh()
    // directly.
    hold_.emplace(
        *this, [this] { return snapshot(); }, [this] { refresher_->request(); });
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(divider(this));
    // popoverScrollMaxHeight is only the starting cap; fitScroll narrows it on every refresh and
    // whenever setFitHeight changes.
    scroll_ = new FittingScrollView(popoverScrollMaxHeight, buildContent(), this);
    scroll_->setAccessibleName(QStringLiteral("Details"));
    column->addWidget(scroll_);
    column->addWidget(divider(this));
    footer_ = new PopoverFooter(model_, actions_, showsDebug_, this);
    column->addWidget(footer_);

    // Each of these signals merely requests a refresh. Several changes arriving together are left
    // to the coalescer rather than each rebuilding the widgets.
    for (const auto signal :
         {&AppModel::stateChanged, &AppModel::scoreChanged, &AppModel::cpuLoadChanged,
          &AppModel::thermalChanged, &AppModel::lineChanged, &AppModel::forcedStateChanged,
          &AppModel::suppressionNoteChanged, &AppModel::momentaryFaceChanged, &AppModel::isDozingChanged,
          &AppModel::isPopoverOpenChanged, &AppModel::samplingFailedChanged, &AppModel::headsUpMessageChanged,
          &AppModel::debugReadoutChanged}) {
        connect(&model_, signal, this, [this] { refresher_->request(); });
    }
    connect(&model_.displayOptions(), &DisplayOptionsModel::changed, this, [this] { refresher_->request(); });
    connect(&model_.reminders(), &ReminderModel::activeChanged, this, [this] { refresher_->request(); });
    for (const auto signal : {&HabitsModel::eveningSummaryChanged, &HabitsModel::wrappedReadyChanged,
                              &HabitsModel::activeChallengeChanged, &HabitsModel::statsSeeded}) {
        connect(&model_.habits(), signal, this, [this] { refresher_->request(); });
    }
    connect(&model_.vitals(), &VitalsModel::folderGrowthChanged, this, [this] { refresher_->request(); });
    for (const auto signal : {&RestModel::restPhaseChanged, &RestModel::coolDownChanged}) {
        connect(&model_.rest(), signal, this, [this] { refresher_->request(); });
    }
    BlameModel& blame = model_.blame();
    for (const auto signal :
         {&BlameModel::topAppsChanged, &BlameModel::culpritChanged, &BlameModel::blameLineChanged,
          &BlameModel::confirmingQuitChanged, &BlameModel::quitMessageChanged, &BlameModel::ignoredNamesChanged,
          &BlameModel::systemPartsChanged, &BlameModel::memoryAppsChanged}) {
        connect(&blame, signal, this, [this] { refresher_->request(); });
    }
    // The rows held for the keyboard catch up once the focus leaves them, and what waited for the
    // keyboard's control once the focus moves on.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // The first clause fires only when focus leaves the blame list for somewhere outside it,
        // so moving between rows does not release them. The second fires when the hold waits for
        // the keyboard and focus leaves anything inside the popover.
        if ((old && blameList_->isAncestorOf(old) && !(now && blameList_->isAncestorOf(now))) ||
            (hold_->holdsForKeyboard() && old && isAncestorOf(old))) {
            refresher_->request();
        }
    });
    // The first refresh fills every label and picks the header and card before the tab order is
    // set, because cards may build their buttons as they show.
    refresh();
    focus_.orderTabs();
}

PopoverView::PopoverView(AppModel& model, PopoverActions actions, QWidget* parent)
    : PopoverView(model, false, std::move(actions), WallClock::system(), parent) {}

PopoverView::~PopoverView() {
    // The widgets below go after this body, each giving up its focus as it goes: by then there is no
    // popover left to tell, nor to watch the events of.
    disconnect(focusWatch_);
    // Resetting the hold here, inside the body, destroys it before any child widget is destroyed.
    hold_.reset();
}

// The normal header and the three break cards share one vertical stack; refreshHeader shows
// exactly one of them, which is why the cards start hidden.
QWidget* PopoverView::buildHeader() {
    auto* area = new QWidget(this);
    auto* stack = new QVBoxLayout(area);
    stack->setContentsMargins(16, 16, 16, 12);
    stack->setSpacing(0);
    normalHeader_ = buildNormalHeader(area);
    stack->addWidget(normalHeader_);
    // The break's cards follow the model themselves; the popover only picks the one on show.
    coolDown_ = new CoolDownView(model_, area);
    restPrompt_ = new RestPromptView(model_, area);
    nap_ = new NapView(model_, area);
    for (QWidget* card : {static_cast<QWidget*>(coolDown_), static_cast<QWidget*>(restPrompt_),
                          static_cast<QWidget*>(nap_)}) {
        card->hide();
        stack->addWidget(card);
    }
    // One view heads the popover at a time: the blank that keeps the room of one that went stands for
    // any of them.
    headerRoom_ = new HeldRoom(area);
    // Placed last in the stack, so a kept blank takes the place of whichever header view it stands
    // for.
    stack->addWidget(headerRoom_);
    return area;
}

// Builds the face, the wrapped title, the heat word beside the score, and the load line;
// refreshHeader fills them all.
QWidget* PopoverView::buildNormalHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Built with the face and contrast at construction time; refreshHeader sets face, style and
    // animation again on each refresh while the normal header shows.
    pea_ = new CursorPeaView(model_.styled(model_.popoverFaceWithoutStyle()),
                             PeaStyle{false, model_.displayOptions().increaseContrast()}, false, header);
    pea_->setFixedSize(64, 64);
    pea_->onClick = [this] { model_.pokePea(); };
    row->addWidget(pea_, 0, Qt::AlignVCenter);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    title_ = Theme::label(header, TextStyle::headline);
    title_->setWordWrap(true);
    lines->addWidget(title_);
    auto* heatRow = new QHBoxLayout;
    heatRow->setSpacing(8);
    heat_ = Theme::label(header, TextStyle::subheadline);
    heat_->setFont(semibold(heat_->font()));
    heatRow->addWidget(heat_);
    score_ = Theme::figureLabel(header, TextStyle::subheadline);
    heatRow->addWidget(score_);
    heatRow->addStretch(1);
    lines->addLayout(heatRow);
    load_ = Theme::figureLabel(header, TextStyle::caption, Theme::Tone::secondary);
    lines->addWidget(load_);
    row->addLayout(lines, 1);
    return header;
}

// The content gets no parent here because it is handed to the FittingScrollView. Its children take
// the order in which they are added to the stack, top to bottom.
QWidget* PopoverView::buildContent() {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 12, 16, 12);
    stack->setSpacing(10);

    blameLine_ = Theme::label(content, TextStyle::callout);
    blameLine_->setWordWrap(true);
    stack->addWidget(blameLine_);
    auto* whoRow = new QHBoxLayout;
    whoRow->setContentsMargins(0, 2, 0, 2);
    QLabel* who = Theme::label(content, TextStyle::caption, Theme::Tone::secondary);
    who->setText(QStringLiteral("Who's making me sweat"));
    whoRow->addWidget(who);
    whoRow->addStretch(1);
    roast_ = new QPushButton(QStringLiteral("Roast this"), content);
    roast_->setFlat(true);
    roast_->setToolTip(text(Copy::roastMenu));
    // The accent colour goes through the button's palette, so it applies to this button only.
    QPalette accent = roast_->palette();
    accent.setColor(QPalette::ButtonText, Theme::accent(accent));
    roast_->setPalette(accent);
    connect(roast_, &QPushButton::clicked, this, [this] { PopoverActions::call(actions_.openRoast); });
    whoRow->addWidget(roast_);
    // Only where this build has the roast window.
    roast_->setVisible(static_cast<bool>(actions_.openRoast));
    // The caption and the roast button share one row, with the stretch pushing the button to the
    // right.
    stack->addLayout(whoRow);

    blameList_ = new BlameList(model_.blame(), model_.appDirectory(), content);
    // The list only reports which app was picked; ignore() changes the model and moves the focus.
    blameList_->onIgnore = [this](const AppKey& key) { ignore(key); };
    stack->addWidget(blameList_);
    ignored_ = new IgnoredAppsView(content);
    // After the click: the list builds its buttons anew, the one clicked among them, which must not go
    // while it is still handling its own click.
    ignored_->onShowAgain = [this](const std::string& id) {
        // The id is captured by value: the reference passed in may belong to the button that the
        // deferred rebuild removes.
        QTimer::singleShot(0, this, [this, id] { showAgain(id); });
    };
    // Clears the whole ignored map, saves it, and rebuilds the rows at once past any hold before
    // announcing, so the notice follows the visible change.
    ignored_->onShowAllAgain = [this] {
        model_.blame().setIgnoredNames({});
        model_.blame().saveIgnored();
        refreshBlameNow();
        AccessibleAnnouncer(*this).announce(text(Copy::allShownAgainNotice));
    };
    stack->addWidget(ignored_);
    quitMessage_ = note(content);
    stack->addWidget(quitMessage_);

    cardSlot_ = new PopoverCardSlot(model_, actions_, content);
    stack->addWidget(cardSlot_);
    // The strip is given clock_.now, so it reads the same wall clock as the vitals link.
    habitStrip_ = new HabitStripView(
        model_.habits(), [this] { PopoverActions::call(actions_.openHistory); }, clock_.now, content);
    stack->addWidget(habitStrip_);
    // The stretch before the link right-aligns it; refresh shows or hides the whole row, not just
    // the link.
    vitalsRow_ = new QWidget(content);
    auto* vitalsRow = new QHBoxLayout(vitalsRow_);
    vitalsRow->setContentsMargins(0, 0, 0, 0);
    vitalsRow->addStretch(1);
    vitalsLink_ = new LinkButton(vitalsRow_);
    vitalsLink_->setToolTip(text(Copy::vitalsMenu));
    connect(vitalsLink_, &LinkButton::clicked, this, [this] { PopoverActions::call(actions_.openVitals); });
    vitalsRow->addWidget(vitalsLink_);
    stack->addWidget(vitalsRow_);

    // Each note is followed by its own HeldRoom, which can stand in at the note's size while the
    // note is held back.
    suppression_ = note(content);
    stack->addWidget(suppression_);
    suppressionRoom_ = new HeldRoom(content);
    stack->addWidget(suppressionRoom_);
    samplingNote_ = note(content);
    samplingNote_->setText(QStringLiteral("The system sampler stopped answering. I'll keep trying and pick the "
                                          "face back up when it does."));
    stack->addWidget(samplingNote_);
    samplingRoom_ = new HeldRoom(content);
    stack->addWidget(samplingRoom_);
    // The readout uses the system fixed-pitch font at caption2's pixel size, so its columns line
    // up.
    debugReadout_ = note(content, TextStyle::caption2);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Theme::pixelSize(TextStyle::caption2));
    debugReadout_->setFont(mono);
    stack->addWidget(debugReadout_);
    forcedNote_ = Theme::label(content, TextStyle::caption);
    forcedNote_->setText(QStringLiteral("Forced from the Debug menu"));
    Theme::setTextColour(*forcedNote_, Theme::colour(Theme::Colour::orange, forcedNote_->palette()));
    forcedNote_->hide();
    stack->addWidget(forcedNote_);
    forcedRoom_ = new HeldRoom(content);
    stack->addWidget(forcedRoom_);
    // The trailing stretch keeps the parts packed at the top when the scroll area is taller than
    // they need.
    stack->addStretch(1);
    return content;
}

PopoverSnapshot PopoverView::snapshot() const {
    PopoverSnapshot s = PopoverSnapshot::of(model_, showsDebug_);
    // The weekly summary is offered only where this build has its window.
    s.wrappedReady = s.wrappedReady && actions_.openWrapped;
    return s;
}

// The layout the model asks for right now, ignoring any hold on what is shown.
PopoverLayout PopoverView::wantedLayout() const {
    return popoverLayout(snapshot());
}

void PopoverView::refresh() {
    ++refreshCount_;
    // Focus is recorded before any widget changes so settleFocus can compare against it
    // afterwards.
    const PopoverFocus::Before before = focus_.remember();
    const PopoverSnapshot now = snapshot();
    // If the new layout would hide the widget holding focus, the hold is told to keep the layout
    // for the keyboard.
    hold_->updateKeyHold(before.focus && hides(popoverLayout(now), *before.focus));
    const std::optional<PopoverSnapshot> beforeInput = hold_->takeBeforeInput();
    const PopoverLayout shownBefore = layout_;
    const bool holds = holdsLayoutStill();
    // While held, the shown snapshot is merged from the old one, the new one and the state before
    // input. Otherwise it is simply the new one, and every vacancy is cleared.
    shown_ = holds ? heldSnapshot(shown_, now, beforeInput) : now;
    layout_ = popoverLayout(shown_);
    vacancy_ = holds ? vacantParts(layout_, now, shownBefore, vacancy_) : PopoverVacancy{};
    // This runs after layout_ is updated. Without a hold, wanted and shown match and vacancy is
    // empty, so nothing is said here; with a hold, what waits is spoken now.
    announceWaiting(popoverLayout(now));

    // Read before the rest prompt becomes visible, because arrival means it was hidden until this
    // refresh.
    const bool promptArrives = refreshHeader();

    refreshBlame();
    const BlameModel& blame = model_.blame();
    // Sorting the names takes a collator: only when they changed, not on every new figure.
    if (blame.ignoredNames() != ignoredShown_) {
        ignoredShown_ = blame.ignoredNames();
        ignored_->refresh(IgnoredApp::list(ignoredShown_));
        focus_.orderTabs();
    }
    // Shown whenever any app is ignored, even when the rebuild above was skipped.
    ignored_->setVisible(!blame.ignoredNames().empty());
    Theme::setTextIfChanged(*quitMessage_, PlainText::shown(blame.quitMessage().value_or("")));
    quitMessage_->setVisible(blame.quitMessage().has_value());

    // A vacant card slot keeps its room as a blank. Otherwise the slot follows the layout, and the
    // tab order is redone only when the card actually changed.
    if (vacancy_.card) {
        cardSlot_->keepRoom();
    } else {
        const PopoverCard cardBefore = cardSlot_->card();
        cardSlot_->refresh(layout_.card);
        if (cardSlot_->card() != cardBefore) {
            // A card may build its buttons as it shows.
            focus_.orderTabs();
        }
    }
    if (layout_.showsHabitStrip) {
        habitStrip_->refresh();
    } else {
        habitStrip_->hide();
    }
    if (layout_.showsVitalsLink) {
        const QString link = QString::fromStdString(
            vitalsLinkText(model_.vitals().folderGrowth(), clock_.now(), clock_.calendar()));
        // The geometry is updated only when the text changes, so the row reflows without relaying
        // out on every refresh.
        if (vitalsLink_->text() != link) {
            vitalsLink_->setText(link);
            vitalsLink_->updateGeometry();
        }
    }
    vitalsRow_->setVisible(layout_.showsVitalsLink);

    // A vacant part keeps its room and returns early, leaving the note's visibility as it was;
    // otherwise the room is released and the layout decides.
    const auto showNote = [](QLabel& note, HeldRoom& room, bool shows, bool vacant) {
        if (vacant) {
            room.keep(note);
            return;
        }
        room.release();
        note.setVisible(shows);
    };
    // The text is not touched while its room is held, so the blank keeps the size of what was
    // shown.
    if (!vacancy_.suppressionNote) {
        Theme::setTextIfChanged(*suppression_, PlainText::shown(model_.suppressionNote().value_or("")));
    }
    showNote(*suppression_, *suppressionRoom_, layout_.showsSuppressionNote, vacancy_.suppressionNote);
    showNote(*samplingNote_, *samplingRoom_, layout_.showsSamplingNote, vacancy_.samplingNote);
    if (layout_.showsDebugReadout) {
        Theme::setTextIfChanged(*debugReadout_, PlainText::shown(model_.debugReadout()));
    }
    debugReadout_->setVisible(layout_.showsDebugReadout);
    showNote(*forcedNote_, *forcedRoom_, layout_.showsForcedNote, vacancy_.forcedNote);
    // These three run last and in this order: the scroll cap depends on final visibility, and
    // focus settles on the widgets as they now stand.
    fitScroll();
    settleFocus(before, promptArrives);
    noteAsking();
}

// Tells the focus helper which asking card is up: the rest-prompt header first, then a reminder
// card, else none. It passes the button to focus and whether the window is active.
void PopoverView::noteAsking() {
    const bool atWindow = isVisible() && window()->isActiveWindow();
    if (layout_.header == PopoverHeader::restPrompt) {
        focus_.noteAsking(cardSlot_->keys().restPrompt(), &restPrompt_->notNowButton(), atWindow);
    } else if (cardSlot_->card() == PopoverCard::reminder) {
        focus_.noteAsking(cardSlot_->keys().reminder(), &cardSlot_->reminder().snoozeButton(), atWindow);
    } else {
        focus_.noteAsking(std::nullopt, nullptr, atWindow);
    }
}

bool PopoverView::event(QEvent* event) {
    // The popover opens by its own rules; the program's window is where a card waits for the person's return.
    if (event->type() == QEvent::WindowActivate && window()->windowType() != Qt::Popup) {
        focus_.personReturned();
    }
    return QWidget::event(event);
}

// The move is chosen from whether the view is opening, the header, whether the prompt just
// arrived, and where focus was and is.
void PopoverView::settleFocus(const PopoverFocus::Before& before, bool promptArrives) {
    const FocusMove move = focusMove({.opening = !isVisible(),
                                      .header = layout_.header,
                                      .promptArrives = promptArrives,
                                      .hadFocus = before.hadFocus,
                                      .focusShows = PopoverFocus::shows(before),
                                      .focusMovedOn = focus_.movedOn(before)});
    switch (move) {
    case FocusMove::stay:
        return;
    case FocusMove::toPrompt:
        focus_.moveFocus(restPrompt_->notNowButton());
        // A reader hears the focus only in the active window: in a window that is not, or that opens without
        // taking the keyboard, the move waits unheard for the person's return, and the card is said as it comes.
        if (isVisible() ? window()->isActiveWindow() : !window()->testAttribute(Qt::WA_ShowWithoutActivating)) {
            // Marking the prompt's key as said stops a later say() from repeating it, since each
            // message is said once.
            cardSlot_->spoken().markSaid(cardSlot_->keys().restPrompt());
            return;
        }
        [[fallthrough]];
    case FocusMove::sayPrompt: {
        AccessibleAnnouncer announcer(*this);
        cardSlot_->spoken().say(cardSlot_->keys().restPrompt(), Accessibility::shownText(*restPrompt_),
                                announcer);
        return;
    }
    case FocusMove::toHeaderCard:
        // Any header other than cool-down sends the focus into the nap card.
        focus_.focusFirstControlOf(layout_.header == PopoverHeader::coolDown
                                       ? static_cast<QWidget&>(*coolDown_)
                                       : static_cast<QWidget&>(*nap_));
        return;
    case FocusMove::toNeighbour:
        focus_.focusNeighbour(before);
        return;
    }
}

// Given the height the panel may take on its screen; nullopt leaves only the layout's own cap.
void PopoverView::setFitHeight(std::optional<int> height) {
    fitHeight_ = height;
    fitScroll();
}

void PopoverView::fitScroll() {
    int maxHeight = layout_.scrollMaxHeight;
    if (fitHeight_) {
        // Activating the layout first makes the size hint and the scroll area's height current.
        layout()->activate();
        // Everything but the middle keeps its height.
        const int others = layout()->sizeHint().height() - scroll_->height();
        // Example: cap 400, fit 500, size hint 620, scroll 300 gives others 320, so 180. A fit of
        // 350 gives 30, raised to 80. The std::min keeps the lower bound at or below the cap, as
        // std::clamp requires, when the cap is under 80.
        maxHeight = std::clamp(*fitHeight_ - others, std::min(minimumScrollHeight, maxHeight), maxHeight);
    }
    scroll_->setMaxHeight(maxHeight);
    scroll_->fit();
}

// Returns whether the rest prompt arrives in this refresh. A vacant header only keeps the room of
// the held header view and reports no arrival.
bool PopoverView::refreshHeader() {
    if (vacancy_.header) {
        headerRoom_->keep(*headerView(layout_.header));
        return false;
    }
    headerRoom_->release();
    const bool prompt = layout_.header == PopoverHeader::restPrompt;
    const bool promptArrives = prompt && restPrompt_->isHidden();
    normalHeader_->setVisible(layout_.header == PopoverHeader::normal);
    coolDown_->setVisible(layout_.header == PopoverHeader::coolDown);
    nap_->setVisible(layout_.header == PopoverHeader::nap);
    restPrompt_->setVisible(prompt);
    // The break cards update themselves, so only the normal header's labels are filled below.
    if (layout_.header != PopoverHeader::normal) {
        return promptArrives;
    }
    pea_->setFace(model_.styled(model_.popoverFaceWithoutStyle()));
    pea_->setStyle(PeaStyle{false, model_.displayOptions().increaseContrast()});
    // The face animates only while the popover is open and reduced motion is off.
    pea_->setAnimating(model_.isPopoverOpen() && !model_.displayOptions().reduceMotion());
    const QString title = PlainText::shown(popoverTitle(model_.rest().restPhase(), model_.line()));
    Theme::setTextIfChanged(*title_, title);
    // An empty title is hidden so it leaves no blank line above the heat row.
    title_->setVisible(!title.isEmpty());
    Theme::setTextIfChanged(*heat_, text(halvrick::title(model_.state())));
    Theme::setFigureText(*score_, QString::fromStdString(Copy::scoreLabel(model_.score())));
    // Without a sensor the load label gets no thermal level at all, rather than a reading.
    const std::optional<ThermalLevel> thermal =
        model_.hasThermalSensor() ? std::optional(model_.thermal()) : std::nullopt;
    Theme::setFigureText(*load_, QString::fromStdString(Copy::loadLabel(model_.cpuLoad(), thermal)));
    return promptArrives;
}

void PopoverView::announceWaiting(const PopoverLayout& wanted) {
    // Each message is said once, shown or waiting (a blank that keeps the room of what went shows nothing);
    // the cool-down's card says its own start, and the popover closes for a nap.
    if (wanted.header == PopoverHeader::restPrompt && (wanted.header != layout_.header || vacancy_.header)) {
        restPrompt_->refresh();
        AccessibleAnnouncer announcer(*this);
        cardSlot_->spoken().say(cardSlot_->keys().restPrompt(), Accessibility::shownText(*restPrompt_), announcer);
    }
    if (wanted.card != PopoverCard::none && (wanted.card != layout_.card || vacancy_.card)) {
        cardSlot_->say(wanted.card);
    }
}

bool PopoverView::holdsLayoutStill() const {
    return hold_->holdsLayout();
}

// The rows stay still while the layout is held, a quit awaits confirmation, or the keyboard is in
// them. releaseRowsOnce_ overrides all three for one refresh.
bool PopoverView::holdsRowsStill() const {
    return !releaseRowsOnce_ &&
           (holdsLayoutStill() || model_.blame().confirmingQuit().has_value() || keyboardInRows());
}

// True when moving from layout_ to `to` would hide the focused widget: a changing header or card
// holding it, or a habit strip or vitals row that goes.
bool PopoverView::hides(const PopoverLayout& to, const QWidget& focus) const {
    const auto holds = [&focus](const QWidget* part) { return part == &focus || part->isAncestorOf(&focus); };
    return (to.header != layout_.header && holds(headerView(layout_.header))) ||
           (to.card != layout_.card && holds(cardSlot_)) || (!to.showsHabitStrip && holds(habitStrip_)) ||
           (!to.showsVitalsLink && holds(vitalsRow_));
}

QWidget* PopoverView::headerView(PopoverHeader header) const {
    switch (header) {
    case PopoverHeader::normal:
        return normalHeader_;
    case PopoverHeader::coolDown:
        return coolDown_;
    case PopoverHeader::restPrompt:
        return restPrompt_;
    case PopoverHeader::nap:
        return nap_;
    }
    // Reached only by a value outside the enum; it falls back to the normal header.
    return normalHeader_;
}

bool PopoverView::keyboardInRows() const {
    QWidget* focus = QApplication::focusWidget();
    // A hidden popover never counts as holding the keyboard, even if focus still points inside it.
    return isVisible() && focus && blameList_->isAncestorOf(focus);
}

void PopoverView::keyPressEvent(QKeyEvent* event) {
    // Return presses the focused button when there is one; otherwise the key goes on to the
    // default handling.
    if (ReturnKey::is(*event) && ReturnKey::pressFocusedButton(*this)) {
        return;
    }
    QWidget::keyPressEvent(event);
}

void PopoverView::refreshBlameNow() {
    // The flag lasts for exactly one synchronous refresh. The blame model refreshes first so the
    // rows are rebuilt from new data.
    releaseRowsOnce_ = true;
    model_.blame().refresh();
    refresh();
    releaseRowsOnce_ = false;
}

void PopoverView::refreshBlame() {
    // While held, only the figures change, and the rows keep their order and their focus.
    if (holdsRowsStill()) {
        blameList_->refreshFigures();
        return;
    }
    const BlameModel& blame = model_.blame();
    // The line above the rows may wrap differently: it changes only when the rows may move.
    Theme::setTextIfChanged(*blameLine_, PlainText::shown(blame.displayedBlameLine()));
    const bool hasCulprit = blame.culprit().has_value();
    // bold() is true for DemiBold, so the font is reset only when a culprit appears or goes.
    if (blameLine_->font().bold() != hasCulprit) {
        QFont font = blameLine_->font();
        font.setWeight(hasCulprit ? QFont::DemiBold : QFont::Normal);
        blameLine_->setFont(font);
    }
    // The tab order is redone only when the list reports that its rows changed.
    if (blameList_->refresh(model_.thermal())) {
        focus_.orderTabs();
    }
}

void PopoverView::ignore(const AppKey& ignored) {
    // The row that holds `ignored` goes in the refresh.
    const AppKey key = ignored;
    // System entries cannot be ignored.
    if (key.kind == AppKey::Kind::system) {
        return;
    }
    // Focus and row order are taken before the model changes, while the row being ignored still
    // exists.
    const auto row = blameList_->rows().find(key);
    QWidget* focus = focus_.focusInside();
    const bool rowHadFocus = row != blameList_->rows().end() && focus && row->second->isAncestorOf(focus);
    const bool quitHadFocus = rowHadFocus && focus == row->second->quitButton();
    const std::vector<AppKey> order = blameList_->rowOrder();
    BlameModel& blame = model_.blame();
    auto names = blame.ignoredNames();
    // Keyed by id, so ignoring the same id again only replaces the stored name.
    names[key.id] = key.displayName;
    blame.setIgnoredNames(std::move(names));
    blame.saveIgnored();
    // The refresh moves the focus once: from the row that goes to the same control of a row that stays.
    if (rowHadFocus) {
        // The row order is captured by copy because it must survive the rows being rebuilt.
        focus_.setCounterparts(
            [this, order, key, quitHadFocus] { return sameControlAround(order, key, quitHadFocus); });
    }
    refreshBlameNow();
    // Cleared right after, so only the one refresh above uses these counterparts.
    focus_.setCounterparts({});
    AccessibleAnnouncer(*this).announce(
        QString::fromStdString(Copy::ignoredAppNotice(PlainText::name(key.displayName).toStdString())));
}

std::vector<QWidget*> PopoverView::sameControlAround(const std::vector<AppKey>& order, const AppKey& gone,
                                                     bool quit) const {
    // The next row's first, else the previous row's.
    const auto at = std::find(order.begin(), order.end(), gone);
    // Example: order A, B, C, D with C gone gives D, B, A. If the key is absent, the first range
    // is empty and the whole order follows reversed.
    std::vector<AppKey> neighbours(at == order.end() ? order.end() : at + 1, order.end());
    neighbours.insert(neighbours.end(), std::make_reverse_iterator(at), order.rend());
    std::vector<QWidget*> counterparts;
    for (const AppKey& key : neighbours) {
        // Keys with no row after the rebuild are skipped; the first entry found is the preferred
        // target.
        if (const auto row = blameList_->rows().find(key); row != blameList_->rows().end()) {
            counterparts.push_back(quit ? row->second->quitButton() : row->second->ignoreButton());
        }
    }
    return counterparts;
}

void PopoverView::showAgain(const std::string& id) {
    BlameModel& blame = model_.blame();
    auto names = blame.ignoredNames();
    const auto entry = names.find(id);
    // An id no longer in the map returns without saving or announcing.
    if (entry == names.end()) {
        return;
    }
    // The name is read before erase, since erasing invalidates the entry.
    const QString name = PlainText::name(entry->second);
    names.erase(entry);
    blame.setIgnoredNames(std::move(names));
    blame.saveIgnored();
    refreshBlameNow();
    AccessibleAnnouncer(*this).announce(QString::fromStdString(Copy::shownAgainAppNotice(name.toStdString())));
}

} // namespace halvrick
