// Incoming commands: the dispatch by command name, bulk commands, the commands
// whose sender the hub verifies itself, supernode pushes and the signed replies.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/Crosslink.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Alerter.h"
#include "hub/IncomingSender.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "wire/CurrentSupernode.h"
#include "transport/ConnectionUdp.h"
#include "foundation/NetworkAddress.h"
#include "transport/TovikConnection.h"

namespace tovik {

namespace {
using P = TovikProtocol;
using Kind = IncomingCommandTable::VerifiedKind;

// Bulk commands inside bulk commands are unpacked this many levels deep at most.
constexpr int kMaxBulkDepth = 8;

// Above this rank a UDP answer may not get through, so it goes over TCP too.
constexpr int kUdpOnlyRankLimit = 10;

std::string textOf(const nlohmann::json& json, const std::string& key) {
    return JsonHelper::stringForKey(json, key).value_or("");
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) { return text::equalsIgnoreCase(a, b); }

// The sender by name as a channel or a user; in the enterprise edition a channel
// may be known only as a group channel.
std::shared_ptr<Contact> senderNamed(const ContactList& contacts, const std::string& name, bool channel) {
    auto contact = contacts.getContact(name, channel ? ContactTypeChannel : ContactTypeUser);
    if (!contact && channel && Version::isMesh()) contact = contacts.getContact(name, ContactTypeGroupChannel);
    return contact;
}

const char* senderKind(bool channel) { return channel ? "channel " : "user "; }
}  // namespace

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

std::shared_ptr<ChannelUser> channelAuthorOf(const ContactList& contacts, const nlohmann::json& json, int roles) {
    const std::string authorName = textOf(json, P::messageAuthor());
    if (authorName.empty()) return nullptr;
    const std::string identifier = textOf(json, P::crosslink());
    std::shared_ptr<Crosslink> crosslink;
    if (!identifier.empty()) {
        crosslink = contacts.getCrosslink(identifier);
        if (!crosslink) {
            crosslink = Crosslink::create(identifier, JsonHelper::stringForKey(json, P::companyName()),
                                          JsonHelper::stringForKey(json, P::companyLogo()));
        }
    }
    return ChannelUser::initWithName(authorName, JsonHelper::stringForKey(json, P::authorFullName()), roles, 0,
                                     crosslink, JsonHelper::stringForKey(json, P::originalSender()));
}

void addIncomingCommandRows(IncomingCommandTable& table) {
    table.add(P::bulkCommand(), [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                   const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
        hub.onBulkCommand(connection, parser, json);
    });
    for (const char* command : {"alert", "channel_alert", "conversation_invite", "send_location", "receipt"}) {
        table.add(command, [command](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                     const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
            hub.onIncomingCommand(connection, parser, json, command);
        });
    }
    table.add(P::push(), [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                            const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
        hub.onSupernodePush(connection, parser, json);
    });
}

void TovikClient::onIncomingConnection(const std::shared_ptr<ConnectionUdp>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser) {
    onIncomingConnection(std::static_pointer_cast<TovikConnection>(connection), parser);
}

void TovikClient::onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser) {
    // The parser's own tree is handed on by reference: a bulk command's is the
    // whole burst, and a copy of it cost more than its handling.
    static const nlohmann::json kNone;
    const auto json = parser ? parser->getJson() : nullptr;
    onIncomingConnection(connection, parser, json ? *json : kNone);
}

void TovikClient::onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (!json.is_object()) {
        // Sealed to a key this client does not hold, or deciphered to no command.
        if (parser && parser->wasEnciphered()) return refuseSealedRequest(connection, parser);
        TLOG_ERROR("[QC] OnIncommingConnection No data");
        return;
    }
    const auto command = json.find("command");
    if (command == json.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
        TLOG_ERROR("[QC] OnIncomingConnection: No command: {}", json.dump());
        return;
    }
    const auto row = incomingCommandTable_.find(command->get<std::string>(), json);
    if (!row || !row->handler) return;
    if (row->supernodeSigned && !(parser && verifySupernodeSignature(*parser))) return;
    row->handler(*this, connection, parser, json);
}

