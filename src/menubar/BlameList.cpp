/*
 * Keeps a column of BlameRow widgets in step with BlameModel's top apps, one row per AppKey in
 * rows_. A row is made the first time its key appears and deleted when the key leaves the list.
 * refresh settles membership and order and reports whether any widget was added, removed or moved.
 * refreshFigures only updates rows already present and leaves the layout alone. The system-parts
 * view goes right after the system row when there are parts, and is otherwise taken out of the
 * column and hidden.
 */
#include "menubar/BlameList.h"

#include "menubar/BlameRows.h"
#include "model/BlameModel.h"

#include <QVBoxLayout>
#include <algorithm>

namespace halvrick {

BlameList::BlameList(BlameModel& blame, AppDirectory& apps, QWidget* parent)
    : QWidget(parent), blame_(blame), apps_(apps) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Parented here but not added to the layout: place inserts it only when a system row needs it.
    systemParts_ = new SystemPartsView(this);
    systemParts_->hide();
}

void BlameList::refreshFigures() {
    const std::vector<AppShare>& top = blame_.topApps();
    const std::optional<AppShare>& culprit = blame_.culprit();
    for (const auto& [key, row] : rows_) {
        const auto listed =
            std::find_if(top.begin(), top.end(), [&key = key](const AppShare& s) { return s.app == key; });
        // A row whose key has dropped from the model keeps its last figures until refresh removes
        // it.
        const AppShare entry = listed == top.end() ? row->entry() : *listed;
        row->refresh(entry, culprit && culprit->app == key, blame_.confirmingQuit() == key,
                     blame_.isLeaving(key));
    }
    if (!systemParts_->isHidden()) {
        systemParts_->updateShares(blame_.systemParts());
    }
}

bool BlameList::refresh(ThermalLevel thermal) {
    const std::vector<AppShare>& top = blame_.topApps();
    const std::optional<AppShare>& culprit = blame_.culprit();

    bool moved = false;
    // Rows of keys that left the list go; the others stay as they are, so hover and focus survive.
    for (auto it = rows_.begin(); it != rows_.end();) {
        const bool listed =
            std::any_of(top.begin(), top.end(), [&](const AppShare& s) { return s.app == it->first; });
        if (listed) {
            ++it;
        } else {
            delete it->second;
            it = rows_.erase(it);
            moved = true;
        }
    }
    auto* column = static_cast<QVBoxLayout*>(layout());
    int position = 0;
    bool partsShown = false;
    for (const AppShare& entry : top) {
        // operator[] inserts a null pointer for a new key, and the reference lets the assignment
        // below fill that map entry.
        BlameRow*& row = rows_[entry.app];
        if (!row) {
            moved = true;
            row = new BlameRow(entry.app, apps_, this);
            // onIgnore is checked when the button fires, so it may be set after the row is made.
            row->onIgnore = [this](const AppKey& key) {
                if (onIgnore) {
                    onIgnore(key);
                }
            };
            row->onQuit = [this](const AppKey& key) { blame_.askToQuit(key); };
            row->onCancel = [this] { blame_.setConfirmingQuit(std::nullopt); };
            row->onConfirm = [this] { blame_.confirmQuit(); };
        }
        row->refresh(entry, culprit && culprit->app == entry.app, blame_.confirmingQuit() == entry.app,
                     blame_.isLeaving(entry.app));
        // place is evaluated first so it runs even once moved is already true.
        moved = place(row, position) || moved;
        row->show();
        ++position;
        if (entry.app.kind == AppKey::Kind::system && !blame_.systemParts().empty()) {
            // Moved only when out of place: every move lays the whole window out again.
            place(systemParts_, position++);
            systemParts_->refresh(blame_.systemParts(), thermal);
            partsShown = true;
        }
    }
    if (!partsShown) {
        // Taking the view out keeps layout indices equal to row positions, which place compares
        // against.
        column->removeWidget(systemParts_);
    }
    systemParts_->setVisible(partsShown);
    // With no apps listed, the whole list hides.
    setVisible(!top.empty());
    return moved;
}

bool BlameList::place(QWidget* widget, int position) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (column->indexOf(widget) == position) {
        return false;
    }
    column->removeWidget(widget);
    column->insertWidget(position, widget);
    return true;
}

std::vector<AppKey> BlameList::rowOrder() const {
    std::vector<AppKey> order;
    const QLayout* column = layout();
    for (int i = 0; i < column->count(); ++i) {
        // qobject_cast skips the parts view, so only app rows are listed, in layout order.
        if (const auto* row = qobject_cast<const BlameRow*>(column->itemAt(i)->widget())) {
            order.push_back(row->key());
        }
    }
    return order;
}

} // namespace halvrick
