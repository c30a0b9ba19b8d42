// The hub's side of the history: the active account's store, deleting histories,
// the offline limits and the answers to the store's callbacks.
#include <chrono>
#include <thread>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/TovikClient.h"
#include "hub/events/MessageEvents.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

constexpr auto kLoadingPoll = std::chrono::milliseconds(100);

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

}  // namespace

void addHistoryCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::CHECK_STORAGE, [](TovikClient& hub, const CommandValue&) { hub.checkStorage(); });
}

// ---- Opening and closing --------------------------------------------------------------

void TovikClient::checkHistory() {
    if (isHistoryAvailable()) {
        auto store = getHistory();
        if (!store || !store->isOpened()) checkHistory(false, nullptr);
    } else if (getHistory()) {
        closeHistory();
    }
}

void TovikClient::checkHistory(std::function<void()> onComplete) { checkHistory(false, std::move(onComplete)); }

void TovikClient::checkHistory(bool wait, std::function<void()> onComplete) {
    auto account = AccountManager::getActiveAccount();
    if (!account) {
        TLOG_ERROR("[QC]->checkHistory -  No accounts");
        // A caller waiting for its completion still hears of the end.
        if (onComplete) runOnClientQueue(std::move(onComplete));
        return;
    }
    const std::string user = account->username();
    const std::string net = account->network();
    TLOG_INFO("[QC]->checkHistory {} {} signedIn: {}", user, net, yesNo(signedIn()));
    if (!isHistoryAvailable() || user.empty()) {
        closeHistory();
        if (onComplete) runOnClientQueue(std::move(onComplete));
        return;
    }
    std::shared_ptr<History> store;
    bool made = false;
    {
        std::lock_guard lock(historyMutex_);
        store = getHistory();
        if (store && !store->isSameUser(user, net, false)) {
            TLOG_INFO("[QC]->checkHistory Different user  [NEW: {} {}] [OLD: {}] signedIn: {} CLOSING", user, net,
                      store->usernameHash(), yesNo(signedIn()));
            closeHistory();
            store = getHistory();
        }
        if (store) {
            store->setSendLocationEnabled(TovikConfig::get()->allowSendLocationMessages());
        } else {
            store = std::make_shared<History>(SystemHelper::getHistoryPath(), user, net, false,
                                              TovikConfig::get()->allowSendLocationMessages(),
                                              std::weak_ptr<HistoryDelegate>(shared_from_this()));
            // Current before it loads: the pump reports its pending entries as it
            // starts, and those reports are dropped for any store but the current one.
            setHistory(store);
            store->load(std::move(onComplete));
            made = true;
        }
    }
    if (wait)
        while (store->isLoading()) std::this_thread::sleep_for(kLoadingPoll);
    if (made) return;
    if (onComplete)
        runOnClientQueue(std::move(onComplete));
    else
        sendEvent(Event::initWithType(EVENT_HISTORY_STORAGE_CHANGED));
}

void TovikClient::closeHistory() {
    {
        // One lock order everywhere: the hub's, then the store's.
        std::lock_guard hubLock(historyMutex_);
        if (auto store = getHistory()) {
            std::lock_guard lock(store->objectLock());
            setHistory(nullptr);
            store->stop(true);
        }
    }
    auto contacts = getContactList();
    contacts->resetRetryHistoryItems();
    contacts->resetPendingHistoryItems();
    messageManager_->cancelTunnel(nullptr);
}

void TovikClient::checkStorage() {
    sendEvent(Event::initWithType(EVENT_HISTORY_STORAGE_CHANGED));
    checkHistory(false, nullptr);
}

void TovikClient::onStorageStatusChanged() {
    queueCommand(std::make_shared<Command>(InternalCommandId::CHECK_STORAGE));
}

// ---- Deleting -------------------------------------------------------------------------

void TovikClient::deleteUserHistory() { deleteUserHistory(true); }

