/*
 * Keeps one process-wide list of contacts and dates behind a mutex, and moves it to and from a
 * JSON array in persistent storage. Additions change the shared list; readers get a copy whose
 * contacts are then looked up in the contact list. Loading and saving both name the storage entry
 * from the active account, so one must be set before either runs. The lock is not held for storage
 * or contact-list lookups.
 */
#include "app/Recents.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/StringHelper.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "signin/AccountManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tovik {

namespace {
// Holds no null contact: add refuses one and loadRecents skips items that resolve to none, so the
// loops below dereference entry.contact unchecked.
struct RecentsList {
    std::mutex mutex;
    std::vector<RecentEntry> entries;
};
RecentsList& list() {
    static auto* instance = new RecentsList();  // lives for the process
    return *instance;
}
std::string storedName() {
    return StringHelper::md5hex(AccountManager::getActiveAccount()->getFullName()) + ".recents";
}
}  // namespace

void Recents::add(const std::shared_ptr<Contact>& contact, double date) {
    if (!contact) return;
    std::lock_guard lock(list().mutex);
    auto& entries = list().entries;
    // The new entry goes to the end, so the list is in the order of adding, not of dates.
    std::erase_if(entries, [&](const RecentEntry& entry) { return entry.contact->equals(contact); });
    entries.push_back({contact, date});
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

void Recents::loadRecents() {
    // With exceptions off, malformed text parses to a discarded value that is no array, so the
    // list ends up empty.
    const auto stored = nlohmann::json::parse(PersistentStorageImpl::getInstance()->getString(storedName()), nullptr,
                                              false);
    const auto contacts = Tovik::getClient()->getContactList();
    std::vector<RecentEntry> entries;
    if (stored.is_array()) {
        for (const auto& item : stored) {
            if (!item.is_object()) continue;
            const auto contact = contacts->getContact(item.value("name", ""), item.value("type", 0));
            if (contact) entries.push_back({contact, item.value("date", 0.0)});
        }
    }
    std::lock_guard lock(list().mutex);
    list().entries = std::move(entries);
}

void Recents::saveRecents(bool changed) {
    nlohmann::json stored = nlohmann::json::array();
    {
        std::lock_guard lock(list().mutex);
        for (const auto& entry : list().entries)
            stored.push_back({{"name", entry.contact->name().value_or("")},
                              {"type", entry.contact->cType()},
                              {"date", entry.date}});
    }
    TLOG_DEBUG("[RE] Saving {} recents{}", stored.size(), changed ? " (changed)" : "");
    PersistentStorageImpl::getInstance()->put(storedName(), stored.dump());
}

Comparator<RecentEntry> Recents::getReCompare() {
    // Dates 200 and 100 give -1, which puts the later one first; equal dates give 0.
    return [](const RecentEntry& a, const RecentEntry& b) { return a.date > b.date ? -1 : a.date < b.date ? 1 : 0; };
}

}  // namespace tovik
