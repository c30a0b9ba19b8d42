// The delivery bookkeeping of a contact: unplayed and unread messages, the retry
// and pending lists, the tunnel switch and the reply window.
#include <algorithm>
#include <utility>

#include "contacts/Contact.h"
#include "contacts/DeliveryItemFacts.h"
#include "foundation/DataContainer.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

constexpr double kReplyWindowSeconds = 60;

void report(DataContainer* holder) {
    if (holder) holder->setBoolValue(true);
}

// Present whenever an entry is at hand: only the lists' entries and the entries
// passed in are asked about.
std::shared_ptr<DeliveryItemFacts> facts() { return DeliveryItemFacts::installed(); }

}  // namespace

// ---- ItemList ---------------------------------------------------------------------

std::shared_ptr<Contact::HistoryItemQueue> Contact::ItemList::get() const {
    return withItems([](const auto& items) { return items; });
}

void Contact::ItemList::set(std::shared_ptr<HistoryItemQueue> items) {
    withItems([&](auto& current) { current = std::move(items); });
}

std::shared_ptr<Contact::HistoryItemQueue> Contact::ItemList::copy(bool nilWhenEmpty) const {
    return withItems([&](const auto& items) -> std::shared_ptr<HistoryItemQueue> {
        if (!items || (nilWhenEmpty && items->empty())) return nullptr;
        return items->copy();
    });
}

Contact::ItemList::Insertion Contact::ItemList::insertInto(
    std::shared_ptr<HistoryItemQueue>& items, const std::shared_ptr<HistoryItem>& item) {
    auto byId = facts()->compareById();
    if (!items) items = std::make_shared<HistoryItemQueue>();
    if (items->sortedIndex(byId, item) != kNotFound) return Insertion::Present;
    return items->insertSorted(item, byId) ? Insertion::Inserted : Insertion::Failed;
}

bool Contact::ItemList::insert(const std::shared_ptr<HistoryItem>& item) {
    return withItems([&](auto& items) { return insertInto(items, item) == Insertion::Inserted; });
}

bool Contact::ItemList::remove(const std::shared_ptr<HistoryItem>& item) {
    auto byId = facts()->compareById();
    return withItems([&](auto& items) {
        if (!items) return false;
        auto index = items->sortedIndex(byId, item);
        if (index == kNotFound) return false;
        items->removeAtIndex(index);
        return true;
    });
}

bool Contact::ItemList::contains(const std::shared_ptr<HistoryItem>& item) const {
    auto byId = facts()->compareById();
    return withItems([&](const auto& items) {
        return items && items->sortedIndex(byId, item) != kNotFound;
    });
}

int Contact::ItemList::size() const {
    return withItems([](const auto& items) { return items ? int(items->size()) : 0; });
}

bool Contact::ItemList::clear() {
    return withItems([](auto& items) {
        if (!items || items->empty()) return false;
        items->reset();
        return true;
    });
}

// ---- Unplayed message count -------------------------------------------------------

void Contact::setPendingMessagesCount(int count) {
    std::lock_guard lock(objectSync_);
    pendingMessagesCount_ = count;
}

void Contact::incPendingMessagesCount() {
    std::lock_guard lock(objectSync_);
    ++pendingMessagesCount_;
}

void Contact::decrementPendingMessageCount() {
    std::lock_guard lock(objectSync_);
    if (pendingMessagesCount_ > 0) --pendingMessagesCount_;
}

int Contact::getPendingMessagesCount() const {
    std::lock_guard lock(objectSync_);
    return pendingMessagesCount_;
}

void Contact::resetPendingMessagesCount() {
    std::lock_guard lock(objectSync_);
    pendingMessagesCount_ = 0;
}

// ---- Unread item lists ------------------------------------------------------------

bool Contact::incPendingMessagesCount(const std::shared_ptr<HistoryItem>& item,
                                      DataContainer* newPendingChanged, bool newPending) {
    if (!item) return false;
    const auto entries = facts();
    bool inserted = pendingMessagesAll_.withItems([&](auto& items) {
        entries->setNewPending(*item, newPending);
        return ItemList::insertInto(items, item) == ItemList::Insertion::Inserted;
    });
    if (!newPending) return inserted;
    bool counted = pendingMessagesNew_.withItems([&](auto& items) {
        if (entries->notified(*item)) return false;
        entries->setNotified(*item, true);
        return ItemList::insertInto(items, item) == ItemList::Insertion::Inserted;
    });
    if (counted) report(newPendingChanged);
    return inserted;
}