void TovikClient::refuseSealedRequest(const std::shared_ptr<TovikConnection>& connection,
                                      const std::shared_ptr<ProtocolParser>& parser) {
    const std::string sender = parser->username();
    // A body changed on its way cannot be opened either (nor does its signature
    // hold); the envelope still names the message for the sender's history.
    const std::string uid = parser->uid();
    TLOG_ERROR("[QC] OnIncomingConnection: cannot open the request from {} (id {}{}) with this client's key: refused",
               sender, parser->connectionId(), uid.empty() ? std::string() : ", message " + uid);
    const std::string refusal = P::getErrorMessage(P::errorInvalid());
    if (verifySupernodeSignature(*parser)) return replyWithCommand(refusal, connection);
    const auto list = getContactList();
    const auto user = list ? list->getUser(sender) : nullptr;
    if (user && parser->isContactSignatureValid(false)) replyWithMessage(user, connection, parser, refusal);
}

void TovikClient::onBulkCommand(const std::shared_ptr<TovikConnection>& connection,
                                const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const auto commands = json.find(P::commands());
    if (commands == json.end() || !commands->is_array()) return;
    // Each level unpacks on the stack of the thread that received the packet: a
    // peer must not be able to nest them until it overflows.
    thread_local int depth = 0;
    if (depth >= kMaxBulkDepth) {
        TLOG_ERROR("[QC] onBulkCommand: nested deeper than {}, dropped", kMaxBulkDepth);
        return;
    }
    ++depth;
    // The bulk packet's header (user name, signature, connection id) serves each element.
    for (const auto& element : *commands) onIncomingConnection(connection, parser, element);
    --depth;
}

void TovikClient::onIncomingCommand(const std::shared_ptr<TovikConnection>& connection,
                                    const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json,
                                    const std::string& command) {
    const std::string username = parser ? parser->username() : std::string();
    if (username.empty()) {
        TLOG_ERROR("[QC]->onIncomingCommand Skipping {} (missing username)", command);
        return;
    }
    const bool channel = equalsIgnoringCase(command, "channel_alert") || JsonHelper::boolForKey(json, P::channel());
    std::string channelName;
    std::string behalf;
    std::shared_ptr<ChannelUser> author;
    if (channel) {
        channelName = textOf(json, P::channel());
        author = channelAuthorOf(*getContactList(), json, 0);
        if (!author) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} ((missing author) from channel {}", command, channelName);
            return;
        }
    } else {
        behalf = textOf(json, P::onBehalf());
    }

    const auto stage = CurrentSupernode::installed();
    const bool fromSupernode = equalsIgnoringCase(username, stage ? stage->currentUsername() : std::string());
    const auto contacts = getContactList();
    std::shared_ptr<Contact> contact;
    if (fromSupernode) {
        const std::string sender = channel ? channelName : behalf;
        if (sender.empty()) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping offline {} (missing sender) from sn {}", command, username);
            return;
        }
        if (!verifySupernodeSignature(*parser)) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping offline {} (invalid sn signature) from sn {}", command,
                       username);
            // A stored message whose copy was changed on its way: named, since it is lost here.
            TLOG_ERROR("[QC]->onIncomingCommand Dropped the stored {} of {} (id {})", command, sender,
                       parser->connectionId());
            return;
        }
        contact = senderNamed(*contacts, sender, channel);
        if (!contact) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} (unknown sender) from {} {}", command,
                       senderKind(channel), getName(sender, author ? author->name() : "", behalf));
            return;
        }
    } else {
        if (parser->signature().empty()) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} (missing signature) from user [{}] received via {} {}",
                       command, username, connection && connection->isTcp() ? "TCP\n" : "UDP\n",
                       getName(username, author ? author->name() : "", behalf));
            return;
        }
        contact = senderNamed(*contacts, username, channel);
        if (!contact) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} (unknown sender) from {} {}", command,
                       senderKind(channel), getName(username, author ? author->name() : "", behalf));
            return;
        }
        const auto key = contact->publicKey();
        if (!key) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} (missing contact key) from user {}", command, username);
            return;
        }
        if (!parser->verifySignature(key)) {
            TLOG_ERROR("[QC]->onIncomingCommand Skipping  {} (invalid signature) from user {}", command, username);
            return;
        }
    }

    std::optional<Kind> kind;
    if (equalsIgnoringCase(command, "alert") && std::dynamic_pointer_cast<User>(contact)) kind = Kind::Alert;
    else if (equalsIgnoringCase(command, "channel_alert") && std::dynamic_pointer_cast<Channel>(contact))
        kind = Kind::Alert;
    else if (equalsIgnoringCase(command, "receipt")) kind = Kind::Receipt;
    else if (command == "conversation_invite") kind = Kind::ConversationInvite;
    else if (command == "send_location") kind = Kind::SendLocation;
    if (!kind) return;
    const auto handler = incomingCommandTable_.findVerified(*kind);
    if (!handler) return;
    const auto reply = handler(*this, {parser, json, contact, fromSupernode, author});
    if (!reply) return;
    auto answerConnection = connection;
    if (fromSupernode && !answerConnection) {
        // The supernode relayed it for an absent sender: the answer goes back the
        // same way, through the pipe, under the packet's connection id.
        auto relayed = std::make_shared<ConnectionUdp>();
        relayed->attach({}, parser->connectionId());
        relayed->createConfirmationId();
        answerConnection = relayed;
    }
    replyWithMessage(contact, answerConnection, parser, *reply);
}

