/*
 * Shows the roast card for the app the blame model names, or a side-eyed face and a spoken line
 * when it names none. The card's app and date are fixed at show, while heat, load, personality and
 * icon are re-read through cardData on every model change and on export. The card window gets the
 * chooser by reference; the controller keeps owning it.
 */
#include "reports/RoastWindowController.h"

#include "core/FaceState.h"
#include "core/StatsLedger.h"
#include "model/AppModel.h"
#include "model/SettingsStore.h"
#include "reports/CardWindowView.h"
#include "sampling/AppDirectory.h"

#include <QObject>

namespace halvrick {

RoastWindowController::RoastWindowController(AppModel& model, WallClock clock,
                                             std::unique_ptr<SavePathChooser> chooser)
    : model_(model), clock_(std::move(clock)), chooser_(std::move(chooser)) {}

QString RoastWindowController::fileName(Date date, const Calendar& calendar) {
    return QStringLiteral("Halvrick Roast %1.png").arg(QString::fromStdString(StatsLedger::dayKey(date, calendar)));
}

CardWindowView* RoastWindowController::view() const {
    return window_.content();
}

// Reads the model afresh on each call, so a refresh or an export reflects the current state.
RoastCardData RoastWindowController::cardData(const AppShare& entry, Date date) const {
    RoastCardData data;
    data.app = entry.app;
    data.share = entry.share;
    data.state = model_.state();
    data.cpuLoad = model_.cpuLoad();
    data.personality = model_.settings().personality();
    data.dateText = RoastCard::dateText(date, clock_.calendar());
    data.icon = model_.appDirectory().icon(entry.app);
    return data;
}

void RoastWindowController::show() {
    // With nobody to roast, only the momentary face and the announcement appear; no window opens.
    const std::optional<AppShare> entry = model_.blame().roastEntry();
    if (!entry) {
        model_.showMomentary(FaceState::sideEye, 3.0);
        model_.announce(nobodyText, model_.styled(face(FaceState::sideEye, model_.state())), 4.0);
        return;
    }
    // Taken once: the card, its refreshes and the file name all keep this date even if midnight
    // passes while it is open.
    const Date date = clock_.now();
    auto* card = new RoastCardWidget(cardData(*entry, date));
    const Calendar calendar = clock_.calendar();
    // Heat, load and voice follow the model while the window is open; the application does not. A closed
    // window's card waits for the next show, which makes a new one.
    auto refresh = [this, card, entry = *entry, date] {
        if (card->isVisible()) {
            card->setData(cardData(entry, date));
        }
    };
    // The card is the context, so these connections end when the card is deleted.
    QObject::connect(&model_, &AppModel::stateChanged, card, refresh);
    QObject::connect(&model_, &AppModel::cpuLoadChanged, card, refresh);
    QObject::connect(&model_.settings(), &SettingsStore::personalityChanged, card, refresh);
    // Rebuilds the data at export time so the image matches what the card shows now.
    auto exportCard = [this, entry = *entry, date, calendar] {
        const RoastCardData data = cardData(entry, date);
        return CardWindowView::writeCard(
            [data](QPainter& painter, QSizeF size) { RoastCard::paint(painter, size, data); },
            fileName(date, calendar));
    };
    window_.show(new CardWindowView(card, exportCard, *chooser_));
}

} // namespace halvrick
