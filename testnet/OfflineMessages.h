#pragma once

#include "kit/clock/Clock.h"
#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <functional>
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
// he keeps his key. A readable voice message's begin is kept with the voice
// packets that reach the user's relay under its message id (the relays hand them
// over) and the end that follows it; the store hands them over as the
// supernode's own begin and end with "on_behalf", the packets between them as
// they came. An end without a kept begin is answered {"error":"unknown"}. The
// user may be back before the sender ends: the end (and each packet before he
// takes the begin) still joins the message, kept or handed over, and follows it.
// A copy that only the user's key opens (one kept as it came, enciphered to him,
// or a voice begin whose message key is wrapped to him) is kept with that key:
// the begin's "public_key", else the key the user holds when it comes. When he
// asks for his messages under another key (a program that signed in anew after
// it ended without signing out), such a copy is dropped with a line naming its
// sender and id, and its sender is told "error_resend" at once.
//
// The store waits kAnswerSeconds (on kit::Clock) for the user's answer to each
// delivery of a message it can name: its own copies, and an enciphered one whose
// envelope names it ("id"), which the user answers to its sender (routed through
// his pipe) under her connection id. When he answers with an error, or not at all (he dropped a copy he could
// not trust or open), the store tells the sender with a "receipt" "error_resend"
// on the user's behalf, once, so that her history sends the message again instead
// of showing it sent for ever; a sender without a pipe then is not told. A switch
// per user alters what is handed to him, as a copy changed on its way would come.
//
// Answers on the supernode's I/O thread through its scripted answers (put it
// before the answerers of the commands it leaves: it answers none but these); its
// other operations may be called from any thread. Must not outlive the
// supernode, the relays or the signer.
class OfflineMessages {
public:
    static constexpr double kAnswerSeconds = 10;

    // The public key text a user holds now ("" when unknown: his copies are then
    // handed over whatever they were enciphered to).
    using KeyLookup = std::function<std::string(const std::string& username)>;
    OfflineMessages(Supernode& supernode, const ClientRelays& relays, const SubscribeAnswerer& signer,
                    KeyLookup keyOf = {});
    ~OfflineMessages();

    // nullopt takes the refusal back.
    void setRefusal(const std::string& username, std::optional<std::string> error);
    // Whether what is handed to the user from now on is altered: a readable message
    // after the supernode signed it (its time stamp moved by an hour), one kept as
    // it came by a changed byte of its body.
    void setAltered(const std::string& username, bool altered);
    // Takes what reached the user's relay for a voice message kept or handed over
    // to him: a voice packet in the pipe's form, or the end that joined it (the
    // store answered it); false leaves it to go on.
    bool takeAtRelay(const std::string& username, const std::vector<uint8_t>& packet);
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
    // and "acknowledged" (the user answered the delivery with success: the
    // supernode's own copy, or one passed on as it came that names itself),
    // "resend_asked" (the sender was told "error_resend" on the user's behalf),
    // and "dropped" when it was not handed over since the user's key changed.
    nlohmann::json messages() const;

    OfflineMessages(const OfflineMessages&) = delete;
    OfflineMessages& operator=(const OfflineMessages&) = delete;

private:
    struct Kept {
        std::string sender;
        nlohmann::json body;          // the readable "alert", "send_location" or voice begin, else null
        std::vector<uint8_t> packet;  // as it goes on, without a routing line
        std::string connectionId;     // the sender's, which the packet carries
        size_t record = 0;            // its entry in records_
        // A voice message's: its id, its packets in the pipe's form and its end (null until it comes).
        std::optional<int64_t> messageId;
        std::vector<std::vector<uint8_t>> voice;
        nlohmann::json end;
        // The only key that opens it, "" when any may.
        std::string recipientKey;
    };
    // The key a copy of this request only opens with, "" when any may.
    std::string keyNeeded(const std::string& recipient, const nlohmann::json& body, bool voiceBegin) const;
    // Whether the user now holds a key other than the one the copy needs.
    bool keyChangedFor(const std::string& username, const Kept& kept) const;
    // What goes down the user's pipe for a kept message, answered under connectionId.
    std::vector<std::vector<uint8_t>> handedOver(const std::string& username, Kept& kept,
                                                 const std::string& connectionId) const;
    struct Record {
        std::string from, to, command, refused;
        std::string uid;  // the sender's own id of the message (body or envelope), which her receipts name
        bool delivered = false, acknowledged = false, resendAsked = false, dropped = false;
        std::string deliveredAs;  // the connection id the user answers the delivery under
    };
    // An answer of a user to a delivery the store waits on: noted, and a voice
    // message's begin he took followed by its packets and end.
    void noteAnswer(const ReceivedRequest& request, const nlohmann::json& body);
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);
    // The user whose relay the request is routed to, pipe or not; "" when none.
    std::string routedOwner(const ReceivedRequest& request) const;
    // The offline user the request is for; "" when it is for none.
    std::string recipientOf(const ReceivedRequest& request, const nlohmann::json& body) const;
    // A voice end that joins its message, kept or handed over without it: the
    // answer to the sender; nullopt when it names no such message.
    std::optional<std::vector<std::vector<uint8_t>>> joinVoiceEnd(const ReceivedRequest& request,
                                                                  const nlohmann::json& body);
    void deliver(const std::string& username);
    bool isAltered(const std::string& username) const;
    // The supernode's own signed copy of a readable message, altered when the
    // switch is on for the user.
    std::vector<uint8_t> ownCopy(const std::string& username, const nlohmann::json& body,
                                 const std::string& connectionId) const;
    // The supernode's own signed copy of a voice end, on behalf of its sender, for
    // the message whose begin went under connectionId.
    std::vector<uint8_t> ownEnd(nlohmann::json end, const std::string& sender, const std::string& connectionId) const;
    // Tells the sender of the record "error_resend" on its recipient's behalf,
    // unless the recipient acknowledged it or she was told already.
    void askResend(size_t record);
    // A user's own "unsubscribe" (a sign-out) or "status_update" (present again).
    void noteSession(const ReceivedRequest& request, const nlohmann::json& body);

    Supernode& supernode_;
    const ClientRelays& relays_;
    const SubscribeAnswerer& signer_;
    const KeyLookup keyOf_;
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
    // The voice packets and end of a voice message handed over, by the connection id
    // its begin went under, with the user, until he answers the begin.
    std::map<std::string, std::pair<std::string, std::vector<std::vector<uint8_t>>>> voiceAfterAnswer_;
    // A voice message handed over before its end came, until the end comes.
    struct Unended {
        std::string username;      // lower case
        std::string sender;        // as the begin named her
        int64_t messageId = 0;
        std::string connectionId;  // the one its begin went under
    };
    std::vector<Unended> unended_;
    // The ends that joined their message, by user and connection id, until their
    // packet reaches the user's relay: it goes no further.
    std::set<std::pair<std::string, std::string>> joinedEnds_;
};

}  // namespace tovik::testnet
