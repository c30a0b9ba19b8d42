/*
 * Turns the address book into titled sections, then finds out which entries belong to users of the
 * service. A load builds the sections; a search copies their addresses into two lists, and each
 * accepted reply either sends the next block or ends the search, which writes user names into the
 * entries and refills the first section. Titles and sections are parallel vectors, so the same
 * index must mean the same section in both. The lists are guarded by a mutex that is not
 * recursive: the matching and filtering steps expect it held, while sending a block and notifying
 * the delegate must happen after its release.
 */
#include "ptt/AddressbookHelper.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/addressbook/AddressBook.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace tovik {

namespace {

using nlohmann::json;

// The name display order of the last load of any helper: 0 first name first, 1 last
// name first; -1 before the first load with access.
std::atomic<int> nameDisplayOrder{-1};

bool hasText(const std::optional<std::string>& value) { return value && !value->empty(); }

// An absent value compares as empty text, so the comparators need no separate case for it.
std::string upper(const std::optional<std::string>& value) { return Utils::toUpperCase(value.value_or("")); }

int plainCompare(const std::string& a, const std::string& b) { return text::compareTo(a, b); }

// Two absent values are not equal here; otherwise entries without an address would match each
// other.
bool equalIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && text::equalsIgnoreCase(*a, *b);
}

// Phones are sent as digits and come back as the server keeps them: both sides are
// compared as digits.
bool samePhone(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (!hasText(a) || !hasText(b)) return false;
    // "555-01 23" and "5550123" both become 5550123 and match, while a number written with a
    // country prefix keeps the extra digits and does not. Without the empty test, two texts
    // holding no digit at all would match.
    const auto digits = StringHelper::filterDigits(*a);
    return !digits.empty() && digits == StringHelper::filterDigits(*b);
}

std::optional<std::string> nameOf(const std::optional<std::string>& name) {
    // The literal text "(null)" is treated as no name. An empty name passes through and is dealt
    // with by the callers' hasText checks.
    if (!name || *name == "(null)") return std::nullopt;
    return name;
}

// The one phone number of a person: the primary one, else the last mobile one,
// else the last unlabelled one seen before any mobile one.
std::optional<std::string> choosePhone(const std::vector<kit::AddressBookPhone>& phones) {
    // Unlabelled "1", mobile "2", unlabelled "3", mobile "4" gives "4": the first mobile number
    // replaces "1", mobileSeen shuts out "3", and the later mobile number wins. A primary number
    // anywhere in the list ends the loop at once. Numbers with another label are passed over, so a
    // person may end up with none.
    std::optional<std::string> chosen;
    bool mobileSeen = false;
    for (const auto& phone : phones) {
        if (phone.label == kit::AddressBook::kPrimaryPhoneLabel) return phone.value;
        if (phone.label == kit::AddressBook::kMobilePhoneLabel) {
            chosen = phone.value;
            mobileSeen = true;
        } else if (!hasText(phone.label) && !mobileSeen && !phone.value.empty()) {
            chosen = phone.value;
        }
    }
    return chosen;
}

std::optional<AddressBookEntry> entryOf(const kit::AddressBookPerson& person) {
    auto firstName = nameOf(person.firstName);
    auto lastName = nameOf(person.lastName);
    if (!firstName && !lastName) return std::nullopt;
    // A single name is moved to lastName, where the rest of the code expects it. An empty last
    // name counts as missing: first "Ann", last "" becomes last "Ann" and no first name.
    if (!hasText(lastName) && hasText(firstName)) {
        lastName = std::move(firstName);
        firstName.reset();
    }
    std::optional<std::string> email;
    for (const auto& value : person.emails) {
        if (!value.empty()) {
            email = value;
            break;
        }
    }
    auto phone = choosePhone(person.phones);
    // Without an address or number there is nothing to search the service with, so the person is
    // dropped.
    if (!email && !phone) return std::nullopt;
    return AddressBookEntry::initWithName(std::move(lastName), std::move(firstName), std::move(email), std::move(phone));
}

