#pragma once

#include "foundation/LockedField.h"
#include "foundation/Queue.h"
#include "requests/NetworkDialogueToContact.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class AesKey;
class NetworkAddress;
class TovikClient;

// Announces a voice message ("message") to the contact's locations, in parallel;
// the first location that accepts it is where the audio stream goes. Carries the
// codec header, the message key wrapped with the contact's public key, and the
// channel addressing. A missing public key of a user is fetched from the login
// server on the request's own thread, never on the caller's (the voice engine's
// queue, which the transport waits on). The results are written on the request
// thread and read in the completion.
//
// Each sender draws its message ids at random, so another sender's message or
// tunnel at the user's client may hold the id already. That client then answers
// "busy", its answer to a user's message for nothing else but its own shutdown (a
// person set busy takes the message and keeps it waiting). Such a begin is made
// again under a new id, kIdAttempts begins in all; only the last one's refusal is
// the contact's.
class NetworkMessageBegin : public NetworkDialogueToContact {
public:
    using Addresses = Queue<std::shared_ptr<NetworkAddress>>;
    static constexpr int kIdAttempts = 4;

    struct Message {
        int32_t messageId = 0;
        std::optional<std::string> codec;
        std::optional<std::vector<uint8_t>> header;
        std::shared_ptr<AesKey> key;
        bool retrying = false;
        double timeSent = 0;  // seconds since 1970, server-corrected
        std::optional<std::string> uid;
        int32_t duration = 0;  // packet duration, ms
        std::optional<std::string> channelUser;
        std::optional<std::string> subChannel;
    };

    // To the contact's locations (its alternate one first for a resend to a user
    // who takes no offline messages); nullptr without a contact or any location.
    static std::shared_ptr<NetworkMessageBegin> initWithClient(std::shared_ptr<TovikClient> client,
                                                               std::shared_ptr<Contact> contact, Message message);
    // To the offline location and, for a UDP one ranked above 10, its TCP twin.
    static std::shared_ptr<NetworkMessageBegin> initWithOfflineLocation(std::shared_ptr<TovikClient> client,
                                                                        std::shared_ptr<Contact> contact,
                                                                        Message message,
                                                                        const std::shared_ptr<NetworkAddress>& location);

    NetworkMessageBegin(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, Message message);

    // The same message to the same locations under another id, one attempt further.
    std::shared_ptr<NetworkMessageBegin> underNewId(int32_t messageId) const;

    void addContextWithLocation(const std::shared_ptr<NetworkAddress>& address) override;
    // The JSON bytes of "message"; nothing when the message key cannot be wrapped.
    std::optional<std::vector<uint8_t>> generateMessage();
    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    bool inboxFull() const { return inboxFull_; }
    // A location answered the begin with an error text (a refusal the hub shows as
    // its own notice), rather than not answering in time.
    bool refused() const { return refused_; }
    // A user's client answered "busy": the id is held there for another sender.
    bool idTaken() const { return idTaken_; }
    // Taken, with attempts left: the message begins again under a new id.
    bool beginsAgain() const { return idTaken_ && attempt_ < kIdAttempts; }
    int attempt() const { return attempt_; }
    bool retrying() const { return message_.retrying; }
    std::string vid() const { return vid_.get(); }
    std::shared_ptr<NetworkAddress> location() const { return location_.get(); }
    const std::shared_ptr<Addresses>& addresses() const { return addresses_; }
    const Message& message() const { return message_; }

private:
    void addContextLive();
    // Builds the command once; fetching the contact's key when it needs one.
    void buildCommand();

    const Message message_;
    // The hub the request was made for, beside client(): this request asks it for more.
    const std::shared_ptr<TovikClient> hub_;
    const std::shared_ptr<Addresses> addresses_ = std::make_shared<Addresses>();
    std::atomic<bool> inboxFull_{false};
    std::atomic<bool> refused_{false};
    std::atomic<bool> idTaken_{false};
    std::atomic<bool> commandBuilt_{false};
    // Which begin of the message this is, from 1; set before the request runs.
    int attempt_ = 1;
    LockedField<std::string> vid_;
    LockedField<std::shared_ptr<NetworkAddress>> location_;
};

// Closes a voice message on the network ("end_message") with its packet count,
// so that the receiving side knows when it has everything.
class NetworkMessageEnd : public NetworkDialogueToContact {
public:
    // To the location the audio went to.
    static std::shared_ptr<NetworkMessageEnd> initWithLocation(std::shared_ptr<TovikClient> client,
                                                               std::shared_ptr<Contact> contact, int32_t messageId,
                                                               const std::shared_ptr<NetworkAddress>& location,
                                                               int32_t packets);
    // To every location of the begin request, with a count of 0.
    static std::shared_ptr<NetworkMessageEnd> initWithAddresses(
        std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, int32_t messageId,
        const std::shared_ptr<NetworkMessageBegin::Addresses>& addresses);

    NetworkMessageEnd(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact, int32_t messageId,
                      int32_t packets);

    std::vector<uint8_t> generateMessage() const;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

    bool lostPackets() const { return lostPackets_; }
    int32_t packets() const { return packets_; }

private:
    const int32_t packets_;
    std::atomic<bool> lostPackets_{false};
};

}  // namespace tovik