void TovikClient::deleteUserHistory(bool announce) {
    runOnClientQueue([weak = weak_from_this(), announce] {
        auto hub = weak.lock();
        if (!hub) return;
        if (hub->getHistory() && hub->isHistoryAvailable()) {
            // The open check takes the hub's lock: it runs before the store's lock,
            // which keeps one lock order (hub, store, running).
            if (!hub->signedIn()) hub->checkHistory();
            if (auto store = hub->getHistory()) {
                std::lock_guard lock(store->objectLock());
                store->clear();
                hub->resetAllPendingCounts();
            }
            hub->closeHistory();
            hub->checkHistory(true, nullptr);
        }
        if (announce) hub->onStorageStatusChanged();
    });
}

void TovikClient::deleteUserMediaFiles() {
    runOnClientQueue([weak = weak_from_this()] {
        auto hub = weak.lock();
        if (!hub) return;
        if (!hub->signedIn()) hub->checkHistory();
        if (auto store = hub->getHistory()) {
            std::lock_guard lock(store->objectLock());
            store->removeMediaFiles();
        }
        hub->onStorageStatusChanged();
    });
}

namespace {

// Each store has its own database: a store made for another account touches only
// that account's folder.
std::shared_ptr<History> temporaryStore(TovikClient& hub, const AccountEntry& account) {
    return std::make_shared<History>(SystemHelper::getHistoryPath(), account.username(), account.network(),
                                     !hub.signedIn(), TovikConfig::get()->allowSendLocationMessages(),
                                     std::weak_ptr<HistoryDelegate>(hub.shared_from_this()));
}

}  // namespace

void TovikClient::deleteAllUsersHistory() {
    runOnClientQueue([weak = weak_from_this()] {
        auto hub = weak.lock();
        if (!hub) return;
        const std::string current = hub->username();
        for (const auto& account : AccountManager::getAccountList()) {
            if (text::equalsIgnoreCase(account->username(), current)) {
                TLOG_INFO("[QC] Delete current user {} last", current);
                continue;
            }
            temporaryStore(*hub, *account)->clear();
        }
        hub->deleteUserHistory(false);
        hub->closeHistory();
        hub->checkHistory(true, nullptr);
        hub->onStorageStatusChanged();
    });
}

void TovikClient::deleteAllUserImages() {
    runOnClientQueue([weak = weak_from_this()] {
        auto hub = weak.lock();
        if (!hub) return;
        TLOG_INFO("[QC] Delete images for all");
        if (auto store = hub->getHistory()) store->removeMediaFiles();
        const std::string current = hub->username();
        for (const auto& account : AccountManager::getAccountList()) {
            if (text::equalsIgnoreCase(account->username(), current)) {
                TLOG_INFO("[QC] Already deleted images for current user {}", current);
                continue;
            }
            temporaryStore(*hub, *account)->removeMediaFiles();
        }
        hub->onStorageStatusChanged();
    });
}

// ---- Limits and counts ----------------------------------------------------------------

bool TovikClient::maxOfflineImagesFor(const std::shared_ptr<Contact>& contact) {
    if (signedIn() || !contact) return false;
    auto store = getHistory();
    const int32_t count = store ? store->getUndeliveredImageMessageCountFor(contact) : 0;
    if (std::dynamic_pointer_cast<Channel>(contact)) return count >= TovikConfig::get()->maxOfflineChannelImages();
    if (std::dynamic_pointer_cast<User>(contact)) return count >= TovikConfig::get()->maxOfflineUserImages();
    return false;
}

bool TovikClient::maxOfflineAlertsFor(const std::shared_ptr<Contact>& contact) {
    if (signedIn() || !std::dynamic_pointer_cast<User>(contact)) return false;
    return contact->getPendingHistoryItemCountForType(HistoryItemKindAlert) >=
           TovikConfig::get()->maxOfflineUserAlerts();
}

int32_t TovikClient::getUndeliveredMessageCount(const std::shared_ptr<Contact>& contact) {
    if (!contact) return 0;
    auto store = getHistory();
    return contact->getPendingHistoryItemCount() + (store ? store->getUndeliveredImageMessageCountFor(contact) : 0);
}