bool Contact::decPendingMessagesCount(const std::shared_ptr<HistoryItem>& item,
                                      DataContainer* newPendingChanged) {
    if (!item) return false;
    facts()->setNewPending(*item, false);
    bool removed = pendingMessagesAll_.remove(item);
    if (pendingMessagesNew_.remove(item)) report(newPendingChanged);
    return removed;
}

bool Contact::resetPendingMessagesCount(DataContainer* newPendingChanged) {
    bool hadItems = pendingMessagesAll_.clear();
    if (pendingMessagesNew_.clear()) report(newPendingChanged);
    return hadItems;
}

bool Contact::resetNewPendingMessagesCount() {
    return pendingMessagesNew_.withItems([](auto& items) {
        if (!items || items->empty()) return false;
        const auto entries = facts();
        for (int64_t i = 0; i < items->size(); ++i) {
            if (auto item = items->getAtIndex(i)) entries->setNewPending(*item, false);
        }
        items->reset();
        return true;
    });
}

int Contact::getNewPendingMessagesCount() const { return pendingMessagesNew_.size(); }

std::shared_ptr<Contact::HistoryItemQueue> Contact::getAllPendingMessagesCopy() const {
    return pendingMessagesAll_.copy();
}

std::shared_ptr<Contact::HistoryItemQueue> Contact::getNewPendingMessagesCopy() const {
    return pendingMessagesNew_.copy(true);
}

void Contact::resetPendingCounters() {
    std::lock_guard lock(objectSync_);
    pendingMessagesAll_.set(nullptr);
    pendingMessagesNew_.set(nullptr);
    historyItemsRetry_.set(nullptr);
}

// ---- Retry list -------------------------------------------------------------------

void Contact::addRetryHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    if (!item) return;
    historyItemsRetry_.withItems([&](auto& items) {
        if (ItemList::insertInto(items, item) == ItemList::Insertion::Failed) {
            TLOG_ERROR("[C] {} addRetryHistoryItem Failed to insert item {}",
                       name().value_or(std::string()), facts()->itemId(*item).value_or(std::string()));
        }
    });
}

std::shared_ptr<Contact::HistoryItemQueue> Contact::getRetryHistoryItems() {
    // Asked before the list lock is taken: a group answers isOnline() under its
    // object lock, which copyState() holds while it takes the list locks.
    int full = inboxFull();
    bool takeAll = full == 0 || (isOnline() && status() != ContactStatusStandby);
    auto result = historyItemsRetry_.withItems([&](auto& items) -> std::shared_ptr<HistoryItemQueue> {
        if (!items) return nullptr;
        if (takeAll) return std::exchange(items, nullptr);
        const auto entries = facts();
        auto taken = std::make_shared<HistoryItemQueue>();
        for (int64_t i = items->size() - 1; i >= 0; --i) {
            auto item = items->getAtIndex(i);
            if (item && (entries->inboxType(*item) & full) == 0) {
                items->removeAtIndex(i);
                taken->add(item);
            }
        }
        if (items->empty()) items = nullptr;
        return taken->empty() ? nullptr : taken;
    });
    if (result) result->sort(facts()->compareByTime());
    return result;
}

std::shared_ptr<Contact::HistoryItemQueue> Contact::getRetryHistoryItemsCopy() const {
    return historyItemsRetry_.copy();
}

void Contact::resetRetryHistoryItems() { historyItemsRetry_.set(nullptr); }

void Contact::resetRetryHistoryItems(int historyItemType) {
    historyItemsRetry_.withItems([&](auto& items) {
        if (!items) return;
        const auto entries = facts();
        for (int64_t i = items->size() - 1; i >= 0; --i) {
            auto item = items->getAtIndex(i);
            if (item && entries->type(*item) == historyItemType) items->removeAtIndex(i);
        }
    });
}

bool Contact::isRetryHistoryItem(const std::shared_ptr<HistoryItem>& item) const {
    return item && historyItemsRetry_.contains(item);
}

bool Contact::removeRetryHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    return item && historyItemsRetry_.remove(item);
}