// The entries less those equal to an earlier one, in their order.
std::vector<AddressBookEntry> withoutDuplicates(const std::vector<AddressBookEntry>& entries) {
    // Positions are kept rather than pointers, because unique reallocates as it grows. Only
    // entries in the same hash bucket are compared, which spares comparing each entry with all the
    // others.
    std::unordered_map<std::size_t, std::vector<std::size_t>> kept;  // hash -> positions in unique
    std::vector<AddressBookEntry> unique;
    for (const auto& entry : entries) {
        auto& bucket = kept[entry.hash()];
        // isEqual is asked of the entry already kept, so it is that entry's absent values that
        // rule out a match.
        const bool duplicate = std::any_of(bucket.begin(), bucket.end(),
                                           [&](std::size_t position) { return unique[position].isEqual(entry); });
        if (duplicate) continue;
        bucket.push_back(unique.size());
        unique.push_back(entry);
    }
    return unique;
}

// The stable sort leaves entries that compare equal in the order they were read.
void sortEntries(std::vector<AddressBookEntry>& entries, const Comparator<AddressBookEntry>& compare) {
    std::stable_sort(entries.begin(), entries.end(), compare.less());
}

// The first character (UTF-8) of the text, upper-cased.
std::string initialOf(const std::string& name) {
    // The lead byte tells the length of the character: 0xC3, which starts "é", shifted right by 5
    // is 6, so two bytes are taken. A byte that can't start a character counts as one, and the min
    // below keeps a cut-off character within the text. The name must not be empty; load checks
    // that.
    const auto lead = static_cast<unsigned char>(name[0]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
    return Utils::toUpperCase(name.substr(0, std::min(length, name.size())));
}

// The values of a reply list as texts; an element that is no text counts as absent.
std::optional<std::string> textAt(const json& results, const char* key, std::size_t index) {
    const auto list = results.find(key);
    // The reply's lists may differ in length, so an index past the end of one reads as absent.
    if (list == results.end() || !list->is_array() || index >= list->size()) return std::nullopt;
    const auto& value = (*list)[index];
    return value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt;
}

// The next block of at most kBlockSize values, or none when nothing is left.
std::optional<std::vector<std::string>> nextBlock(const std::vector<std::string>& list, int32_t& left) {
    // left counts the unsent values at the end of the list, so the block starts at size minus
    // left. With 1200 values the blocks start at 0, 500 and 1000 and hold 500, 500 and 200; then
    // left is 0 and none is returned. left must never exceed the list's size, so list and counter
    // have to be replaced together.
    const auto n = std::min<std::size_t>(static_cast<std::size_t>(left), AddressbookHelper::kBlockSize);
    if (n == 0) return std::nullopt;
    const auto start = list.begin() + static_cast<std::ptrdiff_t>(list.size() - static_cast<std::size_t>(left));
    left -= static_cast<int32_t>(n);
    return std::vector<std::string>(start, start + static_cast<std::ptrdiff_t>(n));
}

}  // namespace

AddressbookHelper::AddressbookHelper() : QueueRunner(std::nullopt, "AddressbookHelper") {}

std::shared_ptr<AddressbookHelper> AddressbookHelper::create() {
    // The helper must be owned by a shared_ptr: the queued tasks reach it through weak_from_this
    // and would do nothing otherwise. Registration therefore follows construction instead of
    // happening in the constructor.
    auto helper = std::make_shared<AddressbookHelper>();
    Tovik::getClient()->addListener(helper);
    return helper;
}

int AddressbookHelper::getAddressBookAuthorization() { return kit::AddressBook::authorizationStatus(); }

bool AddressbookHelper::addressBookAccessAuthorized() { return getAddressBookAuthorization() > 2; }

// The callback is not told the outcome, so it has to ask addressBookAccessAuthorized itself.
void AddressbookHelper::requestAuthorization(const std::function<void()>& callback) {
    if (getAddressBookAuthorization() != 0) {
        TLOG_ERROR("[AddressBookHelper] requestAuthorization: No need to request, return");
        if (callback) callback();
        return;
    }
    TLOG_INFO("[AddressBookHelper] requestAuthorization: ABAddressBookRequestAccessWithCompletion");
    kit::AddressBook::requestAccess([callback](bool granted) {
        TLOG_INFO("[AddressBookHelper] requestAuthorization: ABAddressBookRequestAccessWithCompletion result: {}",
                  granted ? "YES" : "NO");
        // Posted, so the callback runs on the main thread whichever thread the completion arrives
        // on.
        if (callback) kit::DispatchQueue::main()->async(callback);
    });
}

