#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovik {

class Contact;
class HistoryItem;

// What a history query found: how many entries matched, and the newest of them,
// oldest first.
struct HistorySnapshot {
    int64_t total = 0;
    std::vector<std::shared_ptr<HistoryItem>> items;
};

// The message history of the active account, as the presentation helpers and the
// watch use it. Least form: the history subsystem implements it.
class History {
public:
    virtual ~History() = default;
    // NO when the item is missing or already in that state; otherwise sets the read
    // flag, updates the stored item and answers YES.
    virtual bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>& item, bool isRead) = 0;
    // The store is still reading its entries.
    virtual bool isLoading() const = 0;
    // The newest `count` entries of the contact (of every contact for nullptr);
    // nullptr when the count is below 1.
    virtual std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>& contact, int count) = 0;
};

}  // namespace tovik
