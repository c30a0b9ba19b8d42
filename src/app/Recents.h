#pragma once

#include "foundation/ContainerElement.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik {

class Contact;

// One contact talked with lately, and when (seconds since 1970).
struct RecentEntry {
    std::shared_ptr<Contact> contact;
    double date = 0;
    // The history entry the row shows; empty for none.
    std::string historyId;
};

// The recents list: the contacts talked with lately. Least form: the list as the
// message flows fill it, with a copy resolved to the live contacts. Any thread.
class Recents {
public:
    // Keeps the entry; a contact already listed has its entry replaced.
    static void add(const std::shared_ptr<Contact>& contact, double date);
    // Points the contact's row at the history entry; a contact without a row
    // changes nothing.
    static void updateEntry(const std::shared_ptr<Contact>& contact, const std::string& historyId);
    // A copy of the entries, each contact replaced by the contact list's own
    // instance when the list holds it.
    static std::vector<RecentEntry> getRecents();
    // Newest first by date.
    static Comparator<RecentEntry> getReCompare();

    Recents() = delete;
};

}  // namespace tovik