Comparator<AddressBookEntry> AddressbookHelper::getCompareBlock() {
    // The order is read when the comparator is made, not when it compares: one obtained before a
    // load keeps its order afterwards. The initial -1 selects last name first.
    if (nameDisplayOrder == 0) {
        return [](const AddressBookEntry& a, const AddressBookEntry& b) {
            const bool aFirst = hasText(a.firstName);
            const bool bFirst = hasText(b.firstName);
            if (aFirst && bFirst) {
                const int byFirst = text::compareIgnoreCase(*a.firstName, *b.firstName);
                return byFirst != 0 ? byFirst : text::compareIgnoreCase(a.lastName.value_or(""), b.lastName.value_or(""));
            }
            // Entries with a first name come before those without: "Zoe Adams" sorts ahead of a
            // person known only as "Baker".
            if (aFirst != bFirst) return aFirst ? -1 : 1;
            return text::compareIgnoreCase(a.lastName.value_or(""), b.lastName.value_or(""));
        };
    }
    return [](const AddressBookEntry& a, const AddressBookEntry& b) {
        const int byLast = plainCompare(upper(a.lastName), upper(b.lastName));
        return byLast != 0 ? byLast : plainCompare(upper(a.firstName), upper(b.firstName));
    };
}

Comparator<AddressBookEntry> AddressbookHelper::getCompareBlockTovikUser() {
    return [](const AddressBookEntry& a, const AddressBookEntry& b) {
        return plainCompare(upper(a.tovikUserName), upper(b.tovikUserName));
    };
}

Comparator<AddressBookEntry> AddressbookHelper::getCompareBlockTovikUserDisplayName() {
    return [](const AddressBookEntry& a, const AddressBookEntry& b) {
        return plainCompare(upper(a.getDisplayName()), upper(b.getDisplayName()));
    };
}

