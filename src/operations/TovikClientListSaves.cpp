// Saving the contact list: whole through the login server (the classic road) or
// into the local store only (the supernode road, whose edits travel one by one),
// and writing the profile list.
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "signin/LoginServerConnector.h"

namespace tovik {

namespace {

const char* yesNo(bool value) { return value ? "Yes" : "No"; }

// A list that did not load from its stored text holds whatever it happened to
// hold: storing or uploading it would replace the account's list with that.
bool refuseUnloadedList(const std::shared_ptr<ContactList>& list, const char* saver) {
    // A null list is not refused here and gives false, so both workers test the pointer themselves
    // before they call this.
    if (!list || !list->loadFailed()) return false;
    TLOG_ERROR("[QC] {}: the stored contact list did not load; it is neither stored nor sent", saver);
    return true;
}

}  // namespace

void addListSaveCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::SAVE_CONTACT_LIST, [](TovikClient& hub, const CommandValue&) { hub.doSaveContactList(); });
    table.add(InternalCommandId::SAVE_CONTACT_LIST_SSA,
              [](TovikClient& hub, const CommandValue&) { hub.doSaveContactListSSA(); });
}

// Without this mark doSaveContactList takes the list as already uploaded and sends nothing.
void TovikClient::invalidateContactList() { contactsSynchronized_ = false; }

// Lets one save wait at a time. The first caller turns the flag from false to true and queues its
// command. Later callers get false until a worker clears the flag. Both kinds of save share it, so
// a waiting local save also keeps a classic one from being queued. The worker reads the list when
// it runs, not when it was queued.
bool TovikClient::claimContactListSave() {
    if (Version::isMesh()) return false;
    bool expected = false;
    return processingContactList_.compare_exchange_strong(expected, true);
}

void TovikClient::saveContactList() {
    if (claimContactListSave()) queueCommand(std::make_shared<Command>(InternalCommandId::SAVE_CONTACT_LIST));
}

void TovikClient::saveContactListSSA() {
    if (claimContactListSave()) queueCommand(std::make_shared<Command>(InternalCommandId::SAVE_CONTACT_LIST_SSA));
}

void TovikClient::doSaveContactList() {
    const auto list = getContactList();
    const auto connector = getLoginServerConnector();
    // The refusal stands last, so its error is logged only when the list would otherwise have been
    // uploaded.
    if (!Version::isMesh() && (signedIn() || signingOut()) && !contactsSynchronized_ && list && connector &&
        !refuseUnloadedList(list, "doSaveContactList")) {
        const bool saved = connector->saveContacts(list->toJSONText());
        // A failed upload leaves the list marked as unsynchronised, so the next save tries again.
        contactsSynchronized_ = saved;
        if (saved)
            TLOG_INFO("[QC] Saved contacts");
        else
            TLOG_ERROR("[QC] Failed to save contacts");
    } else {
        TLOG_INFO("[QC] Not saving contacts Synchronized: {}", yesNo(contactsSynchronized_));
    }
    // Cleared on both branches. If a skipped save kept the claim, no further save could be queued.
    processingContactList_ = false;
}

void TovikClient::doSaveContactListSSA() {
    const auto list = getContactList();
    const auto connector = getLoginServerConnector();
    // Unlike the classic worker this one does not look at contactsSynchronized_, so the store is
    // written on each run.
    if (!Version::isMesh() && (signedIn() || signingOut()) && list && connector &&
        !refuseUnloadedList(list, "doSaveContactListSSA")) {
        TLOG_INFO("[QC] doSaveContactListSSA - Saved contacts - TS: {}", list->getTimeStampString());
        connector->saveCachedContacts(list->toJSONText());
        // Set without an upload. A classic save after this does nothing until
        // invalidateContactList is called.
        contactsSynchronized_ = true;
    } else {
        TLOG_INFO("[QC] doSaveContactListSSA - Did NOT save contacts");
    }
    processingContactList_ = false;
}

// The profiles are written on a background queue and do not need the hub. It is held weakly, and
// its dirty flag is cleared after the write if it still exists.
void TovikClient::doSaveProfileList() {
    if (Version::isMesh()) return;
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::High)->async([weakHub = weak_from_this()] {
        if (const auto profiles = Tovik::getProfileList()) profiles->saveProfiles();
        if (const auto hub = weakHub.lock()) hub->profileListDirty_ = false;
    });
}

}  // namespace tovik
