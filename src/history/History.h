#pragma once

#include <memory>

namespace tovik {

class HistoryItem;

// The message history of the active account, as the presentation helpers use it.
// Least form: the history subsystem implements it.
class History {
public:
    virtual ~History() = default;
    // NO when the item is missing or already in that state; otherwise sets the read
    // flag, updates the stored item and answers YES.
    virtual bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>& item, bool isRead) = 0;
};

}  // namespace tovik
