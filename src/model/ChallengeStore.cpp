/*
 * Keeps the active challenge and the last result as JSON under two user-default keys. Both are
 * loaded at construction, and a record that fails to decode is logged and treated as absent.
 * evaluate turns the active challenge into a result once it completes or fails; giveUp and
 * dismissResult clear one side. Every change rewrites both keys in one batch.
 */
#include "model/ChallengeStore.h"

#include "core/Error.h"
#include "core/JsonCoding.h"
#include "core/StatsLedger.h"
#include "model/ModelLog.h"

#include <string>

namespace halvrick {

namespace {

const std::string activeKey = "challengeActive";
const std::string lastResultKey = "challengeLastResult";

// A missing key gives none; an Error thrown while decoding is logged with its escaped message and
// also gives none.
template <typename T> std::optional<T> load(const Defaults& defaults, const std::string& key) {
    const std::optional<QByteArray> data = defaults.getData(key);
    if (!data) {
        return std::nullopt;
    }
    try {
        return T::fromJson(
            json::parse(std::string_view(data->constData(), static_cast<std::size_t>(data->size()))));
    } catch (const Error& e) {
        qCWarning(modelLog).noquote() << "Could not read the stored" << QString::fromStdString(key)
                                      << "and left it out:" << ModelLog::escaped(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// None removes the key; if encoding throws Error the key is removed too, so no older record stays
// behind.
template <typename T> void store(Defaults& defaults, const std::string& key, const std::optional<T>& value) {
    if (!value) {
        defaults.remove(key);
        return;
    }
    // dump(-1) writes compact JSON, and ensure_ascii false keeps non-ASCII text as UTF-8.
    try {
        // Text that is not UTF-8 is mended rather than losing the record.
        defaults.setData(key, QByteArray::fromStdString(value->toJson().dump(
                                  -1, ' ', false, json::Json::error_handler_t::replace)));
    } catch (const Error&) {
        defaults.remove(key);
    }
}

} // namespace

// defaults must outlive the store, which keeps a reference to it.
ChallengeStore::ChallengeStore(Defaults& defaults)
    : defaults_(defaults), active_(load<ActiveChallenge>(defaults, activeKey)),
      lastResult_(load<ChallengeResult>(defaults, lastResultKey)) {}

void ChallengeStore::save() {
    // Both keys are written inside one batch so that they change together.
    defaults_.batch([this] {
        store(defaults_, activeKey, active_);
        store(defaults_, lastResultKey, lastResult_);
    });
}

std::optional<ChallengeResult> ChallengeStore::evaluate(const std::vector<DailyTotals>& days, Date now,
                                                        const Calendar& calendar) {
    if (!active_) {
        return std::nullopt;
    }
    const ChallengeProgress progress = ChallengePolicy::progress(*active_, days, now, calendar);
    ChallengeResult::Outcome outcome;
    // Completion is checked first, so progress that is both complete and failed counts as
    // completed; a challenge still running saves nothing.
    if (progress.isComplete()) {
        outcome = ChallengeResult::Outcome::completed;
    } else if (progress.isFailed()) {
        outcome = ChallengeResult::Outcome::failed;
    } else {
        return std::nullopt;
    }
    // The end day is today's day key, and the met count includes today.
    ChallengeResult result(active_->kind, active_->startedDay, StatsLedger::dayKey(now, calendar),
                           progress.metIncludingToday(), outcome);
    // Cleared and saved before returning, so each result is reported once; the next call finds no
    // active challenge.
    active_.reset();
    lastResult_ = result;
    save();
    return result;
}

void ChallengeStore::giveUp() {
    // Nothing to give up writes nothing to the defaults.
    if (!active_) {
        return;
    }
    active_.reset();
    save();
}

void ChallengeStore::dismissResult() {
    if (!lastResult_) {
        return;
    }
    lastResult_.reset();
    save();
}

} // namespace halvrick
