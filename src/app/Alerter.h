#pragma once

#include "audio/AlerterCallback.h"

#include <memory>
#include <string>

namespace tovik {

class Contact;

// The sink of user alerts: the sounds and vibrations that tell the user what the
// voice path does. Every signal obeys the user's sound and vibration settings. A
// waiter passed in hears onAlertCompleted once, when its sound has ended or at
// once when no sound plays. Any thread.
class Alerter {
public:
    virtual ~Alerter() = default;
    // Clear to send: vibrates when set, then the outgoing sound with the waiter.
    virtual void onMessageOutBegin(std::weak_ptr<AlerterCallback> callback) = 0;
    // The end of an outgoing message delivered live, or stored for later delivery.
    virtual void onMessageOutEnd() = 0;
    virtual void onMessageOutEndOffline() = 0;
    virtual void onError() = 0;
    // An incoming message begins: vibrates when set, then the incoming sound with the waiter.
    virtual void onMessageInBegin(const std::shared_ptr<Contact>& contact, const std::string& author,
                                  std::weak_ptr<AlerterCallback> callback) = 0;
    virtual void onConversationInBegin() = 0;
    virtual void onMessageInEnd() = 0;
    // The network was lost while signed in, and came back after that forced a sign-out.
    virtual void onConnectionLost() = 0;
    virtual void onConnectionRestored() = 0;
    // Another sign-in of this user replaced this one.
    virtual void onKicked() = 0;
    // A supernode push made another contact the active one; silent unless a sink cares.
    virtual void onContactChangedByServerPush() {}
};

}  // namespace tovik
