#include "menubar/X11FrameQueue.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <xcb/render.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>

namespace halvrick {

namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> reply(T* answer) {
    return Reply<T>(answer, std::free);
}

// The entries of a system counter list are padded to four bytes, which xcb's own iterator does not step
// over: they are read here from the reply's bytes.
std::uint32_t findServerTime(xcb_connection_t* connection) {
    const auto list = reply(
        xcb_sync_list_system_counters_reply(connection, xcb_sync_list_system_counters(connection), nullptr));
    if (!list) {
        return 0;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(list.get() + 1);
    const auto* end = reinterpret_cast<const unsigned char*>(list.get()) + 32 + std::size_t{list->length} * 4;
    constexpr std::size_t head = 14; // counter (4), resolution (8), name length (2)
    constexpr std::string_view wanted = "SERVERTIME";
    for (std::uint32_t i = 0; i < list->counters_len && end - at >= static_cast<std::ptrdiff_t>(head); ++i) {
        xcb_sync_counter_t counter = 0;
        std::uint16_t length = 0;
        std::memcpy(&counter, at, sizeof counter);
        std::memcpy(&length, at + 12, sizeof length);
        if (end - at < static_cast<std::ptrdiff_t>(head + length)) {
            break;
        }
        if (std::string_view(reinterpret_cast<const char*>(at + head), length) == wanted) {
            return counter;
        }
        at += (head + length + 3) & ~std::size_t{3};
    }
    return 0;
}

std::int64_t int64Of(const xcb_sync_int64_t& value) {
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(value.hi)) << 32) | value.lo);
}

xcb_sync_int64_t int64Of(std::int64_t value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return {static_cast<std::int32_t>(bits >> 32), static_cast<std::uint32_t>(bits)};
}

} // namespace

std::unique_ptr<X11FrameQueue> X11FrameQueue::open(const std::string& display, std::uint32_t serverTime) {
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const auto fail = [connection] {
        xcb_disconnect(connection);
        return nullptr;
    };
    if (xcb_connection_has_error(connection) != 0) {
        return fail();
    }
    // Both extensions asked at once: one round trip.
    xcb_prefetch_extension_data(connection, &xcb_sync_id);
    xcb_prefetch_extension_data(connection, &xcb_render_id);
    const xcb_query_extension_reply_t* sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (sync == nullptr || sync->present == 0) {
        return fail();
    }
    if (serverTime == 0) {
        serverTime = findServerTime(connection);
    }
    if (serverTime == 0) {
        return fail();
    }
    const Clock::time_point before = Clock::now();
    const auto value = reply(
        xcb_sync_query_counter_reply(connection, xcb_sync_query_counter(connection, serverTime), nullptr));
    if (!value) {
        return fail();
    }
    return std::unique_ptr<X11FrameQueue>(new X11FrameQueue(
        connection, serverTime, int64Of(value->counter_value), before));
}

X11FrameQueue::X11FrameQueue(xcb_connection_t* connection, std::uint32_t serverTime, std::int64_t serverMs,
                             Clock::time_point askedAt)
    : connection_(connection), serverTime_(serverTime), serverMs_(serverMs), askedAt_(askedAt) {}

X11FrameQueue::~X11FrameQueue() {
    xcb_disconnect(connection_);
}

void X11FrameQueue::waitUntil(Clock::time_point at) {
    // The counter showed serverMs_, whole milliseconds, at some moment after askedAt_: it reaches a value
    // k milliseconds on no sooner than k - 1 ms after askedAt_. One more, and no frame comes early.
    const auto ahead = std::chrono::ceil<std::chrono::milliseconds>(at - askedAt_).count() + 1;
    xcb_sync_waitcondition_t condition{};
    condition.trigger.counter = serverTime_;
    condition.trigger.wait_type = XCB_SYNC_VALUETYPE_ABSOLUTE;
    condition.trigger.wait_value = int64Of(serverMs_ + ahead);
    condition.trigger.test_type = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
    // The server tells of a wait whose counter overshot by this much; no clock ever does.
    condition.event_threshold = int64Of(std::numeric_limits<std::int64_t>::max());
    xcb_sync_await(connection_, 1, &condition);
}

bool X11FrameQueue::flush() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        std::free(event);
    }
    return xcb_flush(connection_) > 0 && xcb_connection_has_error(connection_) == 0;
}

} // namespace halvrick
