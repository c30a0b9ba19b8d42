/*
 * Keeps one account's recents rows in memory and stores them under that account's key. The methods
 * work on one process-wide State: loadRecents() fills it for the active account, later changes
 * mark it dirty, and saveRecents() writes it only while the account it was loaded for is still the
 * active one. Rows are read and changed under objectSync, and announcements to the watch and the
 * hub follow once a method has released it. Readers get copies of the rows, so they need no lock.
 */
#include "hub/Recents.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "hub/RecentsFile.h"
#include "contacts/Channel.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/PersistentStorageImpl.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "foundation/Version.h"
#include "hub/ApplicationShell.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "signin/AccountManager.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

namespace {

using Rows = std::vector<std::shared_ptr<RecentEntry>>;

struct State {
    // Recursive because addEntry() and saveRecents(bool) call on into methods that lock it again.
    // Where both mutexes are needed, objectBackgroundSync is taken first; keep that order.
    std::recursive_mutex objectSync;
    std::mutex objectBackgroundSync;
    Rows rows;                                    // under objectSync
    std::shared_ptr<AccountEntry> activeAccount;  // under objectSync; the rows' account
    bool dirty = false;                           // under objectSync
    double lastSaveTime = 0;                      // under objectSync; since 2001-01-01
};

State& state() {
    // The static pointer is set up once even when first calls race, and as the object is not
    // deleted its mutexes outlast static destruction at exit.
    static auto* instance = new State();  // lives for the process
    return *instance;
}

// Two missing accounts count as the same, and one missing as different.
bool sameAccount(const std::shared_ptr<AccountEntry>& a, const std::shared_ptr<AccountEntry>& b) {
    if (!a || !b) return !a && !b;
    return a->sameAccount(b->username(), b->network());
}

std::string describe(const std::shared_ptr<AccountEntry>& account) {
    return account ? account->username() + ":" + account->network() : std::string(":");
}

// Matches by equals(), since the caller may hold another object for the same contact. The iterator
// is good only while objectSync is held and the rows are not added to or erased.
Rows::iterator findRow(Rows& rows, const std::shared_ptr<Contact>& contact) {
    return std::find_if(rows.begin(), rows.end(),
                        [&](const auto& row) { return row->contact && row->contact->equals(contact); });
}

// Writes the rows under the account's key; the caller holds objectSync.
void writeRows(State& s, const AccountEntry& account) {
    const auto key = RecentsFile::key(account);
    TLOG_INFO("Recents: saveRecents UserName: {} filename [ {} ]", account.username(), key);
    PersistentStorageImpl::getInstance()->putWithDictionary(key, RecentsFile::serialize(s.rows));
    s.lastSaveTime = kit::Clock::nowSinceReferenceDate();
    s.dirty = false;
}

bool signedIn() { return Tovik::getClient()->signedIn(); }

}  // namespace

void Recents::loadRecents() {
    State& s = state();
    std::lock_guard lock(s.objectSync);
    const auto active = AccountManager::getActiveAccount();
    // Rows already loaded for this account stay: reading the file again would lose changes not yet
    // saved.
    if (s.activeAccount && sameAccount(s.activeAccount, active)) {
        TLOG_ERROR("Recents: loadRecents - Not re-loading recents of {} with {}", describe(s.activeAccount),
                   describe(active));
        return;
    }
    // Rows a refused save left dirty belong to the account they were loaded for.
    if (s.dirty && s.activeAccount && !s.activeAccount->username().empty()) writeRows(s, *s.activeAccount);
    // Set before the early returns, so that an account with nothing stored starts with no rows and
    // can still be saved later.
    s.activeAccount = active;
    s.rows.clear();
    if (!active) return;
    const auto key = RecentsFile::key(*active);
    TLOG_INFO("Recents: loadRecents Username: {} filename [ {} ]", active->username(), key);
    const auto stored = PersistentStorageImpl::getInstance()->getDictionary(key);
    if (!stored) return;
    for (auto& row : RecentsFile::parse(*stored)) {
        // Swaps the parsed contact for the live one where the contact list has it. An unknown
        // contact comes back unchanged, so only rows without a contact are left out.
        row->contact = getRealContact(row->contact);
        if (row->contact) s.rows.push_back(std::move(row));
    }
}

void Recents::saveRecents() {
    State& s = state();
    std::lock_guard lock(s.objectSync);
    // An empty but dirty list is still written; that is how removeRecents() clears the stored
    // rows.
    if (!s.dirty) return;
    if (s.rows.empty()) TLOG_INFO("Zero recents?");
    const auto active = AccountManager::getActiveAccount();
    // After a switch the rows still belong to the previous account. Dirty stays set on this
    // refusal, which lets the next loadRecents() write them under their own key.
    if (!s.activeAccount || !sameAccount(s.activeAccount, active)) {
        TLOG_ERROR("[Recents]: Different account - Not saving Act: {} Current: {}", describe(s.activeAccount),
                   describe(active));
        return;
    }
    writeRows(s, *s.activeAccount);
}

