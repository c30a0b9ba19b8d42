#include "app/Recents.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "hub/Tovik.h"

#include <algorithm>

namespace tovik {

namespace {
struct RecentsList {
    std::mutex mutex;
    std::vector<RecentEntry> entries;
};
RecentsList& list() {
    static auto* instance = new RecentsList();  // lives for the process
    return *instance;
}
}  // namespace

void Recents::add(const std::shared_ptr<Contact>& contact, double date) {
    if (!contact) return;
    std::lock_guard lock(list().mutex);
    auto& entries = list().entries;
    std::erase_if(entries, [&](const RecentEntry& entry) { return entry.contact->equals(contact); });
    entries.push_back({contact, date, {}});
}

void Recents::updateEntry(const std::shared_ptr<Contact>& contact, const std::string& historyId) {
    if (!contact) return;
    std::lock_guard lock(list().mutex);
    for (auto& entry : list().entries) {
        if (entry.contact->equals(contact)) entry.historyId = historyId;
    }
}

std::vector<RecentEntry> Recents::getRecents() {
    std::vector<RecentEntry> copy;
    {
        std::lock_guard lock(list().mutex);
        copy = list().entries;
    }
    const auto contacts = Tovik::getClient()->getContactList();
    for (auto& entry : copy) {
        if (auto live = contacts->find(entry.contact)) entry.contact = live;
    }
    return copy;
}

Comparator<RecentEntry> Recents::getReCompare() {
    return [](const RecentEntry& a, const RecentEntry& b) { return a.date > b.date ? -1 : a.date < b.date ? 1 : 0; };
}

}  // namespace tovik
