#pragma once

#include "audio/JBStat.h"

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace tovik {

// The senders' records by sender key. Keys come from the service, so the table is
// bounded: beyond kCapacity senders the least recently seen one is dropped and
// starts again from the default length; a message that holds its record keeps it.
// Any thread.
class JitterSenderTable {
public:
    static constexpr size_t kCapacity = 1000;

    // The sender's record, made with defaultLength (seconds) on first sight; the
    // sender becomes the most recently seen.
    std::shared_ptr<JBStat> statFor(const std::string& senderKey, double defaultLength);
    size_t size() const;

private:
    using Entry = std::pair<std::string, std::shared_ptr<JBStat>>;

    mutable std::mutex mutex_;
    std::list<Entry> recency_;  // most recently seen first
    std::unordered_map<std::string, std::list<Entry>::iterator> bySender_;
};

}  // namespace tovik
