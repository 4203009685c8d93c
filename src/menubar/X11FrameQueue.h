#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct xcb_connection_t;

namespace halvrick {

// A connection of its own to the X server, on which the server holds each frame back until its time on
// its own clock (SYNC's SERVERTIME counter). A loop's frames for the next seconds go out in one write, and
// the program sleeps while the server shows them; closing the connection drops every frame still waiting.
// Other connections' resources are named by their ids: the frames draw pictures the caller's connection
// made. Main thread only.
class X11FrameQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Nothing when `display` cannot be reached or has no server clock. `serverTime` is the clock's counter
    // when an earlier queue on the same server found it, which spares asking for the server's counters.
    static std::unique_ptr<X11FrameQueue> open(const std::string& display, std::uint32_t serverTime = 0);
    ~X11FrameQueue();
    X11FrameQueue(const X11FrameQueue&) = delete;
    X11FrameQueue& operator=(const X11FrameQueue&) = delete;

    // The requests sent next on connection() wait until `at`; a time already past waits for nothing.
    void waitUntil(Clock::time_point at);
    // Sends the requests, and drops the errors of frames drawn into a window gone meanwhile, which would
    // otherwise pile up unread. False once the connection is lost.
    bool flush();

    xcb_connection_t* connection() const { return connection_; }
    std::uint32_t serverTime() const { return serverTime_; }

private:
    X11FrameQueue(xcb_connection_t* connection, std::uint32_t serverTime, std::int64_t serverMs,
                  Clock::time_point askedAt);

    xcb_connection_t* connection_;
    std::uint32_t serverTime_;
    // The server's clock read once: its milliseconds, read no sooner than the given moment of ours.
    std::int64_t serverMs_;
    Clock::time_point askedAt_;
};

} // namespace halvrick
