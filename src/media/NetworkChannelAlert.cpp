#include "media/NetworkChannelAlert.h"

#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "requests/Context.h"
#include "wire/ProtocolParser.h"

namespace tovik {

NetworkChannelAlert::NetworkChannelAlert(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> channel,
                                         const std::string& message, int level)
    : NetworkDialogueToContact(std::move(client), std::move(channel)) {
    setClassName("Tovik_NetworkChannelAlert");
    setEncrypt(true);
    addContextWithContact(contact());
    nlohmann::json body{{"command", "channel_alert"}, {"message", message}, {"level", level}};
    addCrosslinkData(body);
    setPacketData(JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{}));
}

bool NetworkChannelAlert::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToContact::onReadComplete(context)) {
        refused_ = true;
        return false;
    }
    const auto reply = context->parser()->getJson();
    if (reply) {
        // The id may come as a text or a number.
        if (const auto it = reply->find("vid"); it != reply->end() && (it->is_string() || it->is_number()))
            voteId_.set(it->is_string() ? it->get<std::string>() : it->dump());
        recipients_ = static_cast<int32_t>(JsonHelper::integerForKey(*reply, "recipients", 0));
    }
    TLOG_INFO("[NCHA] Sent call alert to {} ({})", contactText(), addressText(context));
    return true;
}

}  // namespace tovik