void AddressbookHelper::setDelegate(std::weak_ptr<AddressBookDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// ---- Loading ----------------------------------------------------------------------

void AddressbookHelper::loadAddressBook() {
    if (!addressBookAccessAuthorized()) {
        notifyDelegate(kEventLoaded);
        return;
    }
    // The task holds only a weak reference, so waiting in the queue does not keep the helper
    // alive; if it is gone by then, the task does nothing. The other queued tasks follow the same
    // pattern.
    runAsync([weak = weak_from_this()] {
        if (const auto helper = weak.lock()) helper->load();
    });
}

void AddressbookHelper::load() {
    // A book already loaded is only announced again. Reading it afresh takes an unloadAddressBook
    // first.
    if (loaded_) {
        notifyDelegate(kEventLoaded);
        return;
    }
    const double start = kit::Clock::monotonic();
    {
        // The lock is released again before the slow reading starts, so accessors called meanwhile
        // answer empty sections instead of waiting.
        std::lock_guard lock(mutex_);
        phoneContacts_.clear();
        sectionTitles_.clear();
    }
    std::vector<AddressBookEntry> entries;
    const auto reader = kit::AddressBook::open();
    // loaded_ stays false on this path, so the next load tries again, although the delegate gets
    // the loaded event.
    if (!reader) {
        TLOG_ERROR("[AH] LoadAddressbook - the address book cannot be opened");
        notifyDelegate(kEventLoaded);
        return;
    }
    // Must be stored before the sorting and sectioning below, which both depend on it.
    nameDisplayOrder = reader->nameDisplayOrder();
    for (int source = 0; source < reader->sourceCount(); ++source) {
        const auto read = reader->peopleInSource(source);
        count_ = static_cast<int64_t>(read.people.size());
        TLOG_INFO("[AH] Addressbook has {} entries", count_.load());
        for (const auto& person : read.people) {
            if (auto entry = entryOf(person)) entries.push_back(std::move(*entry));
        }
        // An error ends the reading but not the load: people read so far, including those
        // delivered with the error, are still sorted and shown. The delegate gets the error event
        // first and the loaded event after it.
        if (read.error) {
            TLOG_ERROR("AddContactAddress Exception: {}", *read.error);
            Tovik::getApp().sendException(std::runtime_error(*read.error), "AddContactAddress Exception: " + *read.error);
            notifyDelegateOfError(*read.error);
            break;
        }
    }
    TLOG_INFO("[AH] It took {:.2f} seconds to parse the address book count:{} (before removing dups)",
              kit::Clock::monotonic() - start, entries.size());
    if (entries.size() >= 2) {
        // Duplicates go before sorting, so the copy that survives is the one read first across all
        // sources.
        entries = withoutDuplicates(entries);
        sortEntries(entries, getCompareBlock());
        TLOG_INFO("[AH] Count:{} (after removing dups)", entries.size());
    }
    const bool firstNameOrder = nameDisplayOrder == 0;
    {
        std::lock_guard lock(mutex_);
        // The found users' section is created even though it is empty: findTovikUsers skips index
        // 0 and filterList fills the front section, so the letters have to start at index 1.
        sectionTitles_.push_back(kFoundUsersSection);
        phoneContacts_.emplace_back();
        for (auto& entry : entries) {
            // The section letter comes from the name that leads in the display order, or from the
            // other one if that is missing. With first names first, "Ann Lee" goes under A and a
            // lone "Lee" under L.
            const auto& primary = firstNameOrder ? entry.firstName : entry.lastName;
            const auto& secondary = firstNameOrder ? entry.lastName : entry.firstName;
            const auto& name = hasText(primary) ? primary : secondary;
            // Reached when both names are present but empty, which entryOf lets through.
            if (!hasText(name)) {
                TLOG_ERROR("[AH] AddressbookHelper: Name field is empty");
                continue;
            }
            const auto initial = initialOf(*name);
            // All titles are searched, not just the last one, because an initial can come back:
            // with first names first, a lone "Aaron" sorts after "Zoe Adams" but still belongs in
            // the A section opened by "Ann Lee". New sections are appended in the order their
            // first entry turns up.
            const auto title = std::find(sectionTitles_.begin(), sectionTitles_.end(), initial);
            if (title == sectionTitles_.end()) {
                sectionTitles_.push_back(initial);
                phoneContacts_.push_back({std::move(entry)});
            } else {
                phoneContacts_[static_cast<std::size_t>(title - sectionTitles_.begin())].push_back(std::move(entry));
            }
        }
    }
    TLOG_INFO("[AH] It took {:.2f} seconds to load the addressbook", kit::Clock::monotonic() - start);
    // Set only after the sections are filled, so whoever sees loaded() true finds them in place.
    loaded_ = true;
    notifyDelegate(kEventLoaded);
}

// Runs on the serial queue, so it takes effect after a load already queued or running instead of
// clearing lists in the middle of it.
void AddressbookHelper::unloadAddressBook() {
    runAsync([weak = weak_from_this()] {
        const auto helper = weak.lock();
        if (!helper) return;
        std::lock_guard lock(helper->mutex_);
        helper->phoneContacts_.clear();
        helper->sectionTitles_.clear();
        // The optional lists become empty rather than none, so after an unload their accessors
        // answer an empty list.
        helper->tovikEmailList_ = std::vector<std::string>();
        helper->tovikPhoneList_ = std::vector<std::string>();
        helper->tovikUsers_ = std::vector<AddressBookEntry>();
        helper->filteredTovikUsers_ = std::vector<AddressBookEntry>();
        helper->emailArraySize_ = 0;
        helper->phoneArraySize_ = 0;
        // Ends a running search: a reply still on its way is dropped by the check in handleReply.
        helper->findingUsers_ = false;
        helper->loaded_ = false;
    });
}

// ---- Searching --------------------------------------------------------------------

void AddressbookHelper::findTovikUsers() {
    runAsync([weak = weak_from_this()] {
        const auto helper = weak.lock();
        if (!helper) return;
        helper->findingUsers_ = true;
        {
            std::lock_guard lock(helper->mutex_);
            std::vector<std::string> emails;
            std::vector<std::string> phones;
            // The first section holds users found before: their addresses went out then.
            for (std::size_t section = 1; section < helper->phoneContacts_.size(); ++section) {
                for (const auto& entry : helper->phoneContacts_[section]) {
                    if (entry.emailAddress) emails.push_back(*entry.emailAddress);
                    if (entry.phoneNumber) phones.push_back(StringHelper::filterDigits(*entry.phoneNumber));
                }
            }
            // Both counters start at the full list size, meaning nothing has been sent yet, and
            // are set under the same lock as the lists they index into.
            helper->emailArraySize_ = static_cast<int32_t>(emails.size());
            helper->phoneArraySize_ = static_cast<int32_t>(phones.size());
            helper->tovikEmailList_ = std::move(emails);
            helper->tovikPhoneList_ = std::move(phones);
            helper->tovikUsers_ = std::vector<AddressBookEntry>();
        }
        // Called outside the block above because it takes the mutex itself; calling it with the
        // lock held would deadlock. It is called even when both lists are empty, so the search
        // still ends through a reply.
        helper->sendBlockToServer();
    });
}

void AddressbookHelper::sendBlockToServer() {
    std::optional<std::vector<std::string>> emails;
    std::optional<std::vector<std::string>> phones;
    {
        std::lock_guard lock(mutex_);
        // The two lists advance independently. With 700 e-mail addresses and 30 numbers, the first
        // request carries 500 and 30, the second 200 and no numbers.
        emails = nextBlock(tovikEmailList_.value_or(std::vector<std::string>()), emailArraySize_);
        phones = nextBlock(tovikPhoneList_.value_or(std::vector<std::string>()), phoneArraySize_);
    }
    // Each block replaces the id, so a late reply to an earlier block or search no longer matches
    // in onEvent.
    pendingRequestId_ = Tovik::getClient()->findUsersWithEmailAddresses(emails, phones);
}

// Unlike the path through onEvent, this one compares no request id; only a running search is
// required. The results are copied into the task, so the caller's object may go away.
void AddressbookHelper::processFindUsers(const json& results) {
    runAsync([weak = weak_from_this(), results] {
        if (const auto helper = weak.lock()) helper->handleReply(results);
    });
}

void AddressbookHelper::handleReply(const json& results) {
    // Also guards the dereferences of tovikUsers_ below: findingUsers_ is set only by the task
    // that creates that list.
    if (!findingUsers_) return;
    const auto own = Tovik::getClient()->username();
    // A reply that is no object, or has no user list, counts as a block without users, and the
    // search goes on.
    const auto users = results.is_object() ? results.find("userslist") : results.end();
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        if (users != results.end() && users->is_array()) {
            for (std::size_t i = 0; i < users->size(); ++i) {
                const auto name = textAt(results, "userslist", i);
                // The client's own user name is left out of the results.
                if (!name || text::equalsIgnoreCase(*name, own)) continue;
                auto found = AddressBookEntry::initWithName(std::nullopt, std::nullopt,
                                                            textAt(results, "emailaddresses", i),
                                                            textAt(results, "phonenumbers", i));
                found.tovikUserName = name;
                // The reply carries only addresses, so the person's names are taken from the
                // matching book entry; without a match they stay absent.
                if (const auto entry = matchingEntry(found)) {
                    found.firstName = entry->firstName;
                    found.lastName = entry->lastName;
                }
                tovikUsers_->push_back(std::move(found));
            }
        }
        // The counters were lowered when the blocks went out, so zero in both means this reply
        // answered the last block.
        more = emailArraySize_ > 0 || phoneArraySize_ > 0;
    }
    if (more) {
        sendBlockToServer();
        return;
    }
    finishSearch();
    notifyDelegate(kEventSearchFinished);
}

