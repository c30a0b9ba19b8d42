#pragma once

#include "kit/clock/Clock.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tovik::testnet {

class ClientRelays;
class SubscribeAnswerer;

// The supernode's store for users who are not online. A request for a user who
// holds no pipe is kept, and the sender hears {"status":"success"} as from the
// user: one routed to the user's relay location (as it came, since it may be
// enciphered to the user), or an "alert" or "send_location" addressed to the
// supernode itself and readable by it, naming the user in "to". When the user
// asks for its stored messages ("offline_get"), the kept ones go down its pipe in
// the order they came: a readable "alert" or "send_location" as the supernode's
// own signed command with the sender under "on_behalf", any other as it came.
// A refusal scripted for a user answers the sender {"error": <text>} ("authorise",
// "inbox full", "no recipient") and keeps nothing. A request enciphered to a user
// who signed out (an "unsubscribe" since his last "status_update") is answered
// {"error":"invalid"} and not kept: his key pair ended with his session, so nobody
// could open it, and the sender's history sends it again once he is back under
// the key he signs in with. One for a user who only lost his pipe is kept, since
// he keeps his key. A voice message's begin or end is answered {"error":"unknown"}
// and not kept, since its audio is not kept: the sender's history sends the
// message again once the user is back.
//
// The store waits kAnswerSeconds (on kit::Clock) for the user's answer to each
// delivery of its own. When he answers with an error, or not at all (he dropped a
// copy he could not trust), the store tells the sender with a "receipt"
// "error_resend" on the user's behalf, once, so that her history sends the
// message again instead of showing it sent for ever; a sender without a pipe then
// is not told. A switch per user alters what is handed to him after the
// supernode signed it, as a copy changed on its way would come.
//
// Answers on the supernode's I/O thread through its scripted answers (put it
// before the answerers of the commands it leaves: it answers none but these); its
// other operations may be called from any thread. Must not outlive the
// supernode, the relays or the signer.
class OfflineMessages {
public:
    static constexpr double kAnswerSeconds = 10;

    OfflineMessages(Supernode& supernode, const ClientRelays& relays, const SubscribeAnswerer& signer);
    ~OfflineMessages();

    // nullopt takes the refusal back.
    void setRefusal(const std::string& username, std::optional<std::string> error);
    // Whether the readable messages handed to the user from now on are altered
    // after they were signed (their time stamp moved by an hour).
    void setAltered(const std::string& username, bool altered);
    // How many requests are kept for the user now.
    size_t keptFor(const std::string& username) const;
    // Since the start: requests kept, refused, and handed over.
    struct Counts {
        size_t kept = 0, refused = 0, delivered = 0;
    };
    Counts counts() const;
    // Each request for an offline user since the start, in the order they came:
    // "from", "to", "command" (empty when testnet cannot read it), "kept" (false:
    // refused, with the "refused" error), "delivered" (handed down the user's pipe)
    // and "acknowledged" (the user answered the supernode's own delivery with
    // success; one passed on as it came is answered to its sender, past testnet),
    // "resend_asked" (the sender was told "error_resend" on the user's behalf).
    nlohmann::json messages() const;

    OfflineMessages(const OfflineMessages&) = delete;
    OfflineMessages& operator=(const OfflineMessages&) = delete;

private:
    struct Kept {
        std::string sender;
        nlohmann::json body;          // the readable "alert" or "send_location", else null
        std::vector<uint8_t> packet;  // as it goes on, without a routing line
        size_t record = 0;            // its entry in records_
    };
    struct Record {
        std::string from, to, command, refused;
        std::string uid;  // the sender's own id of a readable message, which her receipts name
        bool delivered = false, acknowledged = false, resendAsked = false;
        std::string deliveredAs;  // the connection id of the supernode's own delivery
    };
    // An answer of a user to a delivery of the supernode's own: noted.
    void noteAnswer(const ReceivedRequest& request, const nlohmann::json& body);
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);
    // The offline user the request is for; "" when it is for none.
    std::string recipientOf(const ReceivedRequest& request, const nlohmann::json& body) const;
    void deliver(const std::string& username);
    // The supernode's own signed copy of a readable message, altered when the
    // switch is on for the user.
    std::vector<uint8_t> ownCopy(const std::string& username, const nlohmann::json& body,
                                 const std::string& connectionId) const;
    // Tells the sender of the record "error_resend" on its recipient's behalf,
    // unless the recipient acknowledged it or she was told already.
    void askResend(size_t record);
    // A user's own "unsubscribe" (a sign-out) or "status_update" (present again).
    void noteSession(const ReceivedRequest& request, const nlohmann::json& body);

    Supernode& supernode_;
    const ClientRelays& relays_;
    const SubscribeAnswerer& signer_;
    int answererNumber_ = 0;
    mutable std::mutex mutex_;
    // Lower-case user names.
    std::map<std::string, std::vector<Kept>> kept_;
    std::map<std::string, std::string> refusals_;
    // Lower-case names of the users signed out since their last status.
    std::set<std::string> signedOut_;
    std::set<std::string> altered_;
    // The answer waits still pending, cancelled on destruction.
    std::vector<kit::Clock::TimerId> answerWaits_;
    Counts counts_;
    std::vector<Record> records_;
    int pushes_ = 0;
};

}  // namespace tovik::testnet
