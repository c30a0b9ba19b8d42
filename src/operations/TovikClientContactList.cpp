// The contact list the hub reads everywhere, the contact data kept between
// sign-ins, and the coalesced notices of list and contact changes.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactData.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/JsonHelper.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/TimeHelper.h"
#include "hub/HubContactList.h"
#include "hub/events/ContactEvents.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"
#include "signin/AccountManager.h"

#include <algorithm>

namespace tovik {
namespace {
// An element without "type" reads as this, which is skipped like an empty name.
constexpr int kNoContactType = 5;
// A notice that is not urgent waits this long, and goes out no sooner than this
// after the last one of its kind, so that a burst of changes is announced once.
constexpr double kNoticeSeconds = 3.0;
}  // namespace

void TovikClient::getContactData(bool fromStore) {
    if (AccountManager::getFullName().empty()) return;
    const std::string text = PersistentStorageImpl::getInstance()->getString(ContactData::contactDataFilename());
    if (text.empty()) return;
    const auto document = JsonHelper::JSONValue(text);
    const auto list = document ? JsonHelper::arrayForKey(*document, TovikProtocol::contactDataList()) : std::nullopt;
    if (!list) {
        TLOG_DEBUG("[TC] getContactData ({}): no contact data list", fromStore ? "stored list" : "server list");
        return;
    }
    const auto contacts = getContactList();
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        const std::string name = JsonHelper::stringForKey(item, TovikProtocol::name()).value_or("");
        const int type = item.contains(TovikProtocol::type())
                             ? static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::type(), kNoContactType))
                             : kNoContactType;
        if (name.empty() || type == kNoContactType) continue;
        auto data = ContactData::initWithName(name, type);
        data->setImageMessageType(JsonHelper::stringForKey(item, TovikProtocol::imageType()).value_or(""));
        data->setImageSupport(static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::images(), 0)));
        data->setFeatureFlags(static_cast<int>(JsonHelper::integerForKey(item, TovikProtocol::featureFlags(), 0)));
        {
            // One record per contact: a newer reading replaces the one kept before.
            std::lock_guard lock(stateMutex_);
            std::erase_if(cachedContactData_, [&](const auto& kept) { return kept->isEqual(*data); });
            cachedContactData_.push_back(data);
        }
        if (type == ContactTypeUser) {
            if (auto user = contacts->getUser(name)) {
                user->setImageSupport(data->imageSupport());
                user->setFeatureFlags(data->featureFlags());
                TLOG_DEBUG("[TC] getContactData ({}): user {}", fromStore ? "stored list" : "server list", name);
            }
        } else if (auto channel = contacts->getChannel(name)) {
            channel->setImageSupport(data->imageSupport());
            channel->setImageMessageType(data->imageMessageType().value_or(""));
            TLOG_DEBUG("[TC] getContactData ({}): channel {}", fromStore ? "stored list" : "server list", name);
        }
    }
}

std::vector<std::shared_ptr<ContactData>> TovikClient::getCachedContactData() const {
    std::lock_guard lock(stateMutex_);
    return cachedContactData_;
}

void TovikClient::doSaveContactData() {
    if (AccountManager::getFullName().empty()) return;
    const auto list = getContactList();
    if (!list) return;
    if (list->loadFailed()) {
        TLOG_ERROR("[QC] doSaveContactData: the stored contact list did not load; its contact data is not stored");
        return;
    }
    PersistentStorageImpl::getInstance()->put(ContactData::contactDataFilename(), list->contactDataToJSON().dump());
}

// --- The list ---

