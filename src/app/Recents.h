#pragma once

#include "foundation/ContainerElement.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

class Contact;

// One contact talked with lately, and when (seconds since 1970).
struct RecentEntry {
    std::shared_ptr<Contact> contact;
    double date = 0;
};

// The recents list: the contacts talked with lately. Least form: the list as the
// message flows fill it, with a copy resolved to the live contacts, kept per
// account under its ".recents" entry. Any thread.
class Recents {
public:
    // Keeps the entry; a contact already listed has its entry replaced.
    static void add(const std::shared_ptr<Contact>& contact, double date);
    // A copy of the entries, each contact replaced by the contact list's own
    // instance when the list holds it.
    static std::vector<RecentEntry> getRecents();
    // Replaces the list with the active account's stored one; entries whose contact
    // the contact list lacks are left out.
    static void loadRecents();
    // Stores the list under the active account's entry; changed only words the log.
    static void saveRecents(bool changed);
    // Newest first by date.
    static Comparator<RecentEntry> getReCompare();

    Recents() = delete;
};

}  // namespace tovik