void AddressbookHelper::finishSearch() {
    findingUsers_ = false;
    std::lock_guard lock(mutex_);
    // With nobody found, the sections and the filtered list stay as they were.
    if (tovikUsers_->empty()) return;
    // Sorting by user name also settles which user wins when several share an address, since the
    // lookups return the first match.
    sortEntries(*tovikUsers_, getCompareBlockTovikUser());
    updateAddressBookWithTovikUsers();
    showTovikUsersInAddressBook();
    filterList();
}

void AddressbookHelper::updateAddressBookWithTovikUsers() {
    for (auto& section : phoneContacts_) {
        for (auto& entry : section) {
            if (hasText(entry.emailAddress)) {
                if (auto name = getTovikUserWithEmail(*entry.emailAddress); hasText(name)) entry.tovikUserName = name;
            }
            // The phone lookup comes second and overwrites: if the e-mail address leads to "ann"
            // and the number to "bob", the entry ends up with "bob". Where neither finds a user,
            // an earlier name stays.
            if (hasText(entry.phoneNumber)) {
                if (auto name = getTovikUserWithPhone(*entry.phoneNumber); hasText(name)) entry.tovikUserName = name;
            }
        }
    }
}

void AddressbookHelper::showTovikUsersInAddressBook() const {
    for (const auto& section : phoneContacts_) {
        for (const auto& entry : section) {
            if (entry.tovikUserName) TLOG_VERBOSE("[AH] found user {}", *entry.tovikUserName);
        }
    }
}

