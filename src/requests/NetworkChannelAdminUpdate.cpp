#include "requests/NetworkChannelAdminUpdate.h"

#include "wire/TovikProtocol.h"

#include <nlohmann/json.hpp>

namespace tovik {

NetworkChannelAdminUpdate::NetworkChannelAdminUpdate(std::shared_ptr<RequestClient> client,
                                                     std::shared_ptr<Channel> channel, const std::string& command,
                                                     const std::string& username, double releaseTime, double duration)
    : NetworkDialogueToChannel(std::move(client), std::move(channel)) {
    setClassName("Tovik_NetworkChannelAdminUpdate");
    nlohmann::json body{{TovikProtocol::command(), command}, {TovikProtocol::userName(), username}};
    if (releaseTime != kNotGiven) body[TovikProtocol::releaseTime()] = releaseTime;
    if (duration != kNotGiven) body[TovikProtocol::duration()] = duration;
    const std::string text = body.dump();
    setPacketData(std::vector<uint8_t>(text.begin(), text.end()));
}

bool NetworkChannelAdminUpdate::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToChannel::onReadComplete(context)) return false;
    setSuccess(true);
    return true;
}

}  // namespace tovik
