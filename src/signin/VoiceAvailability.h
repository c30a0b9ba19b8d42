#pragma once

#include <memory>

namespace tovik {

class Contact;
class TovikClient;

// Whether a voice message may be recorded for the contact now: while the hub is
// online (unless offline delivery is forced), or as an offline message within the
// configured number of offline voice messages per user waiting for that user.
// The voice engine hears the answer through its onVoicesEnabled. Any thread.
struct VoiceAvailability {
    // The recipient's inbox for offline messages is full.
    static constexpr int kReasonInboxFull = 5;

    bool isError = false;
    int reason = 0;

    static VoiceAvailability check(const TovikClient& hub, const std::shared_ptr<Contact>& contact, bool forceOffline);
    bool operator==(const VoiceAvailability&) const = default;
};

}  // namespace tovik
