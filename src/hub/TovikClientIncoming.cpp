// Incoming commands: the dispatch by command name and the signed replies.
#include "hub/TovikClient.h"

#include "kit/log/Log.h"
#include "protocol/ProtocolParser.h"
#include "protocol/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "contacts/Contact.h"
#include "transport/ConnectionUdp.h"
#include "transport/NetworkAddress.h"
#include "transport/TovikConnection.h"

namespace tovik {

namespace {
// Above this rank a UDP answer may not get through, so it goes over TCP too.
constexpr int kUdpOnlyRankLimit = 10;

// A connection to the contact's most reliable address under the request's
// connection id, or nullptr when the contact has no address.
std::shared_ptr<TovikConnection> connectionToContact(const Contact& contact, const ProtocolParser* parser) {
    const auto address = contact.getMostReliableAddress();
    if (!address) return nullptr;
    std::vector<std::shared_ptr<NetworkAddress>> addresses{address};
    if (!address->tcp() && address->rank() > kUdpOnlyRankLimit) {
        addresses.push_back(std::make_shared<NetworkAddress>(*address, true));
    }
    auto connection = std::make_shared<ConnectionUdp>();
    connection->attach(addresses, parser ? parser->connectionId() : std::string());
    connection->createConfirmationId();
    return connection;
}
}  // namespace

void TovikClient::onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser) {
    const auto json = parser ? parser->getJson() : nullptr;
    onIncomingConnection(connection, parser, json ? *json : nlohmann::json());
}

void TovikClient::onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (!json.is_object()) {
        TLOG_ERROR("[QC] OnIncommingConnection No data");
        return;
    }
    const auto command = json.find("command");
    if (command == json.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
        TLOG_ERROR("[QC] OnIncomingConnection: No command: {}", json.dump());
        return;
    }
    if (const auto handler = incomingCommandTable_.find(command->get<std::string>())) {
        handler(*this, connection, parser, json);
    }
}

void TovikClient::replyWithMessage(const std::shared_ptr<Contact>& contact,
                                   const std::shared_ptr<TovikConnection>& requestConnection,
                                   const std::shared_ptr<ProtocolParser>& parser,
                                   const std::optional<std::string>& message) {
    const std::string requester = parser ? parser->username() : std::string();
    auto connection = requestConnection;
    if (contact && !connection) connection = connectionToContact(*contact, parser.get());
    if (!connection) {
        TLOG_INFO("[QC] Reply to incoming request from {} Connection is NIL!", requester);
        return;
    }
    if (!contact) {
        TLOG_INFO("[QC] Reply to incoming request from contact is NIL!");
        return;
    }
    const std::string body = message.value_or(TovikProtocol::getSuccessMessage());
    const std::vector<uint8_t> bodyBytes(body.begin(), body.end());
    const auto account = AccountManager::getActiveAccount();
    const std::string replyTo = getReplyToAddress().value_or(std::string());
    auto packet = TovikProtocol::getCommandHeader(bodyBytes, account->username(),
                                                  connection->connectionId().value_or(std::string()),
                                                  connection->confirmationId().value_or(std::string()), true,
                                                  replyTo, account->network());
    if (!packet) {
        TLOG_ERROR("[QC] Reply to incoming request from {}: no header", requester);
        return;
    }
    packet->insert(packet->end(), bodyBytes.begin(), bodyBytes.end());
    connection->send(*packet, true);
    connection->detach();
    std::string requestCommand;
    if (const auto request = parser ? parser->getJson() : nullptr) {
        if (const auto found = request->find("command"); found != request->end() && found->is_string()) {
            requestCommand = found->get<std::string>();
        }
    }
    TLOG_INFO("[QC] Reply to incoming request:{} from {} message: {} ReplyTo: {}", requestCommand, requester, body,
              replyTo);
}

}  // namespace tovik
