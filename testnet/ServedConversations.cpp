/*
 * Carries out the four conversation commands by letting the smart supernode answer them, then
 * telling the users concerned down their pipes. A request runs through answer, which takes the
 * conversation's state beforehand and lets a resent or refused request go no further, to
 * tellAfter, which picks who hears an invite and who an update. Both kinds of message end in push,
 * which signs one packet for each user. The mutex guards the record of requests taken and the push
 * counter.
 */
#include "testnet/ServedConversations.h"

#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/clock/Clock.h"
#include "testnet/JsonTexts.h"
#include "testnet/ServedChannels.h"
#include "testnet/SubscribeAnswerer.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <algorithm>

namespace tovik::testnet {
namespace {

using Json = nlohmann::json;
using P = TovikProtocol;

bool isConversationCommand(const std::string& command) {
    return command == P::createConversation() || command == P::addToConversation() ||
           command == P::renameConversation() || command == P::leaveConversation();
}

// Names are compared without regard to case, so "Ann" and "ann" count as one member when the added
// users are worked out.
bool containsName(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return text::equalsIgnoreCase(n, name); });
}

// The names of `all` that are not in `apart`, in order.
std::vector<std::string> without(const std::vector<std::string>& all, const std::vector<std::string>& apart) {
    std::vector<std::string> left;
    for (const auto& name : all)
        if (!containsName(apart, name)) left.push_back(name);
    return left;
}

// The body of the answer's first packet; null when it has none.
Json bodyOf(const std::vector<std::vector<uint8_t>>& packets) {
    if (packets.empty()) return nullptr;
    // The result is null too when the packet holds no readable JSON, and the caller's is_object
    // check then tells nobody.
    ProtocolParser parser;
    parser.write(packets.front(), 0, static_cast<int64_t>(packets.front().size()));
    const auto body = parser.getJson();
    return body ? *body : Json();
}

}  // namespace

ServedConversations::ServedConversations(Supernode& supernode, SmartSupernode& lists, ServedChannels& channels,
                                         const SubscribeAnswerer& signer)
    : supernode_(supernode), lists_(lists), channels_(channels), signer_(signer) {
    answererNumber_ = supernode_.addRequestAnswerer([this](const ReceivedRequest& request) { return answer(request); });
}

ServedConversations::~ServedConversations() { supernode_.removeRequestAnswerer(answererNumber_); }

std::optional<std::vector<std::vector<uint8_t>>> ServedConversations::answer(const ReceivedRequest& request) {
    // An empty optional means the request is not taken here and is left to other answerers.
    if (!request.to.empty() || request.picture) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which the object check below
    // turns away.
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const std::string command = JsonHelper::stringForKey(body, P::command()).value_or("");
    if (!isConversationCommand(command)) return std::nullopt;
    // Read before the smart supernode carries out the command, since afterwards the old
    // participants could no longer be told from the new.
    const auto before = lists_.conversation(JsonHelper::stringForKey(body, P::conversationId()).value_or(""));
    auto packets = lists_.answer(request);
    if (!packets) return packets;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        // The insert succeeds only for a pair of ids not seen yet, so a resend gets its packets
        // but sets off no second round of messages.
        first = taken_.emplace(request.connectionId, request.confirmationId).second;
    }
    const Json reply = bodyOf(*packets);
    if (first && reply.is_object() && !reply.contains(P::commandError()))
        tellAfter(command, request.sender, before, reply);
    return packets;
}

void ServedConversations::tellAfter(const std::string& command, const std::string& sender,
                                    const std::optional<ConversationRecord>& before, const Json& reply) {
    const std::string id = JsonHelper::stringForKey(reply, P::conversationId()).value_or("");
    const auto members = textsAt(reply, P::participants());
    if (command == P::createConversation()) {
        // Served before the invites go out, so that a user who connects on hearing one finds the
        // channel.
        channels_.serve(id, "", 0);
        channels_.nameSubscribersOf(id);
        return invite(without(members, {sender}), sender, reply);
    }
    if (!before) return;
    if (command == P::addToConversation()) {
        // With a and b as members before and a, b and c in the reply, c is invited while a and b
        // get the update.
        const auto added = without(members, before->participants);
        if (added.empty()) return;
        invite(added, sender, reply);
        return update(before->participants, reply, {{P::newUsers(), added}, {P::invitedBy(), sender}});
    }
    if (command == P::renameConversation()) return update(members, reply, {{P::renamedBy(), sender}});
    channels_.part(sender, id);
    update(members, reply, {{P::usersLeft(), Json::array({sender})}});
}

void ServedConversations::invite(const std::vector<std::string>& users, const std::string& inviter, const Json& reply) {
    Json body = {{P::command(), P::conversationInvite()},
                 {P::onBehalf(), inviter},
                 {P::invitedOn(), static_cast<int64_t>(kit::Clock::now())}};
    for (const auto* key : {&P::conversationId(), &P::conversationName(), &P::participants(), &P::usersCount(),
                            &P::conversationsTimestamp()})
        if (reply.contains(*key)) body[*key] = reply[*key];
    for (const auto& user : users) push(user, body);
}

void ServedConversations::update(const std::vector<std::string>& members, const Json& reply, Json change) {
    change[P::command()] = P::conversationUpdate();
    change[P::channel()] = JsonHelper::stringForKey(reply, P::conversationId()).value_or("");
    // A field the reply lacks is left out of the update, not sent as null.
    for (const auto* key : {&P::conversationName(), &P::participants(), &P::usersCount()})
        if (reply.contains(*key)) change[*key] = reply[*key];
    for (const auto& member : members) push(member, change);
}

void ServedConversations::push(const std::string& user, const Json& body) {
    std::string connectionId;
    {
        std::lock_guard lock(mutex_);
        // The lock covers only the number, which invites and updates share: "conversation-1",
        // "conversation-2" and so on. Signing and sending happen after it is released.
        connectionId = "conversation-" + std::to_string(++pushesMade_);
    }
    supernode_.sendToPipeOf(user, signer_.signedPacket(body, connectionId));
}

}  // namespace tovik::testnet
