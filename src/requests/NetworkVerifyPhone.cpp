#include "requests/NetworkVerifyPhone.h"

#include "foundation/JsonHelper.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkVerifyPhone::NetworkVerifyPhone(std::shared_ptr<RequestClient> client, const std::string& code)
    : NetworkDialogueSupernodeOverTcp(std::move(client), true) {
    setClassName("Tovik_NetworkVerifyPhone");
    const nlohmann::json body{{TovikProtocol::command(), "verify_phone"}, {TovikProtocol::code(), code}};
    setNetworkData(JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{}));
}

bool NetworkVerifyPhone::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueSupernodeOverTcp::onReadComplete(context)) return false;
    const auto reply = context->parser()->getJson();
    if (!reply || !reply->is_object()) {
        setSuccess(false);
        return false;
    }
    std::lock_guard lock(resultMutex_);
    result_ = *reply;
    return true;
}

nlohmann::json NetworkVerifyPhone::result() const {
    std::lock_guard lock(resultMutex_);
    return result_;
}

}  // namespace tovik