bool Contact::testOutgoingOfflineImageCountLess(int historyItemType, int max) const {
    if (max < 1) return false;
    return historyItemsRetry_.withItems([&](const auto& items) {
        const auto entries = facts();
        int count = 0;
        for (int64_t i = 0; items && i < items->size() && count < max; ++i) {
            auto item = items->getAtIndex(i);
            if (item && entries->type(*item) == historyItemType && entries->isPendingOffline(*item)) ++count;
        }
        return count < max;
    });
}

// ---- Pending list -----------------------------------------------------------------

bool Contact::addPendingHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    return item && historyItemsPending_.insert(item);
}

bool Contact::removePendingHistoryItem(const std::shared_ptr<HistoryItem>& item) {
    return item && historyItemsPending_.remove(item);
}

bool Contact::resetPendingHistoryItems() { return historyItemsPending_.clear(); }

int Contact::getPendingHistoryItemCount(const std::shared_ptr<HistoryItem>& item) const {
    return historyItemsPending_.withItems([&](const auto& items) {
        if (!items) return 0;
        int count = int(items->size());
        if (item && items->sortedIndex(facts()->compareById(), item) != kNotFound) --count;
        return count;
    });
}

namespace {

template <class Queue, class Match>
int countItems(const std::shared_ptr<Queue>& items, Match match) {
    const auto entries = facts();
    int count = 0;
    for (int64_t i = 0; items && i < items->size(); ++i) {
        auto item = items->getAtIndex(i);
        if (item && match(*entries, *item)) ++count;
    }
    return count;
}

}  // namespace

int Contact::getPendingHistoryItemCount() const {
    return historyItemsPending_.withItems([](const auto& items) {
        return countItems(items, [](const DeliveryItemFacts& entries, const HistoryItem& item) {
            return entries.isPendingSend(item);
        });
    });
}

int Contact::getPendingHistoryItemCountForType(int historyItemType) const {
    return historyItemsPending_.withItems([&](const auto& items) {
        return countItems(items, [&](const DeliveryItemFacts& entries, const HistoryItem& item) {
            return entries.type(item) == historyItemType && entries.isPendingSend(item);
        });
    });
}

std::shared_ptr<Contact::HistoryItemQueue> Contact::getPendingHistoryItemsCopy() const {
    return historyItemsPending_.copy();
}

#define TOVIK_CONTACT_LIST(getter, setter, member)                                          \
    std::shared_ptr<Contact::HistoryItemQueue> Contact::getter() const { return member.get(); } \
    void Contact::setter(std::shared_ptr<HistoryItemQueue> items) { member.set(std::move(items)); }

TOVIK_CONTACT_LIST(pendingMessagesAll, setPendingMessagesAll, pendingMessagesAll_)
TOVIK_CONTACT_LIST(pendingMessagesNew, setPendingMessagesNew, pendingMessagesNew_)
TOVIK_CONTACT_LIST(historyItemsRetry, setHistoryItemsRetry, historyItemsRetry_)
TOVIK_CONTACT_LIST(historyItemsPending, setHistoryItemsPending, historyItemsPending_)
#undef TOVIK_CONTACT_LIST

// ---- Tunnel switch ----------------------------------------------------------------

void Contact::disableTunnel(bool disable) {
    std::lock_guard lock(objectSync_);
    if (disable) {
        ++tunnelDisable_;
    } else if (tunnelDisable_ > 0) {
        --tunnelDisable_;
    }
}

bool Contact::isTunnelEnabled() const { return tunnelDisable() == 0; }

int Contact::tunnelDisable() const {
    std::lock_guard lock(objectSync_);
    return tunnelDisable_;
}

// ---- Message times ----------------------------------------------------------------

void Contact::onSending() { lastOutgoingMessageTimestamp_ = kit::Clock::nowSinceReferenceDate(); }

void Contact::onReceiving() { lastIncomingMessageTimestamp_ = kit::Clock::nowSinceReferenceDate(); }

bool Contact::isReplying() const {
    double incoming = lastIncomingMessageTimestamp_;
    double outgoing = lastOutgoingMessageTimestamp_;
    if (incoming > outgoing) return true;
    double latest = std::max(incoming, outgoing);
    return kit::Clock::nowSinceReferenceDate() - latest < kReplyWindowSeconds;
}

}  // namespace tovik
