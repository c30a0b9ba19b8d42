#include "requests/NetworkContactsUnsubscribe.h"

#include "wire/TovikProtocol.h"

namespace tovik {

NetworkContactsUnsubscribe::NetworkContactsUnsubscribe(std::shared_ptr<RequestClient> client,
                                                       const std::shared_ptr<Contacts>& contacts)
    : NetworkContactsSubscribe(std::move(client)) {
    std::vector<std::string> users, channels;
    for (const auto& contact : contacts ? contacts->queue() : std::vector<std::shared_ptr<Contact>>{}) {
        if (!contact) continue;
        if (contact->cType() == ContactTypeUser) {
            users.push_back(contact->name().value_or(""));
        } else if (isChannelKind(contact->cType())) {
            channels.push_back(contact->name().value_or(""));
        }
    }
    std::vector<std::string> parts;
    bool firstArray = true;
    addContactsToSubscribe(users, TovikProtocol::users(), firstArray, parts, true);
    addContactsToSubscribe(channels, TovikProtocol::channels(), firstArray, parts, true);
    startCommands(createCommands(TovikProtocol::partialUnsubscribe(), std::move(parts), false));
}

}  // namespace tovik
