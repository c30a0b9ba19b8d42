#pragma once

#include "control/ContactControl.h"
#include "control/ControlEventWriter.h"
#include "control/ControlLineReader.h"
#include "control/ControlShownEvents.h"

#include <functional>
#include <memory>

namespace tovik {

class TovikClient;

// The client's ops on the control (tovik --control), each one request line:
//   "register"      creates "username" with "password" (optional "email", "phone")
//   "signin"        stores "username" with "password" and signs that account in;
//                   without them the active account signs in again
//   "signout", "softsignout" (optional "reconnecting"), "cancel" (a running sign-in)
//   "status"        the user's presence "status", 1 to 4
//   "customstatus"  the status "text"
//   "state"         the session's flags, the presence, the last error and whether
//                   a message of ours is still "sending"
//   "wait"          the first "event" (a name or number; optional "errorCode")
//                   since the last wait, guarded by "timeout" (default 10 s); other
//                   requests run meanwhile, and several waits may be open
//   "advance"       moves the manual clock by "seconds" (--manual-clock only)
//   "clock"         sets the device's clock by "shift" seconds (either way, up to
//                   ten years), as a person sets its date; the timers stay
//   "alert"         a "text" (up to 140 characters) to a "user", or to a "channel"
//                   with its "level" (1 to 3, default 1)
//   "location"      the location services' next position to a "user"
//   "alertlevel"    the user's alert level of a "channel"; with "level" (0 to 3) sets it
//   "picture", "review"  picture messages (ControlPictureOps.h)
//   "talk", "release"  push-to-talk, with the audio timeline's events (ControlVoiceOps.h)
//   "network"       the network as the shell sees it: "state" "up" (Wi-Fi),
//                   "wifi", "mobile" or "down"; optional "radio", the radio
//                   technology's name
//   "background", "foreground", "active", "resign"  the application's
//                   transitions as the system makes them
//   "push"          a push from the service: "kind" "voip" or "remote" and its
//                   "payload" (an object)
//   "url"           opens a link of the "tovik" scheme ("url"), as another application would
//   "answer"        taps the button at "button" (0 the first) of the latest dialog shown
//   "select", "accept", "history"  the active contact, a contact request and the
//                   history's entries (ControlSessionOps.h)
//   "quit"          ends the program (the waits still open end with it)
// and the contact, channel and conversation ops of ContactControl. Dialogs and
// local notifications come as event lines too (ControlShownEvents).
// While signed out, the ops that only the service can carry out ("status",
// "customstatus", "alert", "location", "alertlevel", "picture", "review", "url",
// "accept", "talk" and those of ContactControl) are refused: "not signed in: sign
// in first". The outcomes of the hub's operations arrive as events. A password goes no
// further than its hash: not into replies, logs or storage.
//
// Made, and its ops run, on the main thread; it listens on the hub's bus from
// the start.
class ClientControl {
public:
    static constexpr double kDefaultWaitSeconds = 10;

    ClientControl(std::shared_ptr<TovikClient> hub, ControlReply::Writer writer, std::function<void()> quit);

    const ControlLineReader& reader() const { return reader_; }

    ClientControl(const ClientControl&) = delete;
    ClientControl& operator=(const ClientControl&) = delete;

private:
    using Reply = std::shared_ptr<ControlReply>;

    void registerAccount(const nlohmann::json& request, const Reply& reply);
    void signIn(const nlohmann::json& request, const Reply& reply);
    void softSignOut(const nlohmann::json& request, const Reply& reply);
    void setStatus(const nlohmann::json& request, const Reply& reply);
    void setCustomStatus(const nlohmann::json& request, const Reply& reply);
    void state(const Reply& reply);
    void wait(const nlohmann::json& request, const Reply& reply);
    void advance(const nlohmann::json& request, const Reply& reply);
    static void shiftClock(const nlohmann::json& request, const Reply& reply);
    // Text alerts, locations and alert levels (ClientControlAlerts.cpp).
    void addAlertOps();
    void sendAlert(const nlohmann::json& request, const Reply& reply);
    void sendLocation(const nlohmann::json& request, const Reply& reply);
    void alertLevel(const nlohmann::json& request, const Reply& reply);
    // "network", "background" and "foreground" (control/ClientControlConnectivity.cpp).
    void addConnectivityOps();
    // The application's transitions and pushes (ClientControlShell.cpp).
    void addShellOps();
    void setNetwork(const nlohmann::json& request, const Reply& reply);
    // "url" and "answer" (control/ClientControlLinks.cpp).
    void addLinkOps();

    const std::shared_ptr<TovikClient> hub_;
    const std::shared_ptr<ControlEventWriter> events_;
    ControlLineReader reader_;
    ContactControl contacts_{hub_, reader_};
    ControlShownEvents shown_;
};

}  // namespace tovik
