#include "requests/NetworkContactUnsubscribe.h"

#include "contacts/Channel.h"
#include "foundation/Constants.h"
#include "wire/TovikProtocol.h"

namespace tovik {

NetworkContactUnsubscribe::NetworkContactUnsubscribe(std::shared_ptr<RequestClient> client,
                                                     const std::shared_ptr<Contact>& contact)
    : NetworkContactSubscribe(std::move(client)) {
    if (contact && contact->cType() == ContactTypeChannel) {
        if (auto* channel = dynamic_cast<Channel*>(contact.get())) {
            channel->setOnlineUserList(nullptr);
            channel->setReadonlyUserList(nullptr);
            channel->setConnectedListValid(false);
        }
    }
    auto commands = std::make_shared<Commands>();
    if (auto command = getContactPartialUnsubcribe(contact)) commands->add(*command);
    startCommands(std::move(commands));
}

std::optional<NetworkContactSubscribe::Command> NetworkContactUnsubscribe::getContactPartialUnsubcribe(
    const std::shared_ptr<Contact>& contact) {
    if (!contact) return std::nullopt;
    const int type = contact->cType();
    const bool channel = isChannelKind(type);
    if (type != ContactTypeUser && !channel) return std::nullopt;
    return commandFromJson({{TovikProtocol::command(), TovikProtocol::partialUnsubscribe()},
                            {channel ? TovikProtocol::channels() : TovikProtocol::users(),
                             contact->name().value_or("")}});
}

int64_t NetworkContactUnsubscribe::getTimeout() const { return Constants::contactUnsubscribeTimeout(); }

}  // namespace tovik
