// Least forms of the recipient checks the voice path asks for: the public key
// from the login server, the check-user command and the offline message check.
#include "hub/TovikClient.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "hub/Command.h"
#include "kit/log/Log.h"
#include "signin/LoginServerConnector.h"
#include "voice/MessageManager.h"
#include "voice/MessageOutType.h"

namespace tovik {

std::shared_ptr<RsaKeyPublic> TovikClient::getPublicKey(const std::shared_ptr<Contact>& contact,
                                                        const std::optional<std::string>& network) {
    const auto connector = getLoginServerConnector();
    if (!contact || !connector) return nullptr;
    return connector->getPublicKey(contact->name().value_or(""), network);
}

void TovikClient::checkUser(const std::string& username) {
    queueCommand(std::make_shared<Command>(InternalCommandId::CHECK_USER, CommandValue(username)));
}

void TovikClient::doCheckUser(const std::string& username) {
    if (signedOut() || signingOut() || username.empty() || ContactList::isEchoName(username)) return;
    TLOG_INFO("[QC] doCheckUser: {}", username);
}

bool TovikClient::getVoicesEnabled(const std::shared_ptr<Contact>& contact, bool /*skipOfflineModeCheck*/) const {
    return contact && contact->supportsOfflineAudio() && getOfflineVoiceMessageCount() > 0;
}

void TovikClient::checkVoicesEnabled(const std::shared_ptr<Contact>& contact, bool /*forceOffline*/,
                                     const std::shared_ptr<MessageOutContext>& context) {
    const bool full = !contact || !contact->isVoiceInboxEnabled();
    messageManager_->onVoicesEnabled(context, full, full ? MessageOutErrorInboxFull : MessageOutErrorNone);
}

void addRecipientCheckCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::CHECK_USER,
              [](TovikClient& hub, const CommandValue& data) { hub.doCheckUser(data.asText().value_or("")); });
}

}  // namespace tovik
