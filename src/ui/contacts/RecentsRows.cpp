/*
 * Keeps one recents list in order and finds rows in it by contact name. Both methods take the
 * list's own lock for the whole call.
 */
#include "ui/contacts/RecentsRows.h"

#include <algorithm>

#include "contacts/Contact.h"
#include "hub/Recents.h"

namespace tovik {

void sortNewestFirst(std::vector<RecentEntry>& rows) {
    const auto compare = Recents::getReCompare();
    std::sort(rows.begin(), rows.end(), compare.less());
}

int64_t RecentsRows::indexOfContact(const std::string& name) const {
    std::lock_guard guard(lock);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].contact && rows[i].contact->name() == name) return static_cast<int64_t>(i);
    return -1;
}

void RecentsRows::sortWithHeardOnTop(const std::shared_ptr<Contact>& heard) {
    std::lock_guard guard(lock);
    sortNewestFirst(rows);
    if (!heard) return;
    const auto name = heard->name();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const RecentEntry& row) { return row.contact && row.contact->name() == name; });
    // Only the rows above the found one shift, each down by one: A, B, C with C heard becomes C,
    // A, B.
    if (found != rows.end()) std::rotate(rows.begin(), found, found + 1);
}

}  // namespace tovik
