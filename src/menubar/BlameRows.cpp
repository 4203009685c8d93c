/*
 * Builds the popover's blame rows, the system's busy parts and the list of ignored applications. A
 * BlameRow holds a stack whose page 0 is the normal row (icon, name, note, share and the buttons
 * its kind allows) and, for applications only, a page 1 asking whether to quit; refresh() picks
 * the page and updates the figures in place, and every button calls its hook only when one is set.
 * SystemPartsView keeps a pool of row widgets that grows but never shrinks: refresh() fills the
 * first ones by position and hides the rest, and updateShares() finds each row's part again by
 * name. IgnoredAppsView rebuilds its rows whenever the list changes and hands the focus of a
 * vanished Show again button to a neighbour's.
 */
#include "menubar/BlameRows.h"

#include "core/CulpritNotes.h"
#include "model/Copy.h"
#include "sampling/AppDirectory.h"
#include "ui/DisclosureButton.h"
#include "ui/ElidedLabel.h"
#include "ui/PlainText.h"
#include "ui/Theme.h"
#include "ui/WrappedLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace halvrick {

namespace {

// A small button: push buttons keep a wide minimum that crowds the name out of a 340-point row.
QToolButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The ignored list is set small and quiet, its buttons included.
void captionStyle(QWidget& widget) {
    widget.setFont(Theme::font(TextStyle::caption, widget.font()));
    Theme::keepTone(widget, Theme::Tone::secondary);
}

} // namespace

// Builds both pages once. The key's kind fixes which parts exist: an application gets Quit, Ignore
// and the confirmation page; any other kind except the system gets Ignore only; the system gets
// neither, so its button pointers stay null. entry_ starts from the key and 0, so entry() has a
// value before the first refresh().
BlameRow::BlameRow(const AppKey& key, AppDirectory& apps, QWidget* parent)
    : QWidget(parent), key_(key), entry_{key, 0} {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Page 0 is the normal row and page 1, when there is one, the confirmation; isConfirming()
    // reads page 1 as confirming.
    stack_ = new QStackedWidget(this);
    outer->addWidget(stack_);
    auto* normal = new QWidget(stack_);
    stack_->addWidget(normal);
    auto* row = new QHBoxLayout(normal);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(normal);
    icon->setPixmap(apps.icon(key).pixmap(20, 20));
    icon->setFixedSize(20, 20);
    row->addWidget(icon);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new ElidedLabel(normal);
    name->setFont(Theme::font(TextStyle::body, name->font()));
    name->setFullText(PlainText::name(key.displayName));
    name_ = name;
    texts->addWidget(name_);
    auto* noteLabel = new WrappedLabel(normal);
    noteLabel->setFont(Theme::font(TextStyle::caption2, noteLabel->font()));
    Theme::keepTone(*noteLabel, Theme::Tone::secondary);
    noteLabel->setMaximumLines(2);
    // The row's width decides where the note wraps; no word of it widens the row.
    noteLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    note_ = noteLabel;
    // A key without a note hides the label, and hasNote() reads that hidden state back.
    if (const auto note = CulpritNotes::note(key)) {
        note_->setText(QString::fromStdString(*note));
    } else {
        note_->hide();
    }
    texts->addWidget(note_);
    // Stretch 1 gives the name and note whatever width the figure and the buttons leave, so a long
    // name elides instead of pushing the buttons out.
    row->addLayout(texts, 1);

    share_ = Theme::figureLabel(normal, TextStyle::body, Theme::Tone::secondary);
    row->addWidget(share_);
    if (key.kind == AppKey::Kind::app) {
        quit_ = smallButton(QStringLiteral("Quit"), normal);
        quit_->setAccessibleName(
            QString::fromStdString(Copy::quitAppLabel(PlainText::name(key.displayName).toStdString())));
        // The hooks are read when clicked, not when connected, so they may be set after the row is
        // built; an unset hook makes the click do nothing.
        connect(quit_, &QToolButton::clicked, this, [this] {
            if (onQuit) {
                onQuit(key_);
            }
        });
        row->addWidget(quit_);
    }
    if (key.kind != AppKey::Kind::system) {
        ignore_ = smallButton(QStringLiteral("Ignore"), normal);
        ignore_->setAccessibleName(
            QString::fromStdString(Copy::ignoreAppLabel(PlainText::name(key.displayName).toStdString())));
        connect(ignore_, &QToolButton::clicked, this, [this] {
            if (onIgnore) {
                onIgnore(key_);
            }
        });
        row->addWidget(ignore_);
    } else {
        // As tall as the rows with buttons, or the list changes height, and an open window its size, as
        // the system moves in and out of it.
        const std::unique_ptr<QToolButton> probe(smallButton(QStringLiteral("Ignore"), nullptr));
        // The probe has no parent, so the unique_ptr deletes it at the end of this block; only its
        // height stays, as a strut in the row.
        row->addStrut(probe->sizeHint().height());
    }

    if (key.kind == AppKey::Kind::app) {
        auto* confirming = new QFrame(stack_);
        confirming->setObjectName(QStringLiteral("confirm"));
        // The id selector styles this frame alone; the question and buttons inside keep their own
        // look.
        confirming->setStyleSheet(QStringLiteral("#confirm { background: rgba(128, 128, 128, 20); border-radius: 8px; }"));
        auto* form = new QVBoxLayout(confirming);
        form->setContentsMargins(10, 10, 10, 10);
        form->setSpacing(10);
        auto* question = new QLabel(
            PlainText::name(key.displayName) + QStringLiteral(" is the hot one. Quit it?"), confirming);
        question->setTextFormat(Qt::PlainText);
        question->setFont(Theme::font(TextStyle::callout, question->font()));
        question->setWordWrap(true);
        form->addWidget(question);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        buttons->addStretch(1);
        cancel_ = new QPushButton(QStringLiteral("Cancel"), confirming);
        // Return cancels: quitting takes a deliberate click.
        cancel_->setDefault(true);
        cancel_->setAutoDefault(true);
        connect(cancel_, &QPushButton::clicked, this, [this] {
            if (onCancel) {
                onCancel();
            }
        });
        buttons->addWidget(cancel_);
        confirm_ =
            new QPushButton(QStringLiteral("Quit ") + PlainText::buttonTitle(key.displayName), confirming);
        QPalette red = confirm_->palette();
        red.setColor(QPalette::ButtonText, Theme::colour(Theme::Colour::red, red));
        confirm_->setPalette(red);
        connect(confirm_, &QPushButton::clicked, this, [this] {
            if (onConfirm) {
                onConfirm();
            }
        });
        buttons->addWidget(confirm_);
        form->addLayout(buttons);
        // Ignored from the start because page 0 is on show first; refresh() swaps the policies
        // whenever the page changes.
        confirming->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        stack_->addWidget(confirming);
    }
}

