#pragma once

#include <memory>
#include <string>

#include "foundation/ContainerElement.h"

#include "contacts/UserModerationEntry.h"

namespace tovik {

// A user muted in a channel.
class MutedUserEntry : public UserModerationEntry {
public:
    using CompareBlock = Comparator<std::shared_ptr<MutedUserEntry>>;

    MutedUserEntry(std::string user, std::string mutedBy, double timeMuted)
        : UserModerationEntry(std::move(user), std::move(mutedBy), timeMuted) {}

    static std::shared_ptr<MutedUserEntry> initWithUser(std::string user, std::string mutedBy,
                                                        double timeMuted) {
        return std::make_shared<MutedUserEntry>(std::move(user), std::move(mutedBy), timeMuted);
    }

    // Who muted the user; may be empty.
    const std::string& mutedBy() const { return by_; }
    void setMutedBy(std::string name) { by_ = std::move(name); }
    // Seconds since 1970 when the mute was set.
    double timeMuted() const { return time_; }
    void setTimeMuted(double seconds) { time_ = seconds; }

    static CompareBlock getCompareBlock() { return userOrder<MutedUserEntry>(); }
};

}  // namespace tovik