void AddressbookHelper::filterList() {
    filteredTovikUsers_ = std::vector<AddressBookEntry>();
    // After an unload there is no section to fill, and the filtered list stays empty too.
    if (phoneContacts_.empty()) return;
    const auto contacts = Tovik::getClient()->getContactList()->getContacts();
    const auto compare = Contact::getCompareBlock();
    // A new search finds every user again, so the section starts over.
    auto& foundSection = phoneContacts_.front();
    foundSection.clear();
    for (const auto& user : *tovikUsers_) {
        // The contacts are searched with their own comparator, which needs a User to compare with,
        // so one is made from the bare name. Users already among the contacts are skipped.
        const auto probe = User::initWithName(user.tovikUserName.value_or(""));
        if (contacts->sortedIndex(compare, probe) != kNotFound) continue;
        filteredTovikUsers_->push_back(user);
        foundSection.push_back(user);
    }
    // Only the section is put in name display order; the filtered list keeps the user name order
    // from finishSearch.
    sortEntries(foundSection, getCompareBlock());
}

// ---- Matching and lookups ---------------------------------------------------------

std::optional<AddressBookEntry> AddressbookHelper::matchingEntry(const AddressBookEntry& user) const {
    std::optional<AddressBookEntry> match;
    // The break leaves only the current section, so the later ones are still read. There a phone
    // number no longer counts once something has matched, but an e-mail match still replaces the
    // earlier one: a phone match under B gives way to an e-mail match under K.
    for (const auto& section : phoneContacts_) {
        for (const auto& entry : section) {
            const bool byEmail = hasText(entry.emailAddress) && hasText(user.emailAddress) &&
                                 equalIgnoringCase(entry.emailAddress, user.emailAddress);
            const bool byPhone = !match && samePhone(entry.phoneNumber, user.phoneNumber);
            if (byEmail || byPhone) {
                match = entry;
                break;
            }
        }
    }
    return match;
}

std::optional<std::string> AddressbookHelper::getTovikUserWithEmail(const std::string& email) const {
    for (const auto& user : *tovikUsers_) {
        if (user.emailAddress && text::equalsIgnoreCase(*user.emailAddress, email)) return user.tovikUserName;
    }
    return std::nullopt;
}

std::optional<std::string> AddressbookHelper::getTovikUserWithPhone(const std::string& phone) const {
    for (const auto& user : *tovikUsers_) {
        if (samePhone(user.phoneNumber, phone)) return user.tovikUserName;
    }
    return std::nullopt;
}

std::optional<AddressBookEntry> AddressbookHelper::getTovikUserAddresBookEntry(const AddressBookEntry& user) {
    std::optional<AddressBookEntry> match;
    // Waits for the tasks queued ahead, so a lookup made during a load answers from the finished
    // sections. Capturing by reference works because runSync returns only after the task has run.
    // The caller must not hold mutex_, which the task locks.
    runSync([&] {
        std::lock_guard lock(mutex_);
        match = matchingEntry(user);
    });
    return match;
}

std::optional<json> AddressbookHelper::getDetailsFromTovikUser(const std::string& username) {
    std::optional<json> details;
    runSync([&] {
        std::lock_guard lock(mutex_);
        // None before the first search or unload has created the list.
        if (!tovikUsers_) return;
        for (const auto& user : *tovikUsers_) {
            if (hasText(user.tovikUserName) && text::equalsIgnoreCase(*user.tovikUserName, username)) {
                // Both keys are always present; an absent address or number becomes an empty text.
                details = json{{"email", user.emailAddress.value_or("")}, {"phone", user.phoneNumber.value_or("")}};
                return;
            }
        }
    });
    return details;
}

