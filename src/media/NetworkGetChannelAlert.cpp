#include "media/NetworkGetChannelAlert.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "requests/Context.h"
#include "wire/ProtocolParser.h"

namespace tovik {

namespace {
constexpr int kHighestLevel = 3;

std::vector<uint8_t> bytesOf(const nlohmann::json& body) {
    return JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{});
}
}  // namespace

NetworkGetChannelAlert::NetworkGetChannelAlert(std::shared_ptr<TovikClient> client, const std::string& channel)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    setClassName("Tovik_NetworkGetChannelAlert");
    setNetworkData(bytesOf({{"command", "get_channel_alert"}, {"name", channel}}));
}

bool NetworkGetChannelAlert::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueSupernodeOverTcp::onReadComplete(context)) return false;
    const auto reply = context->parser()->getJson();
    const bool has = reply && reply->is_object() && reply->contains("level");
    const int64_t level = has ? JsonHelper::integerForKey(*reply, "level", -1) : -1;
    level_ = static_cast<int>(std::clamp<int64_t>(level, -1, INT32_MAX));
    if (level < 0 || level > kHighestLevel) {
        setSuccess(false);
        onError(fmt::format("invalid level {}", level));
        return false;
    }
    return true;
}

NetworkSetChannelAlert::NetworkSetChannelAlert(std::shared_ptr<TovikClient> client, const std::string& channel,
                                               int level)
    : NetworkDialogueSupernodeOverTcp(std::move(client)) {
    setClassName("Tovik_NetworkSetChannelAlert");
    setNetworkData(bytesOf({{"command", "set_channel_alert"}, {"name", channel}, {"level", level}}));
}

}  // namespace tovik