void TovikClient::onSupernodePush(const std::shared_ptr<TovikConnection>& /*connection*/,
                                  const std::shared_ptr<ProtocolParser>& /*parser*/, const nlohmann::json& json) {
    const std::string action = textOf(json, P::action());
    if (equalsIgnoringCase(action, P::actionOpen())) {
        TLOG_INFO("SN asks to switch contact: {}", json.dump());
        if (!equalsIgnoringCase(textOf(json, P::actionOpenTarget()), P::actionOpenTalk())) return;
        const std::string name = textOf(json, P::actionOpenContact());
        const auto contacts = getContactList();
        std::shared_ptr<Contact> contact;
        if (JsonHelper::boolForKey(json, P::actionOpenIsChannel())) contact = contacts->getChannel(name, true);
        else contact = contacts->getUser(name);
        if (!contact) return;
        if (const auto sink = alerter()) sink->onContactChangedByServerPush();
        selectContact(contact);
        return;
    }
    if (action == P::actionUpdateFeatureFlags()) {
        const int64_t on = JsonHelper::integerForKey(json, P::featureFlags(), 0);
        const int64_t off = JsonHelper::integerForKey(json, P::featureOffFlags(), 0);
        TLOG_INFO("Updating client features. f: {}, foff: {}", on, off);
        if (!updateFeatureFlags(on, off)) return;
        sendEvent(std::make_shared<Event>(EVENT_FEATURE_FLAGS_CHANGED));
        // The supernode learns the new features with the status.
        updateStatus();
        return;
    }
    if (equalsIgnoringCase(action, P::actionGetLog())) {
        // Queued: the upload may take its whole time-out, which this thread cannot
        // spare.
        const std::string title = textOf(json, P::title());
        submitReport("Submitted using web-console push." + (title.empty() ? std::string() : "\n" + title));
        return;
    }
    TLOG_ERROR("Unknown action: {}", action);
}

std::string TovikClient::getName(const std::string& name, const std::string& author, const std::string& behalf) {
    std::vector<std::string> parts;
    if (!name.empty()) parts.push_back(name);
    if (!author.empty()) parts.push_back("author: " + author);
    if (!behalf.empty()) parts.push_back("behalf: " + behalf);
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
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
