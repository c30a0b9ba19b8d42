// The vote counts of a channel's messages and the user's votes left in it, as
// the supernode or the channel pushes them; a channel whose key is not known yet
// has its commands held until its status brings the key.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "history/History.h"
#include "history/VoteList.h"
#include "hub/events/ChannelEvents.h"
#include "kit/log/Log.h"
#include "operations/JsonValues.h"
#include "requests/CachedCommandList.h"
#include "wire/ProtocolParser.h"

namespace tovik {
namespace {

using json_values::intAt;
using json_values::textAt;

}  // namespace

void addIncomingVoteRows(IncomingCommandTable& table) {
    table.add("vote", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                         const std::shared_ptr<ProtocolParser>& parser,
                         const nlohmann::json& json) { hub.onChannelVote(connection, parser, json); });
    table.add("update_votes", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                 const std::shared_ptr<ProtocolParser>& parser,
                                 const nlohmann::json& json) { hub.onChannelUpdateVotes(connection, parser, json); });
}

// A push that carries the supernode's signature names its channel in the JSON, while for any other
// push the sender itself is taken as the channel. The out flag is written before the lookup, so it
// holds even when the result is null. A signed push without "channel" gives an empty name and so
// null, with no fallback to the sender.
std::shared_ptr<Channel> TovikClient::pushedChannelOf(ProtocolParser& parser, const nlohmann::json& json,
                                                      bool& verified) {
    verified = verifySupernodeSignature(parser);
    const std::string name = verified ? textAt(json, "channel").value_or("") : parser.username();
    return name.empty() ? nullptr : getContactList()->getChannel(name);
}

void TovikClient::onChannelVote(const std::shared_ptr<TovikConnection>& connection,
                                const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (isSignInCancelled() || !parser) return;
    bool verified = false;
    const auto channel = pushedChannelOf(*parser, json, verified);
    if (!channel) return;
    // The supernode's signature is enough by itself, and the channel's own one is checked only
    // when that is missing. Nothing may be stored or announced before one of the two has held.
    if (verified || parser->isContactSignatureValid(true)) {
        const auto found = json.find("vid");
        // The id may come as a JSON string or as another JSON type. A string is taken without its
        // quotes, and a number such as 123 is dumped to "123", so both forms give the same key for
        // the vote list and the history. A missing id becomes an empty string.
        const std::string vid = found == json.end() ? std::string()
                                : found->is_string()  ? found->get<std::string>()
                                                      : found->dump();
        const int likes = intAt(json, "like").value_or(0);
        const int unlikes = intAt(json, "unlike").value_or(0);
        // A missing time is passed on as -1, while missing counts become 0.
        const int time = intAt(json, "ts").value_or(-1);
        getVoteList()->update(VoteListEntry(vid, likes, unlikes));
        if (const auto history = getHistory())
            history->updateHistoryItemVoteActivity(vid, likes, unlikes, time, "ignore");
        sendEvent(VoteEvent::initWithContact(channel, vid, likes, unlikes, time));
        return;
    }
    // With a key at hand the signature has really failed and the push is dropped. Without one it
    // could not be checked at all, so the push is held instead of lost.
    if (channel->publicKey()) return;
    TLOG_ERROR("[QC] onChannelVote missing publicKey: {} caching command", channel->name().value_or(""));
    holdForChannelKey(channel, connection, parser, json);
}

void TovikClient::onChannelUpdateVotes(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (isSignInCancelled() || !parser) return;
    // Only the channel itself sends it: never on the supernode's word.
    const auto channel = getContactList()->getChannel(parser->username());
    if (!channel) return;
    if (parser->isContactSignatureValid(true)) {
        channel->setVotesLeft(intAt(json, "votes").value_or(0));
        // The event takes the count back from the channel, so it must follow the setter. A push
        // without "votes" stores 0.
        sendEvent(VoteEvent::initWithContact(channel, channel->votesLeft()));
        return;
    }
    if (channel->publicKey()) return;
    TLOG_ERROR("[QC] onChannelUpdateVotes missing publicKey: {} caching command", channel->name().value_or(""));
    holdForChannelKey(channel, connection, parser, json);
}

// The held entry is given its own copy of the parser, not the pointer the connection's handler
// works with.
void TovikClient::holdForChannelKey(const std::shared_ptr<Channel>& channel,
                                    const std::shared_ptr<TovikConnection>& connection,
                                    const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    cachedCommandList()->hold(channel, connection, std::shared_ptr<ProtocolParser>(parser->copyProtocolParser()), json);
}

}  // namespace tovik
