/*
 * Gives messages to a user their block key, their destinations and the body fields they share. A
 * subclass runs addContexts first and setBody second, because the choice of destination may switch
 * on the supernode encoding, which changes a field name in the body. When a reply has been read,
 * onReadComplete leaves the verdict to the base class and only logs a success.
 */
#include "media/NetworkUserMessage.h"

#include <fmt/format.h>

#include "contacts/Contact.h"
#include "contacts/User.h"
#include "foundation/AesKeyImpl.h"
#include "foundation/JsonHelper.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "requests/Context.h"
#include "foundation/NetworkAddress.h"
#include "voice/MessageManager.h"

namespace tovik {

// The base gets a copy of client and hub_ the moved original. Bases are initialised before
// members, so the copy is made in time, but the body has to use hub_ because client is empty by
// then.
NetworkUserMessage::NetworkUserMessage(std::shared_ptr<TovikClient> client, std::shared_ptr<Contact> contact,
                                       const Kind& kind)
    : NetworkDialogueToContact(client, std::move(contact)), kind_(kind), hub_(std::move(client)) {
    std::shared_ptr<AesKey> key;
    if (disableDirectMessages() && hub_) key = hub_->getMediaKey();
    // Also reached when direct messages are disabled but the hub is missing or has no media key.
    if (!key) key = AesKeyImpl::newKey();
    setAesKey(std::move(key));
}

void NetworkUserMessage::addContexts(bool retry) {
    const auto user = std::dynamic_pointer_cast<User>(contact());
    if (!user || user->status() == ContactStatusOffline) return;
    std::string description;
    bool alternate = false;
    // Tested before the alternate location, so a retry to a standby user still takes the offline
    // route.
    if (user->status() == ContactStatusStandby) {
        setEncrypt(true);
        addContextWithContact(user);
        description = " through offline location";
    } else if (const auto altLocation = user->getAltLocation(); retry && !kind_.hasOwnSupport(*user) && altLocation) {
        setEncodeForSupernode(true);
        setEncrypt(true);
        addContextWithLocation(altLocation);
        description = fmt::format(" through alternate location [{}]", altLocation->toString());
        alternate = true;
    } else {
        // A kind without alwaysEncrypt goes out as plaintext to a user of version 0 and encrypted
        // to one of version 1.
        setEncrypt(kind_.alwaysEncrypt || user->version() > 0);
        addContextWithContact(user);
        description = " directly at";
    }
    const auto list = contexts();
    // The user's state allowed sending, yet no address was added; without this check the log below
    // would announce a message with no destination.
    if (!list || list->empty()) {
        TLOG_ERROR("{} Can't send {} to offline {}", kind_.tag, kind_.noun, contactText());
        return;
    }
    if (!alternate) {
        for (const auto& context : list->queue()) description += " [" + addressText(context) + "]";
    }
    TLOG_INFO("{} Sending {} {} to {} {}", kind_.tag, encrypt() ? "encrypted" : "plaintext", kind_.noun,
              contactText(), description);
}

void NetworkUserMessage::setBody(nlohmann::json body, const std::string& to, double timeSent,
                                 const std::string& uid) {
    body["to"] = to;
    // The id is 0 when there is no hub or no message manager to generate one.
    body["id"] = hub_ && hub_->getMessageManager() ? hub_->getMessageManager()->generateAutoMessageId() : 0;
    body[encodeForSupernode() ? "timestamp" : "sts"] = timeSent;
    if (!uid.empty()) body["uid"] = uid;
    // The envelope gets the uid even when it is empty, while the body then leaves the key out.
    setEnvelopeUid(uid);
    setPacketData(JsonHelper::JSONData(body).value_or(std::vector<uint8_t>{}));
}

bool NetworkUserMessage::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogueToContact::onReadComplete(context)) return false;
    TLOG_INFO("{} Sent {} to {} ({})", kind_.tag, kind_.noun, contactText(), addressText(context));
    return true;
}

}  // namespace tovik
