#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

#include "media/CallAlertFilterEntry.h"

namespace tovik {

// The filter of repeated text alerts: an alert is a repeat while a remembered one
// is "the same alert" (CallAlertFilterEntry::compare answers 0); every entry is
// remembered for `timeout` seconds and swept after the question that follows its
// expiry. Because "the same" is no equivalence, the question walks every entry
// instead of searching a sorted list. Any thread; each question holds the lock.
class CallAlertFilter {
public:
    explicit CallAlertFilter(int timeout) : keepEntriesTimeout_(timeout) {}

    int timeout() const { return keepEntriesTimeout_; }

    // YES when no remembered entry matches. New and rememberIfNew: remembered (the
    // newest first); a repeat and forgetIfOld: the matching entry is forgotten.
    // Obsolete entries are swept afterwards.
    bool isAlertNew(const std::string& username, const std::string& author, const std::string& message,
                    double timestamp, int32_t iId, bool rememberIfNew, bool forgetIfOld);
    // Drops the obsolete entries.
    void inspect();
    void reset();
    std::size_t size() const;

private:
    const int keepEntriesTimeout_;
    mutable std::mutex mutex_;
    std::list<CallAlertFilterEntry> recent_;
};

}  // namespace tovik