std::shared_ptr<ContactList> TovikClient::getContactList() const {
    const std::string storeName = AccountManager::getContactsFilename();
    // The usual case takes no lock of the hub's: callers may hold the list's own.
    if (auto held = contactList_->heldFor(storeName)) return held;
    std::lock_guard lock(syncContactList_);
    if (auto held = contactList_->heldFor(storeName)) return held;
    // Another account, or the first use: its own list, from its stored form.
    auto list = std::make_shared<ContactList>();
    contactList_->replace(list, storeName);
    auto* storage = PersistentStorageImpl::getInstance();
    const std::string text = storage->getString(storeName);
    if (!text.empty()) {
        // A text that does not parse marks the list as failed to load, so that
        // nothing replaces the stored one with it.
        const auto document = JsonHelper::JSONValue(text);
        list->loadContacts(document ? *document : nlohmann::json(text), nullptr, nullptr);
        const auto conversations = JsonHelper::JSONValue(storage->getString(AccountManager::getConversationsFilename()));
        if (conversations && conversations->is_object()) {
            if (const auto array = JsonHelper::arrayForKey(*conversations, TovikProtocol::conversations()))
                list->loadConversations(*array, static_cast<int32_t>(JsonHelper::integerForKey(*conversations, "cts", 0)),
                                        nlohmann::json());
        }
    }
    // Applying the contact data only sets fields of the list's contacts and the
    // hub's cache of records, which have their own locks.
    const_cast<TovikClient*>(this)->getContactData(true);
    return list;
}

// --- Change notices ---

uint64_t TovikClient::scheduleOnClientQueue(double seconds, void (TovikClient::*step)()) {
    return kit::Clock::scheduleAfter(seconds, [weakHub = weak_from_this(), step] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        hub->runOnClientQueue([weakHub, step] {
            if (const auto alive = weakHub.lock()) ((*alive).*step)();
        });
    });
}

void TovikClient::onContactListChangedNotify(bool urgent) {
    if (urgent) {
        sendEvent(Event::initWithType(EVENT_CONTACT_LIST_CHANGED));
        return;
    }
    startContactListChangedTimer();
}

void TovikClient::startContactListChangedTimer() {
    std::lock_guard lock(noticeTimersMutex_);
    if (contactListNotifyTimer_ != 0) return;
    contactListNotifyTimer_ = scheduleOnClientQueue(kNoticeSeconds, &TovikClient::onContactListChangedNotifyTimer);
}

void TovikClient::stopContactListChangedTimer() {
    uint64_t timer = 0;
    {
        std::lock_guard lock(noticeTimersMutex_);
        std::swap(timer, contactListNotifyTimer_);
    }
    if (timer != 0) kit::Clock::cancel(timer);
}

void TovikClient::onContactListChangedNotifyTimer() {
    stopContactListChangedTimer();
    const double now = kit::Clock::nowSinceReferenceDate();
    if (now - lastStatusUpdateTime_ <= kNoticeSeconds) {
        startContactListChangedTimer();
        return;
    }
    if (const auto list = getContactList()) list->cleanupIncomingContactInvites();
    sendEvent(Event::initWithType(EVENT_CONTACT_LIST_CHANGED));
    lastStatusUpdateTime_ = now;
}

void TovikClient::onContactChangedNotify(const std::shared_ptr<Contact>& contact, bool urgent, bool statusChange) {
    if (!contact) return;
    if (urgent) {
        sendEvent(ContactChangeEvent::initWithContactSet({contact}, statusChange));
        return;
    }
    {
        std::lock_guard lock(setChangedContactsMutex_);
        if (std::find(setChangedContacts_.begin(), setChangedContacts_.end(), contact) == setChangedContacts_.end())
            setChangedContacts_.push_back(contact);
    }
    startContactChangedTimer();
}

void TovikClient::startContactChangedTimer() {
    std::lock_guard lock(noticeTimersMutex_);
    if (contactChangedNotifyTimer_ != 0) return;
    contactChangedNotifyTimer_ = scheduleOnClientQueue(kNoticeSeconds, &TovikClient::onContactChangedTimer);
}

void TovikClient::stopContactChangedTimer() {
    uint64_t timer = 0;
    {
        std::lock_guard lock(noticeTimersMutex_);
        std::swap(timer, contactChangedNotifyTimer_);
    }
    if (timer != 0) kit::Clock::cancel(timer);
}

void TovikClient::onContactChangedTimer() {
    stopContactChangedTimer();
    const double now = TimeHelper::getServerSystemTime();
    if (now - lastContactChangedTime_ <= kNoticeSeconds) {
        startContactChangedTimer();
        return;
    }
    std::vector<std::shared_ptr<Contact>> changed;
    {
        std::lock_guard lock(setChangedContactsMutex_);
        changed.swap(setChangedContacts_);
    }
    sendEvent(ContactChangeEvent::initWithContactSet(std::move(changed), false));
    lastContactChangedTime_ = now;
}

}  // namespace tovik