// Forcing overrides only the dirty test, not the account check. The flag is set under the same
// lock as the save, so another thread's save cannot clear it in between.
void Recents::saveRecents(bool force) {
    if (force) {
        std::lock_guard lock(state().objectSync);
        state().dirty = true;
        saveRecents();
        return;
    }
    saveRecents();
}

// Works in three steps: change the row under the lock, announce it, then save if a save is due.
// With checkPending the call counts as activity only when the contact's pending count says so.
void Recents::addEntry(const std::shared_ptr<Contact>& contact, const std::string& alert, bool incoming,
                       const std::string& mediaGuid, const std::string& author, const std::string& historyId,
                       bool checkPending, double latitude, double longitude, double accuracy, bool isLocation) {
    if (!contact) return;
    State& s = state();
    bool changed = false;
    {
        std::lock_guard lock(s.objectSync);
        // A picture still being retried gets its row once it finally goes through.
        if (!mediaGuid.empty()) {
            const auto unfinished =
                Tovik::getUnFinishedMessageList()->get(mediaGuid, alert.empty() ? ImageMessage::kType : 2);
            // A message with no failure and 0 retries passes. From the first retry on, or once
            // failed, the call ends without a change, an announcement or a save; while signed out
            // the row is taken regardless.
            if (unfinished && (unfinished->hasFailed() || unfinished->retries() >= 1) && signedIn()) return;
        }
        // Becomes the row itself when the contact is new; otherwise its values are copied into the
        // existing row.
        auto probe = std::make_shared<RecentEntry>();
        probe->contact = contact;
        probe->date = TimeHelper::getServerSystemDate();
        probe->inComing = incoming;
        probe->pendingCount = contact->getPendingMessagesCount();
        probe->alertMessage = alert;
        probe->author = author;
        probe->mediaGuid = mediaGuid;
        probe->historyId = historyId;
        probe->latitude = latitude;
        probe->longitude = longitude;
        probe->accuracy = accuracy;
        probe->isLocation = isLocation;

        const auto& hub = Tovik::getClient();
        auto found = findRow(s.rows, contact);
        if (found == s.rows.end()) {
            // With checkPending a contact with 0 pending messages gets no new row, while one with
            // 1 does; without checkPending the count does not matter.
            if (!(probe->pendingCount < 1 && checkPending)) {
                TLOG_INFO("Activity: Adding New entry - name: {} pending; {}", contact->name().value_or(""),
                          probe->pendingCount);
                const auto started = std::chrono::steady_clock::now();
                const auto list = hub->getContactList();
                const bool listed = list->find(contact) != nullptr;
                probe->historyEnabled = hub->isHistoryAvailable();
                TLOG_INFO("It took {} seconds to lookup contact: {}",
                          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                          contact->name().value_or(""));
                const bool trending = contact->cType() == ContactTypeChannel &&
                                      list->getTrendingChannel(contact->name().value_or("")) != nullptr;
                // A contact that is neither in the list nor a trending channel gets no row, and
                // changed stays false.
                if (listed || trending) {
                    s.rows.push_back(probe);
                    // A new row is written at once, while a refreshed one only sets dirty and
                    // waits for the interval.
                    saveRecents(true);
                    changed = true;
                }
            }
        } else {
            RecentEntry& row = **found;
            const bool historyAvailable = hub->isHistoryAvailable();
            // With checkPending, 3 pending before and 3 now is no new activity, so the row keeps
            // its date and its place by date; going from 3 to 4 takes the new date.
            if (!(checkPending && row.pendingCount == probe->pendingCount)) {
                row.inComing = probe->inComing;
                row.date = probe->date;
                row.pendingCount = probe->pendingCount;
                // Without a history item nothing else keeps the previous picture's files.
                if (!historyAvailable && !row.historyEnabled && !row.mediaGuid.empty() &&
                    !text::equalsIgnoreCase(row.mediaGuid, probe->mediaGuid))
                    ImageMessage(row.mediaGuid).deleteMediaFiles();
            }
            row.alertMessage = probe->alertMessage;
            // Must follow the clean-up above, which needs the previous guid to find the files.
            row.mediaGuid = probe->mediaGuid;
            row.contact = probe->contact;
            row.author = probe->author;
            row.historyId = probe->historyId;
            row.historyEnabled = historyAvailable;
            row.latitude = probe->latitude;
            row.longitude = probe->longitude;
            row.accuracy = probe->accuracy;
            row.isLocation = probe->isLocation;
            s.dirty = true;
            changed = true;
        }
    }
    if (changed) notifyWatchRecentsChanged();
    bool due;
    {
        std::lock_guard lock(s.objectSync);
        // While signed in, refreshed rows wait until the interval since the last write has passed;
        // signed out, each call that gets here tries to save. lastSaveTime starts at 0, so the
        // first call is due.
        due = !signedIn() || kit::Clock::nowSinceReferenceDate() - s.lastSaveTime > kSaveIntervalSeconds;
    }
    if (due) saveRecents();
}

