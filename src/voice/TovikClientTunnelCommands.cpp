// The hub's handlers of the tunnel commands a peer sends: each checks that a
// listed user signed it, hands it to the voice engine and answers on the
// connection it came on.
#include "hub/TovikClient.h"

#include "audio/CodecFactory.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/CryptoImpl.h"
#include "foundation/DataContainer.h"
#include "foundation/JsonHelper.h"
#include "foundation/RsaKeys.h"
#include "foundation/Version.h"
#include "hub/IncomingCommandTable.h"
#include "kit/log/Log.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "voice/MessageManager.h"
#include "voice/MessageTunnel.h"

namespace tovik {

namespace {

using P = TovikProtocol;

constexpr const char* kMissingSignature = "missing signature";
constexpr const char* kInBackground = "iOS in background";
constexpr const char* kInvalidBlockKey = "invalid block key";

// The user who sent a tunnel command ("setup", "pause", "cancel" or "KA" in the
// log lines); nullptr, logged, when the header names nobody or nobody listed.
std::shared_ptr<Contact> tunnelSender(TovikClient& hub, const ProtocolParser* parser, const char* what) {
    const std::string name = parser ? parser->username() : std::string();
    if (name.empty()) {
        TLOG_ERROR("[QC] Skipping tunnel {} (missing username)", what);
        return nullptr;
    }
    // Channels never open tunnels.
    auto contact = hub.getContactList()->getContact(name, ContactTypeUser);
    if (!contact) TLOG_ERROR("[QC] Skipping tunnel {} (authorize) from {}", what, name);
    return contact;
}

std::string nameOf(const Contact& contact) { return contact.name().value_or(""); }

// The sender of a "pause", "cancel" or "KA" whose signature is there and valid;
// nullptr otherwise, with the refusal answered.
std::shared_ptr<Contact> signedTunnelSender(TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                            const std::shared_ptr<ProtocolParser>& parser, const char* what) {
    auto contact = tunnelSender(hub, parser.get(), what);
    if (!contact) return nullptr;
    if (parser->signature().empty()) {
        TLOG_ERROR("[QC] Skipping tunnel {} (missing signature) from {}", what, nameOf(*contact));
        hub.replyWithMessage(contact, connection, parser, P::getErrorMessage(kMissingSignature));
        return nullptr;
    }
    if (!parser->isContactSignatureValid(false)) {
        TLOG_ERROR("[QC] Skipping tunnel {} (invalid signature) from {}", what, nameOf(*contact));
        hub.replyWithMessage(contact, connection, parser, P::getErrorMessage(P::errorInvalidSignature()));
        return nullptr;
    }
    return contact;
}

// A message key in "key" unwrapped with the account's private key: nullopt when
// none is given or the pair cannot open it, a key that may be invalid otherwise.
std::optional<std::shared_ptr<AesKey>> unwrappedKey(TovikClient& hub, const nlohmann::json& json) {
    const std::string wrapped = JsonHelper::stringForKey(json, P::messageKey()).value_or("");
    const auto pair = hub.getRSAKeyPair();
    if (wrapped.empty() || !pair || !pair->isValid()) return std::nullopt;
    const auto privateKey = pair->getKeyPrivate();
    const auto opened = privateKey ? privateKey->decrypt(CryptoImpl::instance()->decodeBase64(wrapped)) : std::nullopt;
    return std::make_shared<AesKeyImpl>(opened.value_or(std::vector<uint8_t>()));
}

}  // namespace

void addTunnelCommandRows(IncomingCommandTable& table) {
    using Connection = std::shared_ptr<TovikConnection>;
    using Parser = std::shared_ptr<ProtocolParser>;
    table.add(P::messageSetup(), [](TovikClient& hub, const Connection& connection, const Parser& parser,
                                    const nlohmann::json& json) { hub.onMessageSetup(connection, parser, json); });
    table.add(P::messagePause(), [](TovikClient& hub, const Connection& connection, const Parser& parser,
                                    const nlohmann::json& json) { hub.onMessagePause(connection, parser, json); });
    table.add(P::messageCancel(), [](TovikClient& hub, const Connection& connection, const Parser& parser,
                                     const nlohmann::json& json) { hub.onMessageCancel(connection, parser, json, false); });
    table.add(P::messageCancelAll(), [](TovikClient& hub, const Connection& connection, const Parser& parser,
                                        const nlohmann::json& json) { hub.onMessageCancel(connection, parser, json, true); });
    table.add(P::messageKeepAlive(), [](TovikClient& hub, const Connection& connection, const Parser& parser,
                                        const nlohmann::json& json) { hub.onMessageKeepAlive(connection, parser, json); });
}

void TovikClient::onMessageSetup(const std::shared_ptr<TovikConnection>& connection,
                                 const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const auto contact = tunnelSender(*this, parser.get(), "setup");
    if (!contact) return;
    const std::string name = nameOf(*contact);
    const auto answer = [&](const std::string& text) { replyWithMessage(contact, connection, parser, text); };
    if (parser->signature().empty()) {
        TLOG_ERROR("[QC] Skipping tunnel setup (missing signature) from {}", name);
        return answer(P::getErrorMessage(kMissingSignature));
    }
    if (background()) {
        TLOG_ERROR("[QC] Skipping tunnel setup (in background) from {}", name);
        return answer(P::getErrorMessage(kInBackground));
    }
    if (!parser->isContactSignatureValid(false)) {
        TLOG_ERROR("[QC] Tunnel setup  invalid signature from {}", name);
        return answer(P::getErrorMessage(P::errorInvalidSignature()));
    }

    const std::string codec = JsonHelper::stringForKey(json, P::codec()).value_or("");
    const auto codecId = static_cast<int32_t>(P::parseAudioCodecString(codec));
    const std::string headerText = JsonHelper::stringForKey(json, P::codecHeader()).value_or("");
    const std::vector<uint8_t> header =
        headerText.empty() ? std::vector<uint8_t>() : CryptoImpl::instance()->decodeBase64(headerText);
    const auto duration = static_cast<int32_t>(JsonHelper::integerForKey(json, P::duration(), 0));
    if ((codecId & getCodecFactory()->getSupportedCodecs()) == 0) {
        TLOG_ERROR("[QC] Skipping tunnel setup (unsupported codec {} from {}", codec, name);
        answer(P::getErrorMessage(P::errorCodec()));
        onNetworkErrorResponse(contact, P::errorCodec(), 0);
        return;
    }
    std::shared_ptr<AesKey> key;
    if (Version::isMesh() || contact->supportsVoiceEncryption()) {
        if (const auto unwrapped = unwrappedKey(*this, json)) {
            if (!(*unwrapped)->isValid()) {
                TLOG_ERROR("[QC] Skipping tunnel setup (invalid key) from {}", name);
                return answer(P::getErrorMessage(kInvalidBlockKey));
            }
            key = *unwrapped;
        }
    }
    const auto tunnel = getMessageManager()->onTunnelInCreate(contact, codecId, header, duration, key,
                                                              JsonHelper::stringForKey(json, P::uid()).value_or(""));
    if (tunnel) {
        const nlohmann::json success{{P::commandStatus(), P::commandSuccess()}, {P::messageId(), tunnel->tunnelId()}};
        return answer(success.dump());
    }
    if (MessageManager::isOldWindowsClient(*contact)) {
        // Old desktop clients for Windows are not answered at all.
        TLOG_ERROR("[QC] Skipping tunnel setup from old windows client from {}", name);
        return;
    }
    TLOG_ERROR("[QC] Skipping tunnel setup (unknown error) from {}", name);
    answer(P::getErrorMessage(P::errorUnknown()));
}

void TovikClient::onMessagePause(const std::shared_ptr<TovikConnection>& connection,
                                 const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const auto contact = signedTunnelSender(*this, connection, parser, "pause");
    if (!contact) return;
    const auto answer = [&](const std::string& text) { replyWithMessage(contact, connection, parser, text); };
    const std::string uid = JsonHelper::stringForKey(json, P::uid()).value_or("");
    const auto size = static_cast<int32_t>(JsonHelper::integerForKey(json, P::size(), 0));
    const auto lost = std::make_shared<DataContainer>(false);
    if (!getMessageManager()->onTunnelInPause(contact, uid, size, lost))
        return answer(P::getErrorMessage(P::errorUnknown()));
    answer(lost->boolValue() ? P::getErrorMessage(P::errorLostPackets()) : P::getSuccessMessage());
}

void TovikClient::onMessageCancel(const std::shared_ptr<TovikConnection>& connection,
                                  const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json&, bool) {
    const auto contact = signedTunnelSender(*this, connection, parser, "cancel");
    if (!contact) return;
    getMessageManager()->onTunnelCancelAll(contact);
    replyWithMessage(contact, connection, parser, P::getSuccessMessage());
}

void TovikClient::onMessageKeepAlive(const std::shared_ptr<TovikConnection>& connection,
                                     const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) {
    const auto contact = signedTunnelSender(*this, connection, parser, "KA");
    if (!contact) return;
    const auto messageId = static_cast<int32_t>(JsonHelper::integerForKey(json, P::messageId(), -1));
    replyWithMessage(contact, connection, parser,
                     getMessageManager()->onTunnelInKeepAlive(contact, messageId)
                         ? P::getSuccessMessage()
                         : P::getErrorMessage(P::errorUnknown()));
}

}  // namespace tovik
