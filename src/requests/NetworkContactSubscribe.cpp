#include "requests/NetworkContactSubscribe.h"

#include "contacts/Channel.h"
#include "contacts/User.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "requests/ContextEx.h"
#include "requests/RequestClient.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/TovikConnection.h"

namespace tovik {

NetworkContactSubscribe::NetworkContactSubscribe(std::shared_ptr<RequestClient> client)
    : NetworkDialogue(std::move(client)) {}

NetworkContactSubscribe::NetworkContactSubscribe(std::shared_ptr<RequestClient> client,
                                                 const std::shared_ptr<Contact>& contact, bool readOnly)
    : NetworkContactSubscribe(std::move(client)) {
    setClassName("Tovik_NetworkContactSubscribe");
    auto commands = std::make_shared<Commands>();
    if (auto command = getContactPartialSubcribe(contact, readOnly)) {
        commands->add(*command);
        if (isChannelKind(contact->cType())) {
            contact->setStatus(ContactStatusConnecting);
            if (this->client()) this->client()->onChannelSubscribeStarted();
        }
    }
    startCommands(std::move(commands));
}

std::optional<NetworkContactSubscribe::Command> NetworkContactSubscribe::commandFromJson(const nlohmann::json& object) {
    return JsonHelper::JSONData(object);
}

std::optional<NetworkContactSubscribe::Command> NetworkContactSubscribe::getContactPartialSubcribe(
    const std::shared_ptr<Contact>& contact, bool readOnly) {
    if (!contact) return std::nullopt;
    const int type = contact->cType();
    if (type != ContactTypeUser && !isChannelKind(type)) return std::nullopt;
    const std::string name = contact->name().value_or("");
    nlohmann::json command = {{TovikProtocol::command(), TovikProtocol::subscribe()},
                              {TovikProtocol::keepExisting(), true},
                              {TovikProtocol::finalPart(), true}};
    if (isChannelKind(type)) {
        if (readOnly) command[TovikProtocol::readOnly()] = true;
        nlohmann::json channels = nlohmann::json::array({name});
        const auto* channel = dynamic_cast<const Channel*>(contact.get());
        if (channel && channel->hasPassword()) channels.push_back(channel->passwordHash().value_or(""));
        command[TovikProtocol::channels()] = std::move(channels);
    } else {
        const auto* user = dynamic_cast<const User*>(contact.get());
        const bool authorized = user && user->authorized();
        command[authorized ? TovikProtocol::users() : TovikProtocol::awaitingAuthorization()] =
            nlohmann::json::array({name});
    }
    return commandFromJson(command);
}

void NetworkContactSubscribe::startCommands(std::shared_ptr<Commands> commands) {
    {
        std::lock_guard lock(commandsMutex_);
        commands_ = commands ? std::move(commands) : std::make_shared<Commands>();
    }
    nextCommand();
}

std::shared_ptr<NetworkContactSubscribe::Commands> NetworkContactSubscribe::commands() const {
    std::lock_guard lock(commandsMutex_);
    return commands_;
}

void NetworkContactSubscribe::nextCommand() {
    const auto pending = commands();
    if (!contexts() || !pending) return;
    const auto command = pending->getAtIndex(0);
    if (!command) return;
    pending->removeAtIndex(0);
    auto context = std::make_shared<ContextEx>(nullptr);
    context->setCommand(*command);
    addContext(std::move(context));
    setError(false);
    setFinished(false);
}

std::optional<std::vector<uint8_t>> NetworkContactSubscribe::getMessage(const std::shared_ptr<Context>& context) {
    const auto part = std::dynamic_pointer_cast<ContextEx>(context);
    const auto conn = context ? context->conn() : nullptr;
    if (!part || !conn) return std::nullopt;
    const auto body = part->command();
    const auto supernode = CurrentSupernode::installed();
    const bool tls = supernode && supernode->useTls();
    auto packet = TovikProtocol::getCommandHeader(body, username(), conn->connectionId().value_or(""),
                                                  conn->confirmationId().value_or(""), !tls, "", network());
    if (!packet) return std::nullopt;
    packet->insert(packet->end(), body.begin(), body.end());
    return packet;
}

int64_t NetworkContactSubscribe::getTimeout() const { return Constants::contactSubscribeTimeout(); }

void NetworkContactSubscribe::onSendError(const std::shared_ptr<Context>& context) {
    TLOG_ERROR("[ND]->{} onSendError {}", messageDescription(), toString());
    partFailed_ = true;
    if (context) context->setError(true);
    nextCommand();
}

void NetworkContactSubscribe::onReadError(const std::shared_ptr<Context>& context) {
    TLOG_ERROR("[ND]->{} onReadError {}", messageDescription(), toString());
    partFailed_ = true;
    if (context) context->setError(true);
    nextCommand();
}

bool NetworkContactSubscribe::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) {
        partFailed_ = true;
        return false;
    }
    context->setError(false);
    nextCommand();
    return true;
}

}  // namespace tovik
