#include "requests/NetworkChannelVote.h"

#include "contacts/Channel.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

namespace tovik {

NetworkChannelVote::NetworkChannelVote(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel,
                                       const std::string& action, const std::string& vid)
    : NetworkDialogueToChannel(std::move(client), std::move(channel)) {
    setClassName("Tovik_NetworkChannelVote");
    const std::string body = nlohmann::json{{TovikProtocol::command(), TovikProtocol::vote()},
                                            {TovikProtocol::vid(), vid},
                                            {TovikProtocol::action(), action}}
                                 .dump();
    setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
}

bool NetworkChannelVote::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToChannel::onReadComplete(context)) return false;
    const auto parser = context->parser();
    const std::string channelName = channel() ? channel()->name().value_or("") : "";
    // Any channel of the contact list could sign; only the one voted in may answer.
    if (channelName.empty() || !text::equalsIgnoreCase(parser->username(), channelName)) {
        TLOG_ERROR("[NCV] A vote reply in {} is signed as [{}]", channelName, parser->username());
        return false;
    }
    if (!parser->isContactSignatureValid(true)) return false;
    const auto json = parser->getJson();
    if (!json || !json->is_object()) return false;
    likes_ = JsonHelper::integerForKey(*json, TovikProtocol::like());
    unlikes_ = JsonHelper::integerForKey(*json, TovikProtocol::unlike());
    timestamp_ = json->contains(TovikProtocol::ts()) ? JsonHelper::integerForKey(*json, TovikProtocol::ts()) : -1;
    votesLeft_ = JsonHelper::integerForKey(*json, TovikProtocol::votes());
    setSuccess(true);
    return true;
}

}  // namespace tovik
