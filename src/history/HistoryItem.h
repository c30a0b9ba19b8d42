#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "contacts/LockedField.h"
#include "foundation/ContainerElement.h"

namespace tovik {

// One entry of the message history: the part that contacts and requests rely on.
// Contacts keep entries in their delivery lists and requests refer to one; neither
// owns what the entry stands for. The history kinds derive from this class and
// answer the delivery questions themselves.
//
// Entries are shared between threads: the id and the time are replaced as whole
// values, the flags are atomic.
class HistoryItem {
public:
    // Comparison of two entries: -1 the first sorts before the second, 0 the same,
    // 1 after. A missing entry counts as one without id or time.
    using CompareBlock = Comparator<std::shared_ptr<HistoryItem>>;

    HistoryItem() = default;
    virtual ~HistoryItem() = default;
    HistoryItem(const HistoryItem&) = delete;
    HistoryItem& operator=(const HistoryItem&) = delete;

    // The history id (32 characters, the key of the stored row); nullopt until set.
    std::optional<std::string> itemId() const { return itemId_.get(); }
    void setItemId(std::optional<std::string> itemId) { itemId_.set(std::move(itemId)); }

    // Time of the entry on the server clock, seconds since 1970; nullopt until set.
    std::optional<double> getTimestamp() const { return timestamp_.get(); }
    void setTimestamp(std::optional<double> seconds) { timestamp_.set(seconds); }

    // Kind code of the entry (4 a text alert, 0x40000 a location, ...).
    int32_t type() const { return type_; }
    void setType(int32_t type) { type_ = type; }

    // Whether the user was told of the entry already.
    bool notified() const { return notified_; }
    void setNotified(bool notified) { notified_ = notified; }

    // The entry arrived and was not looked at yet.
    bool isNewPending() const { return pendingNew_; }
    void setNewPending(bool pendingNew) { pendingNew_ = pendingNew; }

    // The inbox bits the entry needs at its recipient (0: no inbox holds it back).
    virtual int getInboxType() const { return 0; }
    // Delivery of the entry is still pending.
    virtual bool isPendingSend() const { return false; }
    // The entry waits for offline delivery.
    virtual bool isPendingOffline() const { return false; }

    // Order by item id: plain byte comparison, a missing id counting as "".
    static CompareBlock getCompareBlockId();
    // Order by time, earlier first; entries without a time sort after every entry
    // with one and the same as each other, so the order stays a strict weak order.
    static CompareBlock getCompareBlockTime();

private:
    LockedField<std::optional<std::string>> itemId_;
    LockedField<std::optional<double>> timestamp_;
    std::atomic<int32_t> type_{0};
    std::atomic<bool> notified_{false};
    std::atomic<bool> pendingNew_{false};
};

}  // namespace tovik
