#include "requests/NetworkChannelUsersGet.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkChannelUsersGet::NetworkChannelUsersGet(std::shared_ptr<RequestClient> client, std::shared_ptr<Channel> channel)
    : NetworkDialogueToChannel(std::move(client), std::move(channel)) {
    setCompress(true);
    setClassName("Tovik_NetworkChannelUsersGet");
    const std::string body = nlohmann::json{{TovikProtocol::command(), TovikProtocol::getSubscribersEx()}}.dump();
    setPacketData(std::vector<uint8_t>(body.begin(), body.end()));
}

NetworkChannelUsersGet::Users NetworkChannelUsersGet::usersList() const {
    std::lock_guard lock(resultsMutex_);
    return result_.online;
}

NetworkChannelUsersGet::Users NetworkChannelUsersGet::usersOffline() const {
    std::lock_guard lock(resultsMutex_);
    return result_.offline;
}

NetworkChannelUsersGet::Users NetworkChannelUsersGet::usersReadonly() const {
    std::lock_guard lock(resultsMutex_);
    return result_.readonly;
}

std::string NetworkChannelUsersGet::serverListHash() const {
    std::lock_guard lock(resultsMutex_);
    return result_.listHash;
}

int64_t NetworkChannelUsersGet::onlineCount() const {
    std::lock_guard lock(resultsMutex_);
    return result_.onlineCount;
}

int64_t NetworkChannelUsersGet::offlineCount() const {
    std::lock_guard lock(resultsMutex_);
    return result_.offlineCount;
}

int64_t NetworkChannelUsersGet::readOnlyCount() const {
    std::lock_guard lock(resultsMutex_);
    return result_.readOnlyCount;
}

bool NetworkChannelUsersGet::isConversation() const {
    return channel() && channel()->cType() == ContactTypeConversation;
}

void NetworkChannelUsersGet::onReadError(const std::shared_ptr<Context>& context) {
    NetworkDialogue::onReadError(context);
    setFinished(true);
}

void NetworkChannelUsersGet::collect(const nlohmann::json& json, Collected& collected) const {
    const auto& channel = this->channel();
    if (json.contains(TovikProtocol::usersOnline())) {
        collected.onlineCount = JsonHelper::integerForKey(json, TovikProtocol::usersOnline());
        collected.announcedOnline = collected.onlineCount;
    }
    if (collected.onlineCount == 0 && channel) collected.onlineCount = channel->onlineCount();
    if (json.contains(TovikProtocol::usersReadonly()))
        collected.readOnlyCount = JsonHelper::integerForKey(json, TovikProtocol::usersReadonly());
    if (channel) channel->setReadonlyCount(static_cast<int>(collected.readOnlyCount));

    const auto contactList = client() ? client()->getContactList() : nullptr;
    if (const auto subscribers = JsonHelper::arrayForKey(json, TovikProtocol::subscribers())) {
        for (const auto& element : *subscribers) {
            ++collected.onlineElements;
            if (!element.is_object()) continue;
            const std::string identifier = JsonHelper::stringForKey(element, TovikProtocol::channelCrosslink()).value_or("");
            std::shared_ptr<Crosslink> crosslink;
            if (!identifier.empty()) {
                crosslink = contactList ? contactList->getCrosslink(identifier) : nullptr;
                if (!crosslink)
                    TLOG_ERROR("[NCUG] An unknown crosslink [{}] is referenced by the user list of {}", identifier,
                               channel ? channel->toString() : std::string("(null)"));
            }
            auto user = ChannelUser::initWithName(
                JsonHelper::stringForKey(element, TovikProtocol::channelUserName()), std::nullopt,
                static_cast<int>(JsonHelper::integerForKey(element, TovikProtocol::channelUserRoles())),
                static_cast<int>(JsonHelper::integerForKey(element, TovikProtocol::channelUserCount())), crosslink,
                std::nullopt);
            if (user) collected.online.push_back(std::move(user));
        }
    }
    collected.listHash = JsonHelper::stringForKey(json, TovikProtocol::listHash()).value_or("");

    if (isConversation()) {
        if (const int64_t offline = JsonHelper::integerForKey(json, TovikProtocol::usersOffline()); offline != 0)
            collected.offlineCount = offline;
        if (const auto names = JsonHelper::arrayForKey(json, TovikProtocol::subscribersOffline())) {
            for (const auto& name : *names) {
                ++collected.offlineElements;
                if (!name.is_string()) continue;
                if (auto user = ChannelUser::initWithName(name.get<std::string>())) {
                    user->setOffline(true);
                    collected.offline.push_back(std::move(user));
                }
            }
        }
    }
    if (const auto names = JsonHelper::arrayForKey(json, TovikProtocol::subscribersReadonly())) {
        for (const auto& name : *names) {
            if (!name.is_string()) continue;
            if (auto user = ChannelUser::initWithName(name.get<std::string>(), 0)) {
                user->setReadOnly(true);
                collected.readonly.push_back(std::move(user));
            }
        }
    }
}

bool NetworkChannelUsersGet::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToChannel::onReadComplete(context)) return false;
    const auto json = context->parser()->getJson();
    bool complete = false;
    int64_t totalCount = 0;
    {
        std::lock_guard lock(resultsMutex_);
        Collected& collected = byContext_[context.get()];
        if (json && json->is_object()) collect(*json, collected);
        complete = collected.onlineElements >= collected.announcedOnline &&
                   collected.offlineElements >= collected.offlineCount;
        if (complete) {
            result_ = collected;
            totalCount = collected.onlineCount + collected.offlineCount + collected.readOnlyCount;
        }
    }
    if (!complete) {
        // More packets of this answer follow on the same connection.
        context->setFinished(false);
        return true;
    }
    if (!isConversation() && channel()) channel()->setTotalCount(static_cast<int>(totalCount));
    setFinished(true);
    setSuccess(true);
    return true;
}

}  // namespace tovik
