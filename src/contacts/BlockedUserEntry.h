/*
 * Adds block-specific names to the user, author and time kept by UserModerationEntry. The class
 * has no fields of its own: its accessors read and write the base's by_ and time_, and its order
 * comes from the shared userOrder template.
 */
#pragma once

#include <memory>
#include <string>

#include "foundation/ContainerElement.h"

#include "contacts/UserModerationEntry.h"

namespace tovik {

// A user blocked in a channel.
class BlockedUserEntry : public UserModerationEntry {
public:
    using CompareBlock = Comparator<std::shared_ptr<BlockedUserEntry>>;

    BlockedUserEntry(std::string user, std::string blockedBy, double timeBlocked)
        : UserModerationEntry(std::move(user), std::move(blockedBy), timeBlocked) {}

    static std::shared_ptr<BlockedUserEntry> initWithUser(std::string user, std::string blockedBy,
                                                          double timeBlocked) {
        return std::make_shared<BlockedUserEntry>(std::move(user), std::move(blockedBy),
                                                  timeBlocked);
    }

    // Who blocked the user; may be empty.
    const std::string& blockedBy() const { return by_; }
    void setBlockedBy(std::string name) { by_ = std::move(name); }
    // Seconds since 1970 when the block was set.
    double timeBlocked() const { return time_; }
    // Used when a user already in a channel's blocked list is added again: the held entry stays
    // and takes the new time.
    void setTimeBlocked(double seconds) { time_ = seconds; }

    static CompareBlock getCompareBlock() { return userOrder<BlockedUserEntry>(); }
};

}  // namespace tovik
