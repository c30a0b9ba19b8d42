// The hub's handlers of incoming voice commands: "message", "end_message" and
// "connection_unreliable", their replies, the audio packets, and the engine's
// reports about incoming messages.
#include "hub/TovikClient.h"

#include "hub/Recents.h"
#include "audio/AudioHelperEx.h"
#include "audio/CodecFactory.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/DataContainer.h"
#include "foundation/JsonHelper.h"
#include "foundation/LeadingInteger.h"
#include "foundation/RsaKeys.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "history/HistoryItemAudioIn.h"
#include "hub/Alerter.h"
#include "hub/events/MessageEvents.h"
#include "hub/IncomingCommandTable.h"
#include "hub/AudioHost.h"
#include "hub/IncomingSender.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "requests/CachedCommandList.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "wire/CurrentSupernode.h"
#include "transport/ConnectionUdp.h"
#include "transport/NetworkResult.h"
#include "transport/Server.h"
#include "transport/TovikConnection.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutContext.h"

namespace tovik {

namespace {

using P = TovikProtocol;

// The pointer looks into `json` and is good only as long as that lives. A key with a JSON null
// still gives a pointer, so this tests presence, not content.
const nlohmann::json* member(const nlohmann::json& json, const std::string& key) {
    if (!json.is_object()) return nullptr;
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

// A value as text: a text as it stands, anything else in its JSON form.
std::string textForm(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// No value gives the empty text, so an absent key and an empty one look alike here; callers that
// must tell them apart use member().
std::string textOf(const nlohmann::json& json, const std::string& key) {
    return JsonHelper::stringForKey(json, key).value_or("");
}

// Empty while no current supernode is installed, which callers must not take for a match.
std::string currentSupernodeName() {
    const auto stage = CurrentSupernode::installed();
    return stage ? stage->currentUsername() : std::string();
}

const char* kindOf(bool channel) { return channel ? "channel" : "user"; }

// "message_id" of "message": its integer value, a text read as a text's integer value.
int32_t messageIdOf(const nlohmann::json& value) {
    // A text that yields no integer becomes 0 and is not refused, unlike in endMessageIdOf.
    if (value.is_string()) return leadingInteger(value.get<std::string>()).value_or(0);
    return static_cast<int32_t>(JsonHelper::integerValue(value));
}

// "message_id" of "end_message": a number, or a text that is a non-negative
// integer; -1 when absent or of another type; nullopt for a bad text.
std::optional<int32_t> endMessageIdOf(const nlohmann::json& json) {
    const auto* value = member(json, P::messageId());
    if (!value) return -1;
    if (value->is_number()) return static_cast<int32_t>(JsonHelper::integerValue(*value));
    if (!value->is_string()) return -1;
    const auto& text = value->get_ref<const std::string&>();
    const auto parsed = leadingInteger(text);
    // The two failures differ for the caller: "-5" gives nullopt and the command is dropped, while
    // an absent id gives -1 and the command goes on.
    if (!parsed || *parsed < 0) return std::nullopt;
    return *parsed;
}

// A connection for a reply to the supernode that relayed a command: no address,
// the packet's connection id, so the transport sends it through the pipe.
std::shared_ptr<TovikConnection> pipeConnection(const ProtocolParser& parser) {
    auto relayed = std::make_shared<ConnectionUdp>();
    relayed->attach({}, parser.connectionId());
    // replyWithCommand() writes both the connection id and the confirmation id into the packet
    // header, so both are set before the connection is handed on.
    relayed->createConfirmationId();
    return relayed;
}

}  // namespace

// The handlers capture nothing and get the hub as an argument with each command, so the table's
// rows neither keep a hub alive nor point to one.
void addVoiceMessageRows(IncomingCommandTable& table) {
    table.add(P::message(), [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                               const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
        hub.onMessageBegin(connection, parser, json);
    });
    table.add("end_message", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
        hub.onMessageEnd(connection, parser, json);
    });
    table.add(P::connectionUnreliable(), [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                             const std::shared_ptr<ProtocolParser>& parser,
                                             const nlohmann::json& json) {
        hub.onConnectionUnreliable(connection, parser, json);
    });
}

// ---- "message" ----------------------------------------------------------------------------

void TovikClient::onMessageBegin(const std::shared_ptr<TovikConnection>& givenConnection,
                                 const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    if (isSignInCancelled()) {
        TLOG_ERROR("[QC] MessageBegin - SignIn canceled");
        return;
    }
    // A null parser gives an empty name too, so the return below also guarantees that `parser` may
    // be dereferenced in the rest of the method.
    const std::string sender = parser ? parser->username() : std::string();
    if (sender.empty()) {
        TLOG_ERROR("[QC] MessageBegin - empty username");
        return;
    }
    const bool channel = JsonHelper::boolForKey(json, P::messageChannel(), false);
    const auto* rawId = member(json, P::messageId());
    const std::string behalf = textOf(json, P::onBehalf());
    const std::string supernodeName = currentSupernodeName();
    const bool fromSupernode = !supernodeName.empty() && sender == supernodeName;
    // "on behalf" counts only while signed out or when the current supernode is the sender. If
    // "sn" is that supernode and names "ann", the message is treated as ann's; if another user
    // names "ann" while we are signed in, the field is ignored and the message stays the sender's
    // own.
    const bool offline = member(json, P::onBehalf()) && (!signedIn() || fromSupernode);
    std::string name = sender;
    bool validSignature = false;
    if (offline) {
        TLOG_INFO("[QC] Offline message from {}", behalf);
        name = behalf;
        // For an offline message the supernode's signature is checked, not that of the user it
        // names. The signature of a direct sender has to wait until the contact is found below,
        // since the key comes with the contact.
        validSignature = verifySupernodeSignature(*parser);
    } else if (fromSupernode) {
        validSignature = verifySupernodeSignature(*parser);
    }

    const auto contacts = getContactList();
    auto contact = contacts->getContact(name, channel ? ContactTypeChannel : ContactTypeUser);
    // A channel may be talking without being found by the plain look-up. Outside mesh the trending
    // channels are tried next and then getChannel(); on mesh only a group channel of that name is
    // tried. An unknown user gets no second look-up.
    if (!contact && channel) {
        if (!Version::isMesh()) contact = contacts->getTrendingChannel(name);
        if (!contact) {
            contact = Version::isMesh() ? contacts->getContact(name, ContactTypeGroupChannel)
                                        : std::static_pointer_cast<Contact>(contacts->getChannel(name, true));
        }
    }
    if (!contact) {
        TLOG_ERROR("[QC] onMessageBegin - Skipping incoming message {} from unknown {} {}",
                   rawId ? textForm(*rawId) : "", kindOf(channel), name);
        // Without a contact no connection can be opened, so the refusal can only use the
        // connection the command came with; if there is none, replyWithCommand() just logs it.
        const std::string reply = P::getErrorMessage(P::errorAuthorise());
        if (background()) Tovik::getApp().backgroundReplyWithCommand(reply, givenConnection);
        else replyWithCommand(reply, givenConnection);
        return;
    }

    if (offline) {
        // A stored delivery is only listed once the supernode vouched for it: a
        // forged one must leave no trace.
        if (validSignature) Recents::addEntry(contact, "", true, "", "", "", false);
    } else if (!validSignature) {
        // Reached only when the supernode's signature did not already settle it, and never for an
        // offline message, whose signature cannot be made good by the contact's key.
        validSignature = parser->isContactSignatureValid(channel);
    }

    auto connection = givenConnection;
    // Opened only after the signature held, so a sender who was not verified causes no outgoing
    // connection. A connection that came with the command is used as it is.
    if (!connection && validSignature) {
        if (const auto address = contact->getMostReliableAddress())
            TLOG_INFO("[QC] Most reliable address: {}", address->toString());
        connection = connectionToContact(*contact, parser.get());
    }
    // Both failures end without a reply; only the log tells them apart. A bad signature also
    // starts a check of the user, while a missing connection does nothing more.
    if (!validSignature || !connection) {
        TLOG_ERROR("[QC] Can't reply to a connect from {} {} valid Signature: {}", kindOf(channel), name,
                   validSignature ? "Yes" : "No");
        if (!validSignature) {
            doCheckUser(contact->name().value_or(name));
            // With no public key the signature could not be judged at all, so the command is held
            // with a copy of its parser. When the contact has a key the failure is final. Offline
            // messages are not held, because the contact's key has no part in checking them.
            if (!offline && !contact->publicKey()) {
                cachedCommandList()->hold(contact, givenConnection,
                                          std::shared_ptr<ProtocolParser>(parser->copyProtocolParser()), json);
            }
        }
        return;
    }

    const auto channelContact = std::dynamic_pointer_cast<Channel>(contact);
    // From here on the sender is verified and `connection` is not null, so each refusal below is
    // answered. This one concerns channels only: a contact that is not a Channel passes.
    if (channel && channelContact && !channelContact->isEnabled()) {
        TLOG_ERROR("[QC] onMessageBegin - Skipping connect from disconnected {}", contact->name().value_or(""));
        replyWithCommand(P::getErrorMessage(P::errorBusy()), connection);
        return;
    }
    const std::string codec = textOf(json, P::codec());
    TLOG_INFO("[QC] CODEC: {}", codec);
    // Absent, null and "" count as no id, but the number 0 and the text "0" are ids and pass.
    const bool emptyId = !rawId || rawId->is_null() || (rawId->is_string() && rawId->get_ref<const std::string&>().empty());
    if (emptyId || codec.empty()) {
        TLOG_ERROR("[QC] onMessageBegin - Skipping malformed connect from {}", name);
        replyWithCommand(P::getErrorMessage(P::errorInvalid()), connection);
        return;
    }

    const std::string headerText = textOf(json, P::codecHeader());
    std::optional<std::vector<uint8_t>> header;
    // Stays nullopt when the command has no header text, so the engine can tell "no header" from
    // decoded bytes.
    if (!headerText.empty()) header = CryptoImpl::instance()->decodeBase64(headerText);
    const auto duration = static_cast<int32_t>(JsonHelper::integerForKey(json, P::duration(), 0));
    const std::string authorName = textOf(json, P::messageAuthor());
    std::string isFor = textOf(json, P::isFor());
    std::string subChannel = textOf(json, P::subchannel());
    const auto role = static_cast<int32_t>(JsonHelper::integerForKey(json, "role", 0));
    const auto* vidValue = member(json, P::vid());
    // An id sent as a number is kept as text, for example 5 as "5"; nullopt is left for an absent
    // field.
    const std::optional<std::string> vid = vidValue ? std::optional(textForm(*vidValue)) : std::nullopt;
    const auto serverId = JsonHelper::stringForKey(json, P::uid());
    const int32_t messageId = messageIdOf(*rawId);
    const auto codecId = static_cast<int32_t>(P::parseAudioCodecString(codec));
    // Codecs are bits in a mask. If, say, the supported set were 6 (2 + 4), an id of 4 gives 4 & 6
    // = 4 and passes, while 1 gives 0 and is refused. An id of 0 is refused whatever the set
    // holds.
    if ((codecId & getCodecFactory()->getSupportedCodecs()) == 0) {
        TLOG_ERROR("[QC] onMessageBegin - Skipping incoming message with unsupported codec {} from {}", codec, name);
        replyWithCommand(P::getErrorMessage(P::errorCodec()), connection);
        return;
    }

    std::shared_ptr<AesKey> key;
    const std::string wrapped = textOf(json, P::messageKey());
    const auto pair = getRSAKeyPair();
    // The message key travels encrypted for our RSA key pair. A message without one goes on with
    // `key` null, which is how the engine learns that there is no message key.
    if (!wrapped.empty() && pair && pair->isValid()) {
        const auto privateKey = pair->getKeyPrivate();
        const auto unwrapped = privateKey ? privateKey->decrypt(CryptoImpl::instance()->decodeBase64(wrapped))
                                          : std::nullopt;
        // A missing private key and a failed decryption both become an empty key here, so that
        // they go through the same isValid() check as a key that was decrypted but is unusable.
        key = std::make_shared<AesKeyImpl>(unwrapped.value_or(std::vector<uint8_t>()));
        if (!key->isValid()) {
            TLOG_ERROR("[QC] onMessageBegin - Skipping incoming message with invalid key from {}", name);
            replyWithCommand(P::getErrorMessage(P::errorInvalid()), connection);
            return;
        }
    }
    // A stored message and a live one carry their time in different fields; either is 0 when
    // absent.
    const double timestamp = static_cast<double>(
        offline ? JsonHelper::integerForKey(json, P::timestamp(), 0) : JsonHelper::integerForKey(json, P::sendTimeStamp(), 0));

    std::shared_ptr<ChannelUser> author;
    std::shared_ptr<ChannelUser> addressee;
    if (channel && channelContact) {
        if (!authorName.empty() && channelContact->isKurat()) channelContact->setRoles(role, authorName);
        const auto account = AccountManager::getActiveAccount();
        const std::string me = account ? account->username() : std::string();
        // An untrusted author's message that names neither a subchannel nor an addressee is given
        // both when we moderate or own the channel. With author "bob" it becomes an admin
        // subchannel message for "bob". This has to come before `addressee` is built from isFor
        // below, and before the subchannel goes to the engine.
        if (channelContact->isKurat() && subChannel.empty() && isFor.empty() &&
            (channelContact->isUserModerator(me) || channelContact->isMine()) && !ChannelUser::isTrusted(role)) {
            subChannel = P::subchannelTypeAdmin();
            isFor = authorName;
        }
        author = channelAuthorOf(*contacts, json, role);
        if (!isFor.empty()) addressee = ChannelUser::initWithName(isFor, role);
    }

    // The engine has the last word: the success reply goes out only after it accepted the message,
    // so a sender is not told to go on with one that was turned away. An empty subchannel is
    // passed as nullopt, the same as an absent one.
    const int32_t result = getMessageManager()->onMessageInBegin(
        contact, author, messageId, codecId, header, duration, timestamp, key,
        subChannel.empty() ? std::nullopt : std::optional(subChannel), addressee, role, serverId, vid, false);
    if (result != MessageManager::InBeginAccepted) {
        TLOG_ERROR("[QC] onMessageBegin - Skipping incoming message (too many) from {}", name);
        replyWithCommand(P::getErrorMessage(P::errorBusy()), connection);
        return;
    }
    replyWithCommand(P::getSuccessMessage(), connection);
}

// Sends one reply and then gives the connection up, so a caller can answer only once on it. A null
// connection is allowed: the reply is logged and dropped.
void TovikClient::replyWithCommand(const std::string& reply, const std::shared_ptr<TovikConnection>& connection) {
    TLOG_INFO("[QC] Replying with {} to {}", reply, connection ? connection->connectionId().value_or("") : "(null)");
    if (!connection) return;
    const std::vector<uint8_t> body(reply.begin(), reply.end());
    const auto account = AccountManager::getActiveAccount();
    // The header is made from the finished body and goes in front of it, so the body must not
    // change after this call. The name is the active account's, or the hub's own when no account
    // is active.
    auto packet = TovikProtocol::getCommandHeader(body, account ? account->username() : username(),
                                                  connection->connectionId().value_or(""),
                                                  connection->confirmationId().value_or(""), true,
                                                  getReplyToAddress().value_or(""), std::nullopt);
    if (packet) {
        packet->insert(packet->end(), body.begin(), body.end());
        const int sent = connection->send(*packet, true);
        // A send still in progress counts as good, as it may finish later; other results are only
        // logged, without a second try.
        if (sent != NetworkResult::NR_Success && sent != NetworkResult::NR_InProgress)
            TLOG_ERROR("[QC] Reply failed with {} to {}", sent, connection->connectionId().value_or(""));
    }
    // Runs also when no header could be made or the send failed, so the connection is detached on
    // each path that had one.
    connection->detach();
}

// ---- "end_message" ------------------------------------------------------------------------

void TovikClient::onMessageEnd(const std::shared_ptr<TovikConnection>& givenConnection,
                               const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const std::string sender = parser ? parser->username() : std::string();
    if (sender.empty()) {
        TLOG_ERROR("[QC]->ome Skipping message end (missing usernameIn)");
        return;
    }
    // The mere presence of the field marks a channel here, whatever its value, whereas "message"
    // reads a boolean.
    const bool channel = member(json, P::channel()) != nullptr;
    const bool fromSupernode = Contact::isSameName(sender, currentSupernodeName());
    const auto* behalfValue = member(json, P::onBehalf());
    const std::string behalf = textOf(json, P::onBehalf());
    const auto parsedId = endMessageIdOf(json);
    // A bad id does not return yet: the sender is still checked and looked up with -1 in its
    // place, and the return after those checks comes before a message is ended or a reply sent.
    if (!parsedId) TLOG_ERROR("[QC]->ome Skipping message end from {} (invalid msgId)", sender);
    const int32_t messageId = parsedId.value_or(-1);
    const auto engine = getMessageManager();
    const auto contacts = getContactList();

    std::shared_ptr<Contact> contact;
    std::shared_ptr<MessageOutContext> stopped;
    // The outgoing user message that the relayed end names, when it is one.
    const auto outgoingUserMessage = [&]() -> std::shared_ptr<MessageOutContext> {
        const auto out = engine->getActiveMessageOut();
        const auto to = out ? out->contact() : nullptr;
        // The name and the id must both match. While we send message 17 to "ann", a relayed end
        // from ann with id 17 stops it; one with id 16 leaves it running and is handled as the end
        // of a message from ann.
        if (!to || std::dynamic_pointer_cast<Channel>(to) || !to->isSameName(behalf) || out->messageId() != messageId)
            return nullptr;
        return out;
    };
    // The outgoing message is tried first, and when it matches `contact` stays null, which the
    // answer to a stop request below relies on. For a channel only the incoming side is looked up.
    const auto lookUpBehalf = [&] {
        if (!channel) stopped = outgoingUserMessage();
        if (stopped) return;
        contact = contacts->getContact(behalf, channel ? ContactTypeChannel : ContactTypeUser);
        if (!contact && channel && Version::isMesh()) contact = contacts->getContact(behalf, ContactTypeGroupChannel);
    };

    if (fromSupernode) {
        if (!verifySupernodeSignature(*parser)) {
            TLOG_ERROR("[QC]->ome Skipping offline message end from {} {} (invalid sn signature)", kindOf(channel),
                       sender);
            return;
        }
        // Without "on behalf" there is neither a contact nor a message to stop, so the command
        // ends below as one from an unknown sender.
        if (behalfValue) lookUpBehalf();
    } else {
        if (parser->signature().empty()) {
            TLOG_ERROR("[QC]->ome Skipping message end from {} {} (missing signature)", channel ? "channel " : "user ",
                       sender);
            return;
        }
        // A supernode other than the current one may also relay an end, but must name the user or
        // channel it speaks for.
        if (Contact::isSnName(sender)) {
            if (!behalfValue) {
                TLOG_ERROR("[QC]->ome Skipping offline message end from sn {} (missing sender)", sender);
                return;
            }
            // May block for a fetch when the key cache holds no key for this name younger than 300
            // seconds.
            const auto key = getSupernodePublicKey(sender, false);
            if (!key || !parser->verifySignature(key)) {
                TLOG_ERROR("[QC]->ome Skipping offline message end from sn {} (invalid signature)", sender);
                return;
            }
            lookUpBehalf();
        } else {
            if (channel) {
                contact = contacts->getChannel(sender, true);
                if (!contact && Version::isMesh()) contact = contacts->getContact(sender, ContactTypeGroupChannel);
            } else {
                contact = contacts->getUser(sender);
            }
            // An unknown sender skips the signature check, as there is no key to check with;
            // `contact` and `stopped` both stay null, so nothing is ended for it.
            if (contact) {
                const auto key = contact->publicKey();
                if (!key) {
                    TLOG_ERROR("[QC]->ome Skipping message end from {} {} (missing contact key)", kindOf(channel),
                               sender);
                    return;
                }
                if (!parser->verifySignature(key)) {
                    TLOG_ERROR("[QC]->ome Skipping message end from {} {} (invalid signature)", kindOf(channel),
                               sender);
                    return;
                }
                const auto out = engine->getActiveMessageOut();
                // A channel can stop our own message to it by naming its id. A direct end from a
                // user is not compared with the outgoing message and goes to the engine as the end
                // of an incoming one.
                if (std::dynamic_pointer_cast<Channel>(contact) && out &&
                    std::dynamic_pointer_cast<Channel>(out->contact()) && out->contact()->isSame(contact) &&
                    out->messageId() == messageId) {
                    stopped = out;
                }
            }
        }
    }
    if (!parsedId) return;

    auto connection = givenConnection;
    // The supernode's command may come through the pipe without a connection of its own; this
    // makes one, so that the answer has a way back.
    if (fromSupernode && !connection) connection = pipeConnection(*parser);

    if (stopped) {
        // Asked again because the message may have ended, or another begun, since it was matched;
        // ending without this test could cut off the wrong one. The request is answered with
        // success either way.
        if (stopped == engine->getActiveMessageOut()) {
            engine->endOutMessage();
            TLOG_INFO("[QC]->ome Stopping outgoing message (receiving party request)");
        }
        // A stop request relayed by the supernode has no contact to answer: the
        // answer goes back the way the request came.
        if (contact) replyWithMessage(contact, connection, parser, P::getSuccessMessage());
        else replyWithCommand(P::getSuccessMessage(), connection);
        return;
    }
    if (!contact) {
        TLOG_ERROR("[QC]->ome Skipping message end from {} {} (unknown sender)", channel ? "channel " : "user ",
                   fromSupernode ? behalf : sender);
        return;
    }
    const int type = contact->cType();
    // Only channels are refused by status. A user's end is passed on whatever the user's status,
    // so that a message already begun can still be closed.
    if ((type == ContactTypeChannel || type == ContactTypeGroupChannel) && contact->status() == 0) {
        TLOG_ERROR("[QC]->ome Skipping message end from {} (contact is offline)", contact->name().value_or(""));
        replyWithMessage(contact, connection, parser, P::getErrorMessage(P::errorUnknown()));
        return;
    }
    // Filled in by the engine during onMessageInEnd() and read only after it.
    const auto lost = std::make_shared<DataContainer>(false);
    const auto size = static_cast<int32_t>(JsonHelper::integerForKey(json, P::size(), 0));
    // An end that carried no id arrives here as -1. The lost packets error needs both a message
    // the engine knew and its `lost` mark: known and lost gives the error, while known and
    // complete, or not known at all, gives success.
    const bool known = engine->onMessageInEnd(contact, messageId, true, size, lost);
    const std::string reply =
        known && lost->boolValue() ? P::getErrorMessage(P::errorLostPackets()) : P::getSuccessMessage();
    replyWithMessage(contact, connection, parser, reply);
}

// ---- "connection_unreliable" --------------------------------------------------------------

void TovikClient::onConnectionUnreliable(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>&,
                                         const nlohmann::json&) {
    // The report is ignored when TCP only is already in force, and while signed out or signing
    // out, when a new login would go against the state the hub is in.
    if (Server::get()->isTcpOnly() || !signedIn() || signingOut()) return;
    TLOG_WARN("[QC] Detected unreliable connection, should not happen!");
    // There is one flag for each kind of network, so a report on Wi-Fi leaves the mobile one as it
    // was. It is set before reLogin(), so that it stands when the new login begins.
    if (isNetworkTypeWiFi()) tcpOnlyWiFi_ = true;
    else tcpOnlyMobile_ = true;
    reLogin();
}

// ---- Audio and the engine's reports -------------------------------------------------------

void TovikClient::onIncomingAudio(int64_t messageId, int64_t packetId, const std::vector<uint8_t>& data) {
    getMessageManager()->onMessageInData(messageId, packetId, data);
}

void TovikClient::onMessageInBegin(const std::shared_ptr<MessageInContext>& context) {
    if (!context) return;
    TLOG_INFO("[QC] Incoming message begins: {}", context->description());
    auto& audio = AudioHelperEx::instance();
    // Done before the alerter is looked up, so the audio session becomes active for the message
    // even when there is no alerter.
    if (AudioHost::isSmartAudioSession() && !audio.isAudioSessionActive()) audio.activateAudio(true);
    const auto sink = alerter();
    if (!sink) return;
    // A message that opens a conversation gets the conversation's alert in place of the message's,
    // not both.
    if (messageManager_->isNewConversation()) {
        sink->onConversationInBegin();
        return;
    }
    const auto author = messageManager_->getIncomingAuthorChannelUser();
    sink->onMessageInBegin(context->getContact(), author ? author->name() : std::string(), {});
}

void TovikClient::onMessageInEnd(const std::shared_ptr<MessageInContext>& context) {
    // The alerter is told even when the context is null; only the log and the listening time need
    // one.
    if (const auto sink = alerter()) sink->onMessageInEnd();
    if (!context) return;
    TLOG_INFO("[QC] Incoming message ends: {}", context->description());
    // What the user listened to, counted by the kind of conversation.
    const int32_t listened = context->getDuration();
    auto* config = TovikConfig::get();
    const auto channel = std::dynamic_pointer_cast<Channel>(context->getContact());
    // A password protected channel is a channel too, so it has to be tested first, or its time
    // would be counted as public. What is no channel counts as private.
    if (channel && channel->isPasswordProtected()) config->savePrivateGroupListenTime(listened);
    else if (channel) config->savePublicListenTime(listened);
    else config->savePrivateListenTime(listened);
}

void TovikClient::onPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<ChannelUser>& author,
                                   bool autoStart) {
    // The count and the event go out for each pending message; `autoStart` holds back only the
    // alert.
    onPendingMessagesCountChanged();
    sendEvent(PendingMessageEvent::initWithContact(contact, author));
    if (autoStart) return;
    if (const auto sink = alerter()) sink->onPendingMessage(contact, author ? author->name() : std::string());
}

// Works on the whole contact: the history item given plays no part in what is reset.
void TovikClient::resetPendingMessage(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>&) {
    if (contact) resetPendingMessages(contact);
}

bool TovikClient::shouldNotifyAboutUnansweredMessages() const {
    return TovikConfig::get()->getNotifyAboutUnansweredMessages();
}

}  // namespace tovik
