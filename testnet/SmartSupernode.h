#pragma once

#include "testnet/Supernode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik {
class RsaKeyPairImpl;
}

namespace tovik::testnet {

// A user's reputation figures in one channel (or service-wide). A rank left
// empty is left out of the answers.
struct Reputation {
    int64_t rep = 0;
    int64_t rep6m = 0;
    std::optional<int64_t> rank;
    std::optional<int64_t> rank6m;
};

// A group conversation as the supernode keeps it.
struct ConversationRecord {
    std::string id;
    std::string name;
    std::vector<std::string> participants;
};

// The supernode's answers to what a signed-in client asks it over the pipe about
// its own account: stored messages ("offline_get"), user checks ("check_user"),
// reputation ("rep": one user's figures, with a chart address when asked, or a
// channel's top users, best first, at most "per_page" and never more than 100),
// group conversations (create, add users, rename, leave; each answer carries the
// conversation's id, name, participants, users count and the conversation set's
// time stamp) and the eleven contact-list edits, each checked for the keys it
// needs; a resent request gets its first answer again. Missing or wrong keys get {"error": "invalid"}, unknown conversations and
// users {"error": "not found"}. Other commands are left to the supernode's switches.
//
// attachTo() adds it to the supernode's answerers; an answerer of one's own can call
// answer(). Answers run on the supernode's I/O thread; every operation is safe from
// any thread. Must outlive the supernode it is attached to, or be detached first.
class SmartSupernode {
public:
    static constexpr int64_t kMaxTopUsers = 100;

    void attachTo(Supernode& supernode);
    // The packets answering the request, or nullopt when it is not one of these commands.
    std::optional<std::vector<std::vector<uint8_t>>> answer(const ReceivedRequest& request);

    // --- Script ---
    // Users that "check_user" finds.
    void addUser(const std::string& name);
    // The user's figures in the channel; "" for the service-wide figures.
    void setReputation(const std::string& channel, const std::string& user, Reputation figures);
    // What setReputation gave for the user in the channel ("" for the whole service), or none.
    std::optional<Reputation> reputationOf(const std::string& channel, const std::string& user) const;
    // The next request of that command gets this body, whatever it asks.
    void setNextReply(const std::string& command, std::string body);
    // Once set, each accepted edit is also echoed as the supernode's signed command
    // (the edit with a raised "clts") through the connection that sent it and, once
    // attached, through the pipe of every other client of the account, as the
    // supernode tells them all; null stops the echoes.
    void setEchoSigner(std::shared_ptr<const RsaKeyPairImpl> signer, std::string supernodeName);
    // The next accepted edit of that command is answered and then undone: a
    // signed "rollback" whose "data" is the edit as sent, in place of its echo.
    void rollBackNext(const std::string& command);
    // The list time stamp the last echo carried.
    int64_t contactListTimestamp() const;
    // The address "chart" carries for a user's figures in a channel: a picture on
    // the web host given ("127.0.0.1:<port>"; "127.0.0.1" until one is).
    std::string chartAddress(const std::string& channel, const std::string& user) const;
    void setChartHost(std::string authority);

    // --- What happened ---
    int64_t offlineGets() const;
    // The contact-list edits it accepted, in order.
    std::vector<nlohmann::json> edits() const;
    std::optional<ConversationRecord> conversation(const std::string& id) const;
    // The conversation set's time stamp, raised by every change.
    int64_t conversationsTimestamp() const;

private:
    using Json = nlohmann::json;
    std::optional<std::string> answerBody(const std::string& command, const Json& body, const std::string& sender);
    std::string checkUser(const Json& body) const;
    std::string reputation(const Json& body, const std::string& sender) const;
    std::string topUsers(const std::string& channel, const Json& body) const;
    std::string conversationCommand(const std::string& command, const Json& body, const std::string& sender);
    std::string edit(const Json& body);
    // What the supernode pushes after an accepted edit: its echo, for every client
    // of the account, or the rollback, for the sender alone.
    struct Push {
        std::vector<uint8_t> packet;
        bool forEveryClient = false;
    };
    // Nothing without a signer.
    std::optional<Push> pushAfter(const Json& body);
    Json conversationReply(const ConversationRecord& record) const;

    mutable std::mutex mutex_;
    Supernode* supernode_ = nullptr;
    std::vector<std::string> users_;
    // channel -> user -> figures, users in the order they were set
    std::map<std::string, std::vector<std::pair<std::string, Reputation>>> reputation_;
    // Apart from mutex_, which the answers hold while they name charts.
    mutable std::mutex chartHostMutex_;
    std::string chartHost_ = "127.0.0.1";
    std::map<std::string, std::string> nextReplies_;
    // (connection id, confirmation id) -> the answer given
    std::map<std::pair<std::string, std::string>, std::string> answered_;
    int64_t offlineGets_ = 0;
    std::vector<Json> edits_;
    std::shared_ptr<const RsaKeyPairImpl> echoSigner_;
    std::string supernodeName_;
    std::vector<std::string> rollBackNext_;
    int64_t clts_ = 1000;
    std::map<std::string, ConversationRecord> conversations_;
    int64_t conversationsTimestamp_ = 0;
    int64_t conversationsMade_ = 0;
};

}  // namespace tovik::testnet