// Called on every refresh, whether or not anything changed; the figure and the boldness are
// updated even while the confirmation is on show.
void BlameRow::refresh(const AppShare& entry, bool isCulprit, bool confirming, bool leaving) {
    entry_ = entry;
    // Disabling page 0 greys it and turns off its Quit and Ignore, and isLeaving() reads this
    // state back.
    stack_->widget(0)->setEnabled(!leaving);
    // For example, confirming and not leaving gives page 1 on an application row; on any row with
    // a single page, or once leaving, it gives page 0, so a leaving row never asks again.
    const int form = confirming && !leaving && stack_->count() > 1 ? 1 : 0;
    if (stack_->currentIndex() != form) {
        // A stack is as tall as its tallest page; only the page on show may count.
        for (int i = 0; i < stack_->count(); ++i) {
            const auto policy = i == form ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            stack_->widget(i)->setSizePolicy(policy, policy);
        }
        stack_->setCurrentIndex(form);
        // Page 1 exists only on application rows, where cancel_ is set.
        if (form == 1) {
            cancel_->setFocus();
        }
    }
    const QString share = QString::fromStdString(Copy::percent(entry.share));
    Theme::setFigureText(*share_, share);
    // The test treats the headline style as bold and body as not, and changes the font only when
    // the row's culprit status differs from what it shows.
    if (name_->font().bold() != isCulprit) {
        name_->setFont(Theme::font(isCulprit ? TextStyle::headline : TextStyle::body, name_->font()));
    }
}

// The 28-point left margin indents the parts under the system row.
SystemPartsView::SystemPartsView(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(28, 0, 0, 0);
    layout_->setSpacing(4);
}