std::optional<AddressBookEntry> AddressbookHelper::getAddressBookEntryForTovikUser(const std::string& username) {
    std::optional<AddressBookEntry> found;
    runSync([&] {
        std::lock_guard lock(mutex_);
        // The found users' section comes first, so a user listed there is returned from it rather
        // than from a letter section.
        for (const auto& section : phoneContacts_) {
            for (const auto& entry : section) {
                if (hasText(entry.tovikUserName) && text::equalsIgnoreCase(*entry.tovikUserName, username)) {
                    found = entry;
                    return;
                }
            }
        }
    });
    // The log goes out with problem reports: the user name only, none of the
    // person's details.
    if (found) TLOG_INFO("[AH] getAddressBookEntryForTovikUser: found {}", username);
    return found;
}

// ---- Events and the delegate ------------------------------------------------------

void AddressbookHelper::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    if (const auto result = std::dynamic_pointer_cast<const FindUsersResultEvent>(event)) {
        // Spares queuing a task when no search is on. handleReply checks again, as an unload may
        // run in between.
        if (!findingUsers_) return;
        // Only the reply to this helper's own request; checked on the queue, after
        // the request id was stored.
        runAsync([weak = weak_from_this(), requestId = result->requestId(), results = result->results()] {
            const auto helper = weak.lock();
            if (helper && helper->pendingRequestId_ == requestId) helper->handleReply(results);
        });
        return;
    }
    // Hub errors are passed on whether or not a search is running.
    if (event->type() == EVENT_ERROR) {
        TLOG_ERROR("[AH] Error {}", event->toString());
        notifyDelegateOfError(event->toString());
    }
}

void AddressbookHelper::notifyDelegate(int32_t event) { post(event, ""); }

void AddressbookHelper::notifyDelegateOfError(const std::string& message) { post(kEventError, message); }

void AddressbookHelper::post(int32_t event, const std::string& message) {
    std::weak_ptr<AddressBookDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        // Copied under the lock and used after its release, so the delegate may call the accessors
        // or setDelegate without deadlocking.
        delegate = delegate_;
    }
    if (delegate.expired()) return;
    // Posted even from the main thread, so the delegate is never called from inside the call that
    // caused the event. Both ends are locked again on arrival, since either may be gone by then.
    kit::DispatchQueue::main()->async([weak = weak_from_this(), delegate, event, message] {
        const auto helper = weak.lock();
        const auto owner = delegate.lock();
        if (helper && owner) owner->addressbookHelper(*helper, event, message);
    });
}

// ---- Accessors --------------------------------------------------------------------

int32_t AddressbookHelper::emailArraySize() const {
    std::lock_guard lock(mutex_);
    return emailArraySize_;
}

int32_t AddressbookHelper::phoneArraySize() const {
    std::lock_guard lock(mutex_);
    return phoneArraySize_;
}

std::vector<std::string> AddressbookHelper::sectionTitles() const {
    std::lock_guard lock(mutex_);
    return sectionTitles_;
}

// Titles and sections are fetched under separate locks, so a load or unload between the two calls
// can change what an index refers to.
std::vector<std::vector<AddressBookEntry>> AddressbookHelper::phoneContacts() const {
    std::lock_guard lock(mutex_);
    return phoneContacts_;
}

std::optional<std::vector<AddressBookEntry>> AddressbookHelper::getFilteredList() const {
    std::lock_guard lock(mutex_);
    return filteredTovikUsers_;
}

// The whole list of the latest search, including what has already been sent.
std::optional<std::vector<std::string>> AddressbookHelper::tovikEmailList() const {
    std::lock_guard lock(mutex_);
    return tovikEmailList_;
}

std::optional<std::vector<std::string>> AddressbookHelper::tovikPhoneList() const {
    std::lock_guard lock(mutex_);
    return tovikPhoneList_;
}

// During a search this grows with each reply, in order of arrival; sorting by user name comes only
// at the end.
std::optional<std::vector<AddressBookEntry>> AddressbookHelper::tovikUsers() const {
    std::lock_guard lock(mutex_);
    return tovikUsers_;
}

}  // namespace tovik
