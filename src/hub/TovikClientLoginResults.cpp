// What the login-server connector reports: the contact list, the nearest
// supernodes, re-fetched lists and conversations are taken into the hub's model;
// every other event goes on to the bus.
#include "hub/TovikClient.h"


#include "config/TovikConfig.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Version.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/SessionEvents.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "requests/NetworkContactsSubscribe.h"
#include "requests/NetworkContactsUnsubscribe.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"
#include "signin/Supernodes.h"
#include "foundation/NetworkAddress.h"

namespace tovik {

namespace {
using Contacts = Queue<std::shared_ptr<Contact>>;

constexpr const char* kSettings = "settings";
constexpr const char* kManager = "manager";

bool present(const nlohmann::json& value) { return !value.is_null(); }
}  // namespace

void TovikClient::onLoginServerEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    if (event->type() == EVENT_ERROR) {
        const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
        if (error) TLOG_ERROR("[QC] OnLoginServerEvent: Error: {} {}", error->errorCode(), error->errorMessage());
        // A login server that did not answer in the consumer edition: published
        // backup servers are taken into use and the screens told so.
        if (error && error->errorCode() == CLIENT_ERROR_ACCOUNT_CREATION_NO_ANSWER && !Version::isMesh() &&
            getBackupServerList()) {
            sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_BACKUP_LOGIN_SERVERS));
            return;
        }
        sendEvent(event);
        return;
    }
    const auto list = std::dynamic_pointer_cast<const ContactListEvent>(event);
    if (event->type() != EVENT_CONTACT_LIST_RECEIVED || !list) {
        sendEvent(event);
        return;
    }
    onContactListReceived(*list);
}

void TovikClient::onContactListReceived(const ContactListEvent& event) {
    const auto supernodeTexts = event.supernodes();
    if (supernodeTexts.is_array()) {
        auto nearest = std::make_shared<Queue<std::shared_ptr<NetworkAddress>>>();
        for (const auto& text : supernodeTexts)
            if (text.is_string()) nearest->add(std::make_shared<NetworkAddress>(text.get<std::string>(), true));
        TLOG_INFO("[QC] Supernodes set to {}", supernodeTexts.dump());
        if (const auto stage = supernodes()) stage->setNearestSupernodes(nearest);
    }
    const auto contactList = getContactList();

    const auto conversations = event.conversations();
    if (present(conversations) && event.conversationsTimestamp() != 0) {
        nlohmann::json cached;
        const auto stored = JsonHelper::JSONValue(PersistentStorageImpl::getInstance()->getString(AccountManager::getConversationsFilename()));
        if (stored && stored->is_object()) cached = JsonHelper::arrayForKey(*stored, TovikProtocol::conversations()).value_or(nlohmann::json());
        contactList->loadConversations(conversations, event.conversationsTimestamp(), cached);
        if (event.timestampUpdated()) saveConversationsData();
        updateConversationsInRecents();
    }

    const auto contacts = event.contacts();
    if (!contacts.is_object()) {
        onContactListChangedNotify(true);
        return;
    }
    const bool regetting = event.regetting();
    const auto stage = supernodes();
    const bool advanced = regetting && LoginServerConnector::getServerProtocolVersion() <= 1 && stage &&
                          stage->isSelectiveStatusSubscribeSupported();
    if (advanced) contactList->beginUpdate();
    const bool carryPresence = signedIn() && Version::isMesh();
    std::vector<std::shared_ptr<Contact>> oldContacts;
    if (carryPresence) oldContacts = contactList->getContacts()->getArray();

    setServerSettings(JsonHelper::dictionaryForKey(contacts, kSettings).value_or(nlohmann::json()));
    const auto manager = contacts.find(kManager);
    setDirectCommunicationPermission(manager == contacts.end() || JsonHelper::boolForKey(contacts, kManager));
    contactList->loadContacts(contacts, event.channels(), event.channelsModerating());

    for (const auto& old : oldContacts) {
        const auto current = contactList->getContact(old->name().value_or(""), old->cType());
        if (!current) continue;
        current->setStatus(old->status());
        const auto oldUser = std::dynamic_pointer_cast<User>(old);
        const auto newUser = std::dynamic_pointer_cast<User>(current);
        const auto text = oldUser ? oldUser->customStatusText() : std::nullopt;
        if (newUser && text && !text->empty()) newUser->setCustomStatusText(text);
    }

    if (regetting) {
        const auto self = shared_from_this();
        if (advanced) {
            Contacts subscribe;
            Contacts unsubscribe;
            contactList->endUpdate(&subscribe, &unsubscribe);
            if (!subscribe.empty())
                std::make_shared<NetworkContactsSubscribe>(self, subscribe.copy())->runAsync(nullptr);
            if (!unsubscribe.empty())
                std::make_shared<NetworkContactsUnsubscribe>(self, unsubscribe.copy())->runAsync(nullptr);
        } else {
            std::make_shared<NetworkContactsSubscribe>(self, true)->runAsync(nullptr);
        }
        const auto active = activeContact();
        if (active && !contactList->find(active) && Version::isMesh() &&
            (active->cType() == ContactTypeChannel || active->cType() == ContactTypeGroupChannel)) {
            const int other = active->cType() == ContactTypeChannel ? ContactTypeGroupChannel : ContactTypeChannel;
            if (const auto replacement = contactList->getContact(active->name().value_or(""), other)) setActiveContact(replacement);
        }
    }

    if (Version::isMesh()) {
        if (TovikConfig::get()->autoConnectChannels()) contactList->applyMeshDisconnectList();
        else contactList->applyMeshConnectList();
    }
    getContactData(false);
    stopContactDataTimer();
    startContactDataTimer();
    contactsSynchronized_ = true;
    onContactListChangedNotify(true);
}

void TovikClient::saveConversationsData() {
    const auto write = [this] {
        PersistentStorageImpl::getInstance()->put(AccountManager::getConversationsFilename(),
                                                  getContactList()->conversationsToJSON().dump());
    };
    std::shared_ptr<QueueRunner> queue;
    {
        std::lock_guard lock(clientQueueMutex_);
        queue = clientQueue_;
    }
    // Callers run on request threads, the transport thread and the client queue:
    // each snapshot is taken and written on the client queue, so a newer list is
    // never overwritten by an older one.
    if (queue)
        queue->runSync(write);
    else
        write();
}

}  // namespace tovik