// ---- The store's callbacks ------------------------------------------------------------

namespace {

bool isCurrent(const TovikClient& hub, const History& history) { return hub.getHistory().get() == &history; }

// Checked again on the client queue: a store closed since (or a new one made in its
// place) no longer counts.
bool isCurrent(const TovikClient& hub, const std::weak_ptr<History>& history) {
    auto store = history.lock();
    return store && hub.getHistory() == store;
}

}  // namespace

void TovikClient::onHistoryLoadingStarting(History&) {
    TLOG_INFO("[QC] Loading history of {} {}", username(), network());
    sendEvent(Event::initWithType(EVENT_HISTORY_STATE_CHANGED));
}

void TovikClient::onHistoryLoadingCompleted(History& history) {
    // A store whose ring file did not open reports the end of its load at once; it
    // stays in place, not opened, and asks for nothing.
    if (!isCurrent(*this, history) || !history.isOpened()) return;
    TLOG_INFO("[QC] Finished loading history of {} {}", username(), network());
    sendEvent(Event::initWithType(EVENT_HISTORY_STATE_CHANGED));
    runOnClientQueue([weak = weak_from_this()] {
        if (auto hub = weak.lock()) hub->doRequestRetryHistoryItem();
    });
}

void TovikClient::onHistoryClosed(History&) {
    TLOG_INFO("[QC] Closed history of {} {}", username(), network());
    sendEvent(Event::initWithType(EVENT_HISTORY_STATE_CHANGED));
}

void TovikClient::onHistoryChanged(History& history, const HistoryDelegate::Items& added,
                                   const HistoryDelegate::Items& deleted, const HistoryDelegate::Items& changed) {
    sendEvent(Event::initWithType(EVENT_HISTORY_STATE_CHANGED));
    if (!isCurrent(*this, history)) return;
    TLOG_VERBOSE("[QC] History changed");
    runOnClientQueue([weak = weak_from_this(), store = history.weak_from_this(), added, deleted, changed] {
        auto hub = weak.lock();
        if (!hub || !isCurrent(*hub, store)) return;
        hub->doCheckPendingMessages(deleted, changed);
        hub->sendEvent(HistoryChangedEvent::initWithAdded(added, deleted, changed));
        bool listsChanged = false;
        for (const auto& item : deleted) {
            if (!item->isPendingSend()) continue;
            if (auto contact = item->getContact()) {
                contact->removeRetryHistoryItem(item);
                listsChanged = contact->removePendingHistoryItem(item) || listsChanged;
            }
        }
        for (const auto& item : added) {
            if (!item->isPendingSend()) continue;
            if (auto contact = item->getContact()) listsChanged = contact->addPendingHistoryItem(item) || listsChanged;
        }
        for (const auto& item : changed) {
            if (item->isIncoming()) continue;
            auto contact = item->getContact();
            if (!contact) continue;
            listsChanged = (item->isPendingSend() ? contact->addPendingHistoryItem(item)
                                                  : contact->removePendingHistoryItem(item)) ||
                           listsChanged;
        }
        if (listsChanged) hub->onContactListChangedNotify(false);
    });
}

void TovikClient::onHistoryItemsRewritten(History&, const HistoryDelegate::Items&) {}

void TovikClient::onHistoryRetry(History& history, const std::shared_ptr<HistoryItem>& item) {
    if (!isCurrent(*this, history)) return;
    runOnClientQueue([weak = weak_from_this(), store = history.weak_from_this(), item] {
        auto hub = weak.lock();
        if (hub && isCurrent(*hub, store)) hub->doRetryHistoryItem(item);
    });
}