void Recents::backgroundAdd(const std::shared_ptr<Contact>& contact, const std::string& alert,
                            const std::string& mediaGuid, const std::string& author, const std::string& historyId,
                            double latitude, double longitude, double accuracy, bool isLocation) {
    // Keeps background additions from overlapping one another; addEntry() takes objectSync itself.
    std::lock_guard lock(state().objectBackgroundSync);
    if (!signedIn()) return;
    addEntry(contact, alert, true, mediaGuid, author, historyId, false, latitude, longitude, accuracy, isLocation);
    // Forced, because addEntry() may have left a refreshed row waiting for the interval.
    saveRecents(true);
}

// Changes the history id alone and announces nothing; false means the contact has no row.
bool Recents::updateEntry(const std::shared_ptr<Contact>& contact, const std::string& historyId) {
    State& s = state();
    std::lock_guard lock(s.objectSync);
    auto found = findRow(s.rows, contact);
    if (found == s.rows.end()) return false;
    (*found)->historyId = historyId;
    // The new id must reach the file even when no other change follows.
    s.dirty = true;
    return true;
}

void Recents::removeEntry(const std::shared_ptr<Contact>& contact) {
    State& s = state();
    {
        std::lock_guard lock(s.objectSync);
        auto found = findRow(s.rows, contact);
        if (found == s.rows.end()) return;
        TLOG_INFO("Recents: RemoveEntry: removing {}", contact->name().value_or(""));
        // Reset along with the row, or a leftover count could let a checkPending call bring the
        // row back.
        contact->resetPendingMessagesCount();
        s.rows.erase(found);
        // Nothing is written here; the removal reaches the file with the next save.
        s.dirty = true;
    }
    notifyWatchRecentsChanged();
}

void Recents::removeRecents() {
    if (!signedIn()) return;
    {
        std::lock_guard lock(state().objectSync);
        state().rows.clear();
        // The force is needed, since clearing the rows does not set dirty.
        saveRecents(true);
    }
    notifyWatchRecentsChanged();
}

// Rows come in stored order, not sorted by date.
std::vector<RecentEntry> Recents::getRecents() {
    std::vector<RecentEntry> copy;
    {
        State& s = state();
        std::lock_guard lock(s.objectSync);
        for (const auto& row : s.rows) copy.push_back(*row);
    }
    // Done on the copies after the lock is released, so the contact lookups do not hold up other
    // users of the rows, and the stored rows keep their contacts.
    for (auto& row : copy) row.contact = getRealContact(row.contact);
    return copy;
}

std::optional<RecentEntry> Recents::getLastEntry() {
    auto rows = getRecents();
    if (rows.empty()) return std::nullopt;
    const auto compare = getReCompare();
    // The comparator orders the newest first, so the minimum is the latest: of dates 100 and 200
    // it picks 200. On a tie the row stored first wins.
    return *std::min_element(rows.begin(), rows.end(), compare.less());
}

bool Recents::hasEntry(const std::shared_ptr<Contact>& contact) { return getEntry(contact).has_value(); }

// The copy keeps the row's own contact, without the lookup getRecents() makes.
std::optional<RecentEntry> Recents::getEntry(const std::shared_ptr<Contact>& contact) {
    State& s = state();
    std::lock_guard lock(s.objectSync);
    auto found = findRow(s.rows, contact);
    if (found == s.rows.end()) return std::nullopt;
    return **found;
}

// Only a channel row under mesh can be unavailable, namely when the contact list no longer has a
// channel of that name.
bool Recents::isAvailable(const RecentEntry& row) {
    if (!Version::isMesh() || !row.contact) return true;
    const int type = row.contact->cType();
    if (type != ContactTypeChannel && type != ContactTypeGroupChannel) return true;
    return Tovik::getClient()->getContactList()->getChannel(row.contact->name().value_or("")) != nullptr;
}

std::shared_ptr<Contact> Recents::getRealContact(const std::shared_ptr<Contact>& contact) {
    if (!contact) return nullptr;
    const auto list = Tovik::getClient()->getContactList();
    if (auto live = list->find(contact)) return live;
    const auto name = contact->name().value_or("");
    const int type = contact->cType();
    if (Version::isMesh()) {
        if (type == ContactTypeChannel || type == ContactTypeGroupChannel) {
            // A row stored as ContactTypeChannel can thus find a live ContactTypeGroupChannel of
            // the same name, and the other way round.
            const int other = type == ContactTypeChannel ? ContactTypeGroupChannel : ContactTypeChannel;
            if (auto live = list->getContact(name, other)) return live;
        }
    } else if (type == ContactTypeChannel) {
        if (auto trending = list->getTrendingChannel(name)) return trending;
    }
    return contact;
}

Comparator<RecentEntry> Recents::getReCompare() {
    // Dates 200 and 100 give -1, so the later row sorts first; equal dates give 0.
    return [](const RecentEntry& a, const RecentEntry& b) { return a.date > b.date ? -1 : a.date < b.date ? 1 : 0; };
}

// Call it after releasing objectSync, so that a listener reading the rows on another thread is not
// kept waiting.
void Recents::notifyWatchRecentsChanged() {
    Tovik::getApp().notifyWatch({{"action", "recentsListChanged"}});
    Tovik::getClient()->recentsChanged();
}

bool Recents::isDirty() {
    std::lock_guard lock(state().objectSync);
    return state().dirty;
}

}  // namespace tovik
