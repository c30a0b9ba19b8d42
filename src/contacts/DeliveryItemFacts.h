#pragma once

#include "foundation/ContainerElement.h"
#include "kit/ProcessSlot.h"

#include <memory>
#include <optional>
#include <string>

namespace tovik {

class HistoryItem;

// What a contact's delivery lists (unread, retry and pending) read and mark on the
// history entries they hold: the entries' two orders, their id, kind, inbox bits and
// delivery answers, and the notified and new flags. The history installs it when its
// first entry is made, so it is there whenever an entry is at hand. Any thread.
class DeliveryItemFacts {
public:
    using Order = Comparator<std::shared_ptr<HistoryItem>>;

    virtual ~DeliveryItemFacts() = default;
    // By item id (HistoryItem::getCompareBlockId): the order every list keeps.
    virtual Order compareById() const = 0;
    // By time (HistoryItem::getCompareBlockTime): the order retries are handed out in.
    virtual Order compareByTime() const = 0;
    virtual std::optional<std::string> itemId(const HistoryItem& item) const = 0;
    // The kind code (HistoryItemKind).
    virtual int type(const HistoryItem& item) const = 0;
    virtual int inboxType(const HistoryItem& item) const = 0;
    virtual bool isPendingSend(const HistoryItem& item) const = 0;
    virtual bool isPendingOffline(const HistoryItem& item) const = 0;
    virtual bool notified(const HistoryItem& item) const = 0;
    virtual void setNotified(HistoryItem& item, bool notified) const = 0;
    virtual void setNewPending(HistoryItem& item, bool newPending) const = 0;

    // Replaces the process-wide facts.
    static void install(std::shared_ptr<DeliveryItemFacts> facts) { kit::ProcessSlot<DeliveryItemFacts>::set(std::move(facts)); }
    // nullptr only while no history entry was ever made.
    static std::shared_ptr<DeliveryItemFacts> installed() { return kit::ProcessSlot<DeliveryItemFacts>::get(); }
};

}  // namespace tovik