void TovikClient::onHistoryPendingItemsLoaded(History& history, const HistoryDelegate::Items& pendingSend) {
    if (!isCurrent(*this, history)) return;
    runOnClientQueue([weak = weak_from_this(), store = history.weak_from_this(), pendingSend] {
        auto hub = weak.lock();
        if (!hub || !isCurrent(*hub, store)) return;
        bool listsChanged = false;
        auto contacts = hub->getContactList();
        for (const auto& contact : contacts->getContactsDirect()) listsChanged = contact->resetPendingHistoryItems() || listsChanged;
        for (const auto& item : pendingSend) {
            if (!item->isPendingSend()) continue;
            if (auto contact = item->getContact()) listsChanged = contact->addPendingHistoryItem(item) || listsChanged;
        }
        if (listsChanged) hub->onContactListChangedNotify(false);
    });
}

void TovikClient::onHistoryResend(History& history, const std::shared_ptr<HistoryItem>& item) {
    if (!item || item->isIncoming() || !isCurrent(*this, history)) return;
    runOnClientQueue([weak = weak_from_this(), store = history.weak_from_this(), item] {
        auto hub = weak.lock();
        if (!hub || !isCurrent(*hub, store)) return;
        auto contact = item->getContact();
        if (!contact) return;
        const bool listChanged =
            item->isPendingSend() ? contact->addPendingHistoryItem(item) : contact->removePendingHistoryItem(item);
        if (listChanged) hub->onContactListChangedNotify(false);
    });
}

std::shared_ptr<Contact> TovikClient::onHistoryFindContact(const std::shared_ptr<HistoryItem>& item) {
    return item ? item->getContact() : nullptr;
}

// ---- Sending a stored voice message again ---------------------------------------------

bool TovikClient::onHistoryItemAudioCheck(const std::shared_ptr<HistoryAudioEvents>& events,
                                          const std::shared_ptr<HistoryItemAudio>&) {
    return events && events->history() && events->history() == getHistory();
}

void TovikClient::onHistoryItemAudioReady(const std::shared_ptr<HistoryAudioEvents>& events,
                                          const std::shared_ptr<HistoryItemAudio>&,
                                          std::optional<std::vector<uint8_t>> header, int32_t packetDuration,
                                          std::shared_ptr<AudioPacketQueue> data) {
    if (!events || events->history() != getHistory()) return;
    runOnClientQueue([weak = weak_from_this(), events, header = std::move(header), packetDuration, data] {
        auto hub = weak.lock();
        if (!hub || events->history() != hub->getHistory()) return;
        const auto& store = events->history();
        const auto& entry = events->audio();
        const std::string id = entry->itemId().value_or(std::string());
        auto fail = [&](int32_t status, const std::string& text) {
            hub->logAudioStatus(id, text, true, true);
            store->setMessageStatus(entry, status, TimeHelper::getServerSystemTime());
            hub->doRequestRetryHistoryItem();
        };
        auto contact = hub->getContactList()->find(events->contact());
        if (!contact) return fail(DeliveryStatus::Failed, "failed (contact not found)");
        if (!header || !data || data->empty()) return fail(DeliveryStatus::Removed, "failed to read data from disk");
        if (!hub->isOnline()) {
            store->messageResend(entry, false, true);
            return;
        }
        auto recordLocations = events->contact()->locations();
        if (!recordLocations || recordLocations->empty()) {
            auto listLocations = contact->locations();
            TLOG_DEBUG("[QC]->onHistoryItemAudioReady cl:[{}] existing:[{}]",
                       listLocations ? listLocations->size() : 0, recordLocations ? recordLocations->size() : 0);
            hub->logAudioStatus(id, "(OHIAR)failed to send (no locations)", true, true);
            events->contact()->addRetryHistoryItem(entry);
            hub->doRequestRetryHistoryItem();
            return;
        }
        hub->logAudioStatus(id, "read data from disk", true, false);
        hub->getMessageManager()->resendMessage(
            contact, entry, header, packetDuration, data,
            [weak, store] {
                auto hub = weak.lock();
                if (hub && hub->getHistory() == store) hub->doRequestRetryHistoryItem();
            },
            [weak, store, entry] {
                auto hub = weak.lock();
                if (!hub) return;
                store->messageResend(entry, hub->isOnline(), true);
                hub->doRequestRetryHistoryItem();
            });
    });
}

}  // namespace tovik
