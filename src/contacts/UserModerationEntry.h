#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "foundation/ContainerElement.h"

namespace tovik {

// One user blocked or muted in a channel: who did it, when, and until when. The
// shape that BlockedUserEntry and MutedUserEntry share; the user name is the
// identity, compared ignoring case, and entries of the two kinds are never equal.
// A plain value record: the lists that hold entries lock themselves.
class UserModerationEntry {
public:
    virtual ~UserModerationEntry() = default;

    const std::string& user() const { return user_; }
    void setUser(std::string user) { user_ = std::move(user); }
    // Seconds since 1970 when the block or mute ends; -1 for none; 0 until set.
    double releaseTime() const { return releaseTime_; }
    void setReleaseTime(double seconds) { releaseTime_ = seconds; }
    bool selected() const { return selected_; }
    void setSelected(bool selected) { selected_ = selected; }

    // Same kind of entry and the same user ignoring case.
    bool isEqual(const UserModerationEntry& other) const;
    bool operator==(const UserModerationEntry& other) const { return isEqual(other); }
    std::size_t hash() const;

protected:
    UserModerationEntry(std::string user, std::string by, double time);

    // Order of a channel's list of one kind of entry: user names ignoring case; a
    // missing entry sorts after the others.
    template <class Entry>
    static Comparator<std::shared_ptr<Entry>> userOrder() {
        return [](const std::shared_ptr<Entry>& a, const std::shared_ptr<Entry>& b) {
            return compareUsers(a.get(), b.get());
        };
    }

    std::string by_;
    double time_ = 0;  // seconds since 1970

private:
    static int compareUsers(const UserModerationEntry* a, const UserModerationEntry* b);

    std::string user_;
    double releaseTime_ = 0;
    bool selected_ = false;
};

}  // namespace tovik
