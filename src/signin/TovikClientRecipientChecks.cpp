// The recipient checks the voice path asks for: the public key from the login
// server and whether a message may be recorded now.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "history/History.h"
#include "signin/LoginServerConnector.h"
#include "signin/VoiceAvailability.h"
#include "voice/MessageManager.h"

namespace tovik {

// No contact or no connector gives nullptr at once. A contact without a name is still asked about,
// under an empty name.
std::shared_ptr<RsaKeyPublic> TovikClient::getPublicKey(const std::shared_ptr<Contact>& contact,
                                                        const std::optional<std::string>& network) {
    const auto connector = getLoginServerConnector();
    if (!contact || !connector) return nullptr;
    return connector->getPublicKey(contact->name().value_or(""), network);
}

// Two ways lead to true: both sides are online, or the message can wait as an offline one. The
// first is tried before the channel, echo and history tests, so those bind only when one side is
// offline.
bool TovikClient::getVoicesEnabled(const std::shared_ptr<Contact>& contact, bool skipOfflineModeCheck) const {
    if (!contact) return false;
    if (contact->isOnline() && isOnline()) return true;
    const auto channel = std::dynamic_pointer_cast<Channel>(contact);
    if ((channel && !channel->isEnabled()) || contact->isEcho()) return false;
    if (!TovikConfig::get()->asynchronousMode()) return false;
    const auto store = getHistory();
    // A history still loading counts as no history, so the answer can turn to true later without
    // any change to the contact.
    if (!store || store->isLoading()) return false;
    if (skipOfflineModeCheck) return true;
    // Beyond this point a channel is refused even when enabled; a count of 0 refuses users too.
    return contact->cType() == ContactTypeUser && getOfflineVoiceMessageCount() > 0;
}

void TovikClient::checkVoicesEnabled(const std::shared_ptr<Contact>& contact, bool forceOffline,
                                     const std::shared_ptr<MessageOutContext>& context) {
    const auto answer = VoiceAvailability::check(*this, contact, forceOffline);
    messageManager_->onVoicesEnabled(context, answer.isError, answer.reason);
}

}  // namespace tovik
