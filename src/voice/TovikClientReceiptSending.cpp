// Outgoing delivery receipts: the "received" for a completed incoming voice
// message, alert or location, alone or with the other due receipts in one batch,
// and what each receipt's outcome does to its entry.
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudio.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemKind.h"
#include "requests/ContextSx.h"
#include "wire/TovikProtocol.h"
#include "voice/NetworkMessageStatus.h"

namespace tovik {

namespace {
constexpr double kBatchWindowSeconds = 300.0;
constexpr int kBatchMoreEntries = 50;

// Pictures are known by the id their sender gave them, the rest by their own.
std::string logIdOf(int32_t kind, const std::string& serverId, const std::string& historyId) {
    return kind == HistoryItemKindImage ? serverId : historyId;
}

bool inStandby(const Contact& contact) { return contact.status() == ContactStatusStandby; }

struct ReceiptOf {
    std::shared_ptr<HistoryItem> item;
    std::shared_ptr<Contact> contact;
    int32_t kind = 0;
    std::string logId;
    bool retrying = false;

    ReceiptOf(std::shared_ptr<HistoryItem> entry, std::shared_ptr<Contact> to, int32_t itemKind, std::string id,
              bool retry)
        : item(std::move(entry)), contact(std::move(to)), kind(itemKind), logId(std::move(id)), retrying(retry) {}
    explicit ReceiptOf(const ContextSx& context)
        : ReceiptOf(context.historyItem(), context.contact(), context.itemType(),
                    logIdOf(context.itemType(), context.serverId(),
                            context.historyItem() ? context.historyItem()->itemId().value_or("") : std::string()),
                    context.retrying()) {}
};

// What a single or batched receipt's outcome (tag names which, in the log) does
// to its entry: failed when its contact left the list, delivered on success.
// Returns the listed contact of a receipt that did not get through and whose
// entry is still to be notified again; nullptr otherwise.
std::shared_ptr<Contact> undeliveredReceiptContact(TovikClient& hub, const std::string& tag, bool success,
                                                   const ReceiptOf& receipt, const std::shared_ptr<History>& store) {
    const auto found = hub.getContactList()->find(receipt.contact);
    const double now = TimeHelper::getServerSystemTime();
    if (!found) {
        hub.logHistoryStatus(receipt.kind, receipt.logId, tag + "failed (contact not found)", receipt.retrying, true);
        if (store && receipt.item) store->setMessageStatus(receipt.item, DeliveryStatus::Failed, now);
        return nullptr;
    }
    if (success) {
        hub.logHistoryStatus(receipt.kind, receipt.logId, tag + "notified", receipt.retrying, false);
        if (store && receipt.item) store->setMessageStatus(receipt.item, DeliveryStatus::Delivered, now);
        return nullptr;
    }
    hub.logHistoryStatus(receipt.kind, receipt.logId, tag + "failed to notify", receipt.retrying, true);
    return store && receipt.item ? found : nullptr;
}

// The entry of an undelivered receipt is notified again, and waits for its
// contact while both are online and the contact is not in standby.
void renotify(TovikClient& hub, Contact& found, const ReceiptOf& receipt, History& store) {
    store.messageRenotify(receipt.item, hub.isOnline());
    if (hub.isOnline() && found.isOnline() && !inStandby(found)) found.addRetryHistoryItem(receipt.item);
}
}  // namespace

void TovikClient::notifyAudioIn(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItemAudioIn>& item) {
    if (contact && item) performNotifyReceived(contact, item, HistoryItemKindAudioIn, "", "", false);
}

void TovikClient::performNotifyReceived(const std::shared_ptr<Contact>& contact, const std::shared_ptr<HistoryItem>& item,
                                        int32_t itemType, const std::string& serverId, const std::string& historyId,
                                        bool retrying) {
    const auto store = getHistory();
    int32_t kind = itemType;
    std::string sid = serverId;
    std::string hid = historyId;
    if (item) {
        kind = item->type();
        sid = item->getServerId().value_or("");
        hid = item->itemId().value_or("");
    }
    const std::string logId = logIdOf(kind, sid, hid);
    const auto fail = [&](const char* status) {
        logHistoryStatus(kind, logId, status, retrying, true);
        if (item && store) store->setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
        if (retrying) doRequestRetryHistoryItem();
    };
    if (sid.empty() || hid.empty()) return fail("failed (missing an id)");
    if (!contact) return fail("failed (contact not found)");
    if (!contact->locations()) {
        if (!retrying) logHistoryStatus(kind, logId, "failed to notify (no locations)", retrying, true);
        if (item && store) contact->addRetryHistoryItem(item);
        if (retrying) doRequestRetryHistoryItem();
        return;
    }
    logHistoryStatus(kind, logId, "notifying", retrying, false);
    auto request = std::make_shared<NetworkMessageStatus>(shared_from_this(), NetworkMessageStatus::kSingle);
    if (!request->add(item, contact, kind, ReceiptStatusReceived, sid, TimeHelper::getServerSystemTime(), retrying)) {
        // No usable location: reported as failed, so that the entry is notified again.
        runOnClientQueue([weak = weak_from_this(), item, contact, kind, logId, retrying, store] {
            if (const auto hub = weak.lock()) hub->completeSingleReceipt(false, item, contact, kind, logId, retrying, store);
        });
        if (retrying) doRequestRetryHistoryItem();
        return;
    }
    request->runAsync([weak = weak_from_this(), store, retrying] {
        const auto hub = weak.lock();
        if (hub && retrying && hub->getHistory() == store) hub->doRequestRetryHistoryItem();
    });
}

void TovikClient::onNetworkMessageStatusNotifyComplete(bool success, const std::shared_ptr<ContextSx>& context,
                                                       const std::optional<std::string>&) {
    if (!context) return;
    const ReceiptOf receipt(*context);
    runOnClientQueue([weak = weak_from_this(), success, receipt, store = getHistory()] {
        if (const auto hub = weak.lock())
            hub->completeSingleReceipt(success, receipt.item, receipt.contact, receipt.kind, receipt.logId,
                                       receipt.retrying, store);
    });
}

void TovikClient::completeSingleReceipt(bool success, const std::shared_ptr<HistoryItem>& item,
                                        const std::shared_ptr<Contact>& contact, int32_t kind, const std::string& logId,
                                        bool retrying, const std::shared_ptr<History>& store) {
    if (getHistory() != store) return;
    const ReceiptOf receipt(item, contact, kind, logId, retrying);
    if (const auto found = undeliveredReceiptContact(*this, "(ONMSNC)", success, receipt, store))
        renotify(*this, *found, receipt, *store);
}

void TovikClient::performBatchNotifyReceived(const std::shared_ptr<HistoryItem>& item) {
    const auto store = getHistory();
    if (!item || !store) return;
    std::vector<std::shared_ptr<HistoryItem>> entries{item};
    store->findRetryNotifyReceived(kBatchWindowSeconds, kBatchMoreEntries, entries,
                                   TovikConfig::get()->allowImageMessage(), true, true, true);
    auto request = std::make_shared<NetworkMessageStatus>(shared_from_this(), NetworkMessageStatus::kBatch);
    for (const auto& entry : entries) {
        const std::string sid = entry->getServerId().value_or("");
        const std::string hid = entry->itemId().value_or("");
        const auto contact = entry->getContact();
        const int32_t kind = entry->type();
        const std::string logId = logIdOf(kind, sid, hid);
        const double now = TimeHelper::getServerSystemTime();
        if (!contact || !contact->shouldMessage()) {
            logHistoryStatus(kind, logId, "failed (contact not found)", true, true);
            store->setMessageStatus(entry, DeliveryStatus::Failed, now);
        } else if (sid.empty() || hid.empty()) {
            logHistoryStatus(kind, logId, "failed (missing an id)", true, true);
            store->setMessageStatus(entry, DeliveryStatus::Failed, now);
        } else if (std::dynamic_pointer_cast<HistoryItemAudio>(entry) && contact->isOnline() &&
                   !contact->supportsOfflineAudio()) {
            logHistoryStatus(kind, logId, "failed (offline voice not supported)", true, true);
            store->setMessageStatus(entry, DeliveryStatus::Delivered, now);
        } else if (!inStandby(*contact) || contact->isDefaultInboxEnabled()) {
            if (request->add(entry, contact, kind, ReceiptStatusReceived, sid, now, true)) {
                logHistoryStatus(kind, logId, "notifying", true, false);
            } else {
                logHistoryStatus(kind, logId, "failed to notify (no locations)", true, true);
                contact->addRetryHistoryItem(entry);
            }
        } else {
            contact->addRetryHistoryItem(entry);
        }
    }
    if (request->getContextCount() == 0) {
        doRequestRetryHistoryItem();
        return;
    }
    request->runAsync([weak = weak_from_this(), store] {
        const auto hub = weak.lock();
        if (!hub) return;
        hub->runOnClientQueue([weak, store] {
            const auto later = weak.lock();
            if (later && later->getHistory() == store) later->doRequestRetryHistoryItem();
        });
    });
}

void TovikClient::onNetworkMessageStatusBatchNotifyComplete(bool success, const std::shared_ptr<ContextSx>& context,
                                                            const std::optional<std::string>& error) {
    if (!context) return;
    const ReceiptOf receipt(*context);
    runOnClientQueue([weak = weak_from_this(), success, receipt, error = error.value_or(""), store = getHistory()] {
        const auto hub = weak.lock();
        if (!hub || hub->getHistory() != store) return;
        const auto found = undeliveredReceiptContact(*hub, "(ONMSBNC)", success, receipt, store);
        if (!found) return;
        if (!inStandby(*found) || error != TovikProtocol::errorInboxFull())
            return renotify(*hub, *found, receipt, *store);
        // A standby contact's full inbox: its receipts wait until it takes them again.
        found->disableDefaultInbox();
        if (hub->isOnline()) found->addRetryHistoryItem(receipt.item);
    });
}

}  // namespace tovik
