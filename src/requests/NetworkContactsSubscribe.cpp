#include "requests/NetworkContactsSubscribe.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

std::shared_ptr<NetworkContactsSubscribe::Contacts> contactsOf(const std::shared_ptr<RequestClient>& client) {
    return client ? client->getContactList()->getContactsQueue() : nullptr;
}

std::shared_ptr<NetworkContactsSubscribe::Names> ignoresOf(const std::shared_ptr<RequestClient>& client) {
    return client ? client->getContactList()->getIgnores() : nullptr;
}

// A channel's entry as it stands in "channels": its quoted name, or the name and
// the password hash as a two-element array.
std::string channelEntry(const Channel& channel) {
    const std::string name = StringHelper::quote(channel.name());
    if (!channel.hasPassword()) return name;
    return "[" + name + "," + StringHelper::quote(channel.passwordHash()) + "]";
}

}  // namespace

NetworkContactsSubscribe::NetworkContactsSubscribe(std::shared_ptr<RequestClient> client)
    : NetworkContactSubscribe(std::move(client)) {}

NetworkContactsSubscribe::NetworkContactsSubscribe(std::shared_ptr<RequestClient> client, bool subscribeForAll)
    : NetworkContactsSubscribe(client, subscribeForAll ? contactsOf(client) : nullptr, ignoresOf(client), false,
                               false) {}

NetworkContactsSubscribe::NetworkContactsSubscribe(std::shared_ptr<RequestClient> client,
                                                   const std::shared_ptr<Contacts>& contacts)
    : NetworkContactsSubscribe(std::move(client), contacts, nullptr, true, true) {}

NetworkContactsSubscribe::NetworkContactsSubscribe(std::shared_ptr<RequestClient> client,
                                                   const std::shared_ptr<Contacts>& contacts,
                                                   const std::shared_ptr<Names>& ignores, bool keepExisting,
                                                   bool includeUnauthorized)
    : NetworkContactSubscribe(std::move(client)) {
    std::vector<std::string> users, awaiting, channels;
    for (const auto& contact : contacts ? contacts->queue() : std::vector<std::shared_ptr<Contact>>{}) {
        if (!contact) continue;
        const int type = contact->cType();
        if (type == ContactTypeUser) {
            const auto* user = dynamic_cast<const User*>(contact.get());
            const std::string name = contact->name().value_or("");
            if (user && user->authorized()) {
                users.push_back(name);
            } else if (includeUnauthorized) {
                awaiting.push_back(name);
            }
        } else if (isChannelKind(type)) {
            auto* channel = dynamic_cast<Channel*>(contact.get());
            if (!channel) continue;
            const std::string name = channel->name().value_or("");
            // A conversation's local channel, which the supernode does not know.
            if (ContactList::isConversationName(name)) {
                TLOG_ERROR("[NCS] Trying to add local channel {} to subscribe", name);
                continue;
            }
            if (!channel->isEnabled()) continue;
            channels.push_back(channelEntry(*channel));
            channel->setStatus(ContactStatusConnecting);
        }
    }
    if (!channels.empty() && this->client()) this->client()->onChannelSubscribeStarted();

    std::vector<std::string> parts;
    bool firstArray = true;
    addContactsToSubscribe(users, TovikProtocol::users(), firstArray, parts, true);
    addContactsToSubscribe(awaiting, TovikProtocol::awaitingAuthorization(), firstArray, parts, true);
    addContactsToSubscribe(channels, TovikProtocol::channels(), firstArray, parts, false);
    addContactsToSubscribe(ignores ? ignores->getArray() : std::vector<std::string>{}, TovikProtocol::ignoreList(),
                           firstArray, parts, true);
    startCommands(createCommands(TovikProtocol::subscribe(), std::move(parts), true, keepExisting));
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactsSubscribe::namePartsKeepingExisting(
    const std::shared_ptr<Names>& names, const std::string& arrayName, bool includeFinalPart) {
    std::vector<std::string> parts;
    bool firstArray = true;
    addContactsToSubscribe(names ? names->getArray() : std::vector<std::string>{}, arrayName, firstArray, parts, true);
    return createCommands(TovikProtocol::subscribe(), std::move(parts), includeFinalPart, true);
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactsSubscribe::singleNameKeepingExisting(
    const std::string& name, const std::string& key, bool finalPart) {
    auto commands = std::make_shared<Commands>();
    if (name.empty()) return commands;
    nlohmann::json object = {{TovikProtocol::command(), TovikProtocol::subscribe()},
                             {TovikProtocol::keepExisting(), true},
                             {key, name}};
    if (finalPart) object[TovikProtocol::finalPart()] = true;
    if (auto command = commandFromJson(object)) commands->add(*command);
    return commands;
}

void NetworkContactsSubscribe::addContactsToSubscribe(const std::vector<std::string>& entries,
                                                      const std::string& arrayName, bool& firstArray,
                                                      std::vector<std::string>& subcommands, bool quote) {
    if (entries.empty()) return;
    const int64_t limit = TovikProtocol::maxCommandSize();
    bool haveWorking = !subcommands.empty();
    std::string working = haveWorking ? subcommands.back() : std::string();
    int64_t workingLength = text::utf16Length(working);
    bool arrayOpen = false;  // this call has written into the working part
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        const int64_t entryLength = text::utf16Length(entry);
        const bool joins = haveWorking && (working.empty() || workingLength + entryLength <= limit);
        if (!joins) {
            if (i != 0 && !working.empty()) subcommands.back() = working + "]";
            subcommands.emplace_back();
            working.clear();
            workingLength = 0;
            haveWorking = true;
            arrayOpen = false;
            firstArray = true;
        }
        std::string piece;
        if (!arrayOpen) {
            if (firstArray) {
                firstArray = false;
            } else {
                piece += ",";
            }
            piece += StringHelper::quote(arrayName) + ":[";
            arrayOpen = true;
        } else {
            piece += ",";
        }
        piece += quote ? StringHelper::quote(entry) : entry;
        working += piece;
        workingLength += text::utf16Length(piece);
    }
    subcommands.back() = working + "]";
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactsSubscribe::createCommands(
    const std::string& command, std::vector<std::string> subcommands, bool includeFinalPart, bool keepExisting) {
    if (subcommands.size() > 1 && subcommands.back().empty()) subcommands.pop_back();
    if (subcommands.empty()) return nullptr;
    auto commands = std::make_shared<Commands>();
    const std::string head = "{" + StringHelper::quote(TovikProtocol::command()) + ":" + StringHelper::quote(command);
    const std::string keep = keepExisting ? "," + StringHelper::quote(TovikProtocol::keepExisting()) + ":true" : "";
    const std::string finalPart = "," + StringHelper::quote(TovikProtocol::finalPart()) + ":true";
    for (size_t i = 0; i < subcommands.size(); ++i) {
        std::string text = head + keep;
        if (includeFinalPart && i + 1 == subcommands.size()) text += finalPart;
        if (!subcommands[i].empty()) text += "," + subcommands[i];
        text += "}";
        commands->add(Command(text.begin(), text.end()));
    }
    return commands;
}

}  // namespace tovik
