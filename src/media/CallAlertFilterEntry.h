#pragma once

#include <cstdint>
#include <string>

namespace tovik {

// One remembered text alert of CallAlertFilter. A plain record.
struct CallAlertFilterEntry {
    CallAlertFilterEntry() = default;
    CallAlertFilterEntry(double timestamp, std::string username, std::string author, std::string message, int32_t iId,
                         int32_t timeout);

    void set(double timestamp, std::string username, std::string author, std::string message, int32_t iId,
             int32_t timeout);
    void reset();
    // Older than its window, by the clock in seconds since the reference date.
    bool isObsolete() const;

    // -1, 0 or 1: user and author names without regard to case, then the ids when
    // both have one, else the texts, and for equal texts the times. 0 means "the same
    // alert": two entries with equal texts and no ids are the same when their times
    // are no further apart than the larger window, so 0 is no equivalence (a ~ b and
    // b ~ c leave a and c apart) and no sort or binary search may rely on it.
    static int compare(const CallAlertFilterEntry& a, const CallAlertFilterEntry& b);

    double timestamp = 0;  // seconds since the reference date
    std::string username;
    std::string author;
    std::string message;
    int32_t iId = 0;      // the sender's message id; 0 or less for none
    int32_t timeout = 0;  // seconds, never negative
};

}  // namespace tovik
