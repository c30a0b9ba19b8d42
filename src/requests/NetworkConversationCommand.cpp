#include "requests/NetworkConversationCommand.h"

#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

std::vector<uint8_t> bodyOf(const nlohmann::json& commandData) {
    return JsonHelper::JSONData(commandData).value_or(std::vector<uint8_t>{});
}

}  // namespace

NetworkConversationCommand::NetworkConversationCommand(std::shared_ptr<RequestClient> client,
                                                       nlohmann::json commandData)
    : NetworkSimple(std::move(client), bodyOf(commandData), true), commandData_(std::move(commandData)) {
    setClassName("Tovik_NetworkConversationCommand");
}

bool NetworkConversationCommand::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkSimple::onReadComplete(context)) {
        TLOG_ERROR("[NCC] errorMessage: {}", errorString());
        return false;
    }
    static const nlohmann::json kNoReply = nlohmann::json::object();
    const auto parsed = context->parser()->getJson();
    const nlohmann::json& reply = parsed ? *parsed : kNoReply;
    std::lock_guard lock(replyMutex_);
    conversationId_ = JsonHelper::stringForKey(reply, TovikProtocol::conversationId(), std::nullopt);
    conversationsTimestamp_ = JsonHelper::integerForKey(reply, TovikProtocol::conversationsTimestamp());
    conversationName_ = JsonHelper::stringForKey(reply, TovikProtocol::conversationName(), std::nullopt);
    participants_ = JsonHelper::arrayForKey(reply, TovikProtocol::participants());
    usersCount_ = JsonHelper::integerForKey(reply, TovikProtocol::usersCount());
    return true;
}

std::optional<std::string> NetworkConversationCommand::conversationId() const {
    std::lock_guard lock(replyMutex_);
    return conversationId_;
}

int64_t NetworkConversationCommand::conversationsTimestamp() const {
    std::lock_guard lock(replyMutex_);
    return conversationsTimestamp_;
}

std::optional<std::string> NetworkConversationCommand::conversationName() const {
    std::lock_guard lock(replyMutex_);
    return conversationName_;
}

std::optional<nlohmann::json> NetworkConversationCommand::participants() const {
    std::lock_guard lock(replyMutex_);
    return participants_;
}

int64_t NetworkConversationCommand::usersCount() const {
    std::lock_guard lock(replyMutex_);
    return usersCount_;
}

}  // namespace tovik
