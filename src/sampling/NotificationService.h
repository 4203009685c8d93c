#pragma once

#include <functional>
#include <string>

namespace halvrick {

// What became of a message sent as a notification: only one the server took has been said to the person.
enum class NotificationAnswer {
    // None went out for it.
    notSent,
    // Posted; the server has not answered yet.
    awaited,
    // The server took it and shows it.
    shown,
    // No server, an error or no answer in time: nothing showed it.
    refused,
    // The server that showed it has left, taking it off the screen: posted again, the answer still to come.
    lost,
};

// The desktop's notifications as the app model and the settings see them, so that both run against
// a fake. Every completion is called later, on the main thread.
class NotificationService {
public:
    virtual ~NotificationService() = default;

    // Shows body under the app's title at once; a later send with the same id replaces it. `answered`,
    // when set, hears once whether a server took this body (true) or not. `lost`, when set, hears once
    // if the notification of this id leaves the screen with its server (it left, or another took its
    // name) before it was removed; a later send with the same id takes its place.
    virtual void send(const std::string& id, const std::string& body,
                      std::function<void(bool shown)> answered = nullptr, std::function<void()> lost = nullptr) = 0;
    // Takes the notification with this id off the screen, if this process showed it.
    virtual void remove(const std::string& id) = 0;
    // Whether a notification with this id is on the screen: a server took it and has not closed it since.
    virtual bool showing(const std::string& id) const = 0;
    // Whether notifications can be shown; asking may prompt the user where the desktop does so.
    virtual void requestPermission(std::function<void(bool granted)> completion) = 0;
    virtual void refreshPermission(std::function<void(bool authorised)> completion) = 0;
};

} // namespace halvrick
