#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "requests/NetworkDialogueToContact.h"

namespace tovik {

class TovikClient;
class User;

// What text alerts and location messages to a user share: the block key (the
// server-recording key when direct messages are disabled, else a fresh one) and
// the choice of destinations by the user's state. The body's send time is "sts",
// or "timestamp" when encoded for the supernode.
class NetworkUserMessage : public NetworkDialogueToContact {
public:
    // How one kind of message chooses its destinations and names itself in the logs.
    struct Kind {
        const char* tag;   // "[NCA]"
        const char* noun;  // "alert"
        // The feature the user needs not to be reached through the alternate location
        // on a retry (offline alerts, location messages).
        bool (*hasOwnSupport)(const User& user);
        // Encrypt the direct path also for users of protocol version 0.
        bool alwaysEncrypt;
    };

    NetworkUserMessage(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, const Kind& kind);

    // Offline or not a user: none. Standby: every location, encrypted. A retry to a
    // user without the feature but with an alternate location: only that one,
    // encoded for the supernode. Otherwise the locations direct messages may reach.
    void addContexts(bool retry);
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

protected:
    // The body with the fields every user message carries; time in seconds since 1970.
    void setBody(nlohmann::json body, const std::string& to, double timeSent, const std::string& uid);

private:
    const Kind& kind_;
    // The hub the request was made for, beside client(): this request asks it for more.
    const std::shared_ptr<TovikClient> hub_;
};

}  // namespace tovik
