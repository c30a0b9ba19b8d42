#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/RecentEntry.h"

namespace tovik {

class Contact;

// Dated rows newest first, rows without a date after them.
void sortNewestFirst(std::vector<RecentEntry>& rows);

// Rows of one recents list under their own lock, which is re-entrant: a load holds
// it around the reload, which takes it again.
struct RecentsRows {
    mutable std::recursive_mutex lock;
    std::vector<RecentEntry> rows;

    // The first row whose contact has exactly the name; -1 when none.
    int64_t indexOfContact(const std::string& name) const;
    // Dated rows newest first, rows without a date after them, then the row of the
    // contact being heard (when listed) moved to the top.
    void sortWithHeardOnTop(const std::shared_ptr<Contact>& heard);
};

}  // namespace tovik
