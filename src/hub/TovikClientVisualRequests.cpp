// What the screens, the overlay and the remote control ask of the hub: each request
// becomes an event for the screens; the push user name; the key-pair self-test.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/RsaKeysImpl.h"
#include "hub/Tovik.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"

namespace tovik {

void TovikClient::showChannel(const std::string& name) {
    // Without a contact list the event carries a null channel, but still the name, by which a
    // receiver can tell which channel was asked for.
    const auto list = getContactList();
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_SHOW_CHANNEL, list ? list->getChannel(name) : nullptr,
                                        name, ""));
}

void TovikClient::showUser(const std::shared_ptr<User>& user) {
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_SHOW_USER, user));
}

void TovikClient::showReport(const std::string& text) {
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_SHOW_REPORT, text, text, ""));
}

void TovikClient::newAddressBookContacts(const std::any& matches) {
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_ADDRESS_BOOK_MATCHES, matches));
}

void TovikClient::remindToUpdateProfile() { sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_PROFILE_REMINDER)); }

void TovikClient::statusBarNotificationEvent(int kind, const std::shared_ptr<Contact>& contact,
                                             const std::string& text) {
    // A missing contact and a contact without a name both give an empty name here; the contact set
    // on the event tells them apart.
    auto event = VisualEvent::initWithType(VisualEvent::VISUAL_CONTACT_NOTIFICATION, kind,
                                           contact ? contact->name().value_or("") : std::string(), text);
    event->setContact(contact);
    sendEvent(event);
}

void TovikClient::remoteControlNext() { sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_NEXT_ITEM)); }

void TovikClient::remoteControlPrevious() {
    sendEvent(VisualEvent::initWithType(VisualEvent::VISUAL_PREVIOUS_ITEM));
}

void TovikClient::noPhotoAccess() { sendEvent(ToastEvent::initWithType(ToastEvent::TT_PHOTOS_PERMISSION, "", "")); }

void TovikClient::setPushNotificationUsername(const std::string& user) {
    std::lock_guard lock(pushNotificationUserMutex_);
    pushNotificationUser_ = user;
}

// Returns a copy made under the lock, so a later change of the name does not touch the string a
// caller holds.
std::string TovikClient::pushNotificationUsername() const {
    std::lock_guard lock(pushNotificationUserMutex_);
    return pushNotificationUser_;
}

// Signs with the private key, then verifies with a public key rebuilt from its serialized form, so
// the round trip through serialization is tested along with the pair itself.
bool TovikClient::debugShowKeys() {
    // The text goes with its terminating zero byte, as the self-test always signed it.
    static constexpr char kTestText[] = "Here is some data to test with for now, ok, yes, yes";
    // sizeof counts the terminator: 52 characters give 53 bytes.
    const std::vector<uint8_t> bytes(kTestText, kTestText + sizeof kTestText);
    // Takes the pair from the accessor's client, not from this object.
    const auto pair = Tovik::getClient()->getRSAKeyPair();
    // Stays false for a missing or invalid pair, so "failed" in the log can also mean that there
    // was nothing to test.
    bool passed = false;
    if (pair && pair->isValid()) {
        const auto signature = pair->getKeyPrivate()->sign(bytes);
        const auto publicText = pair->getKeyPublic()->serialize();
        RsaKeyPublicImpl readBack;
        // The order matters: the signature and the serialized key are checked for presence before
        // they are dereferenced, and the key must be read back before it can verify.
        passed = signature && publicText && readBack.deserialize(*publicText) &&
                 readBack.verify(bytes, 0, int64_t(bytes.size()), *signature);
    }
    TLOG_INFO("[QC] debugShowKeys: key pair self-test {}", passed ? "passed" : "failed");
    return passed;
}

}  // namespace tovik