// Rows are matched to parts by position. For example, with 3 rows and 5 parts, 2 rows are built; a
// later call with 2 parts fills rows 0 and 1 and hides rows 2 to 4, which stay for reuse.
void SystemPartsView::refresh(const std::vector<SystemPart>& parts, ThermalLevel thermal) {
    while (rows_.size() < parts.size()) {
        // Fields in Row's order: widget, partName, name, share, note; the labels are set just
        // below.
        Row row{new QWidget(this), {}, nullptr, nullptr, nullptr};
        auto* stack = new QVBoxLayout(row.widget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(1);
        auto* line = new QHBoxLayout;
        row.name = Theme::label(row.widget, TextStyle::caption);
        row.share = Theme::figureLabel(row.widget, TextStyle::caption, Theme::Tone::secondary);
        line->addWidget(row.name, 1);
        line->addWidget(row.share);
        stack->addLayout(line);
        row.note = Theme::label(row.widget, TextStyle::caption2, Theme::Tone::secondary);
        row.note->setWordWrap(true);
        stack->addWidget(row.note);
        layout_->addWidget(row.widget);
        rows_.push_back(row);
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (i >= parts.size()) {
            row.widget->hide();
            continue;
        }
        // Kept so updateShares() can find this row's part by name, whatever order the parts arrive
        // in.
        row.partName = parts[i].name;
        Theme::setTextIfChanged(*row.name, PlainText::name(parts[i].name));
        Theme::setFigureText(*row.share, QString::fromStdString(Copy::percent(parts[i].share)));
        const auto note = Copy::systemPartNote(parts[i], thermal);
        // A part without a note gets empty text and a hidden label, so it takes no height.
        Theme::setTextIfChanged(*row.note, note ? QString::fromStdString(*note) : QString());
        row.note->setVisible(note.has_value());
        row.widget->show();
    }
}

// Each row looks its part up by name and takes the first match; a hidden row, or a name no longer
// in `parts`, keeps the figure it had.
void SystemPartsView::updateShares(const std::vector<SystemPart>& parts) {
    for (Row& row : rows_) {
        const auto part = std::find_if(parts.begin(), parts.end(),
                                       [&row](const SystemPart& p) { return p.name == row.partName; });
        if (!row.widget->isHidden() && part != parts.end()) {
            Theme::setFigureText(*row.share, QString::fromStdString(Copy::percent(part->share)));
        }
    }
}

// The body starts hidden, and the disclosure button's expandedChanged shows and hides it from then
// on; rows are added only by refresh().
IgnoredAppsView::IgnoredAppsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    toggle_ = new DisclosureButton(this);
    captionStyle(*toggle_);
    layout->addWidget(toggle_);
    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(16, 0, 0, 0);
    rows_ = new QVBoxLayout;
    bodyLayout->addLayout(rows_);
    showAll_ = new QPushButton(QStringLiteral("Show all again"), body_);
    captionStyle(*showAll_);
    connect(showAll_, &QPushButton::clicked, this, [this] {
        if (onShowAllAgain) {
            onShowAllAgain();
        }
    });
    bodyLayout->addWidget(showAll_, 0, Qt::AlignLeft);
    layout->addWidget(body_);
    body_->hide();
    connect(toggle_, &DisclosureButton::expandedChanged, body_, &QWidget::setVisible);
}

QString IgnoredAppsView::header() const {
    // The header counts the apps last given to refresh().
    return QString::fromStdString(Copy::ignoringHeader(static_cast<std::int64_t>(apps_.size())));
}

bool IgnoredAppsView::isExpanded() const {
    return toggle_->isExpanded();
}

void IgnoredAppsView::setExpanded(bool expanded) {
    toggle_->setExpanded(expanded);
}

void IgnoredAppsView::refresh(const std::vector<IgnoredApp>& apps) {
    // An equal list rebuilds nothing, so the buttons and their focus stay as they are.
    if (apps == apps_) {
        return;
    }
    // The focus on a Show again that goes moves to the same app's new button, else the next app's, else
    // the previous one's.
    std::vector<std::string> focusOrder;
    // For example, old list [a, b, c] with b's button focused (index 1) gives the order b, c, a:
    // the same app, then those after it, then those before it, nearest first.
    if (QWidget* focus = window()->focusWidget()) {
        const auto at = std::find(showAgain_.begin(), showAgain_.end(), focus);
        if (at != showAgain_.end()) {
            const auto index = static_cast<std::size_t>(at - showAgain_.begin());
            for (std::size_t i = index; i < apps_.size(); ++i) {
                focusOrder.push_back(apps_[i].id);
            }
            // `i-- > 0` tests before decrementing, so i runs from index − 1 down to 0 without
            // wrapping below zero.
            for (std::size_t i = index; i-- > 0;) {
                focusOrder.push_back(apps_[i].id);
            }
        }
    }
    apps_ = apps;
    toggle_->setText(header());
    showAgain_.clear();
    // Deleting each row widget deletes its buttons too, which is why showAgain_ was emptied first
    // and holds no dangling pointers.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const IgnoredApp& app : apps_) {
        auto* row = new QWidget(body_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* name = new ElidedLabel(row);
        captionStyle(*name);
        name->setFullText(PlainText::name(app.name));
        line->addWidget(name, 1);
        auto* again = smallButton(QStringLiteral("Show again"), row);
        // Named with its app, like the blame rows' buttons, or every row's button sounds the same.
        again->setAccessibleName(
            QString::fromStdString(Copy::showAgainAppLabel(PlainText::name(app.name).toStdString())));
        captionStyle(*again);
        // The id is copied into the lambda, so a click reports its own app without reaching into
        // apps_, which the next refresh replaces.
        connect(again, &QToolButton::clicked, this, [this, id = app.id] {
            if (onShowAgain) {
                onShowAgain(id);
            }
        });
        line->addWidget(again);
        showAgain_.push_back(again);
        rows_->addWidget(row);
        // At once, not on the next turn of the event loop: the focus may move to it now.
        row->show();
    }
    // With one app, Show again already does what Show all would.
    showAll_->setVisible(apps_.size() >= 2);
    // The first id of focusOrder still listed gets the focus. For example, b gone and the new list
    // [a, c]: b is skipped and c's button gets it; if none is left, nothing is focused here.
    for (const std::string& id : focusOrder) {
        const auto at = std::find_if(apps_.begin(), apps_.end(), [&id](const IgnoredApp& a) { return a.id == id; });
        if (at != apps_.end()) {
            // showAgain_ and apps_ were filled in the same loop, so the same index picks the app's
            // button.
            showAgain_[static_cast<std::size_t>(at - apps_.begin())]->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

} // namespace halvrick
