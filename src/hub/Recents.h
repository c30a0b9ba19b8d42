#pragma once

#include "hub/RecentEntry.h"
#include "foundation/ContainerElement.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Contact;

// The signed-in account's recent activity, one row per contact, kept in the order of
// each contact's first activity and stored as the account's RecentsFile. The rows
// belong to the account they were loaded for: a save never writes them under
// another account's key. New rows are written at once; changes to rows at most every
// kSaveIntervalSeconds while signed in, and at once while signed out.
//
// Any thread. One recursive lock guards the rows, the flags and the file; the
// additions of the background alerts are serialized by a second lock taken before
// it. The watch and the screens are told of changes after the lock is released.
class Recents {
public:
    static constexpr double kSaveIntervalSeconds = 20;
    static constexpr double maxRecentsAge = 172800;  // two days; readers drop older rows

    // Reads the active account's rows, unless they are the ones in memory. Rows a
    // save left unwritten are first written under their own account's key.
    static void loadRecents();
    // Writes the rows when they changed (always, with force).
    static void saveRecents();
    static void saveRecents(bool force);

    // Records activity with the contact: a new row only for a contact of the contact
    // list or a trending channel, and with checkPending only when it has waiting
    // messages; an existing row with checkPending moves to the top only when its
    // count of waiting messages changed, and takes the new texts in any case.
    static void addEntry(const std::shared_ptr<Contact>& contact, const std::string& alert, bool incoming,
                         const std::string& mediaGuid, const std::string& author, const std::string& historyId,
                         bool checkPending, double latitude = 0, double longitude = 0, double accuracy = 0,
                         bool isLocation = false);
    // An incoming alert while in the background: added and written at once, only
    // while signed in.
    static void backgroundAdd(const std::shared_ptr<Contact>& contact, const std::string& alert,
                              const std::string& mediaGuid, const std::string& author,
                              const std::string& historyId = {}, double latitude = 0, double longitude = 0,
                              double accuracy = 0, bool isLocation = false);
    // Sets the history id of the contact's row; whether there was one.
    static bool updateEntry(const std::shared_ptr<Contact>& contact, const std::string& historyId);
    // Removes the contact's row and resets its count of waiting messages.
    static void removeEntry(const std::shared_ptr<Contact>& contact);
    // Empties the signed-in account's list and writes it.
    static void removeRecents();

    // Copies of all rows, unsorted, each with the live contact.
    static std::vector<RecentEntry> getRecents();
    // The newest row.
    static std::optional<RecentEntry> getLastEntry();
    static bool hasEntry(const std::shared_ptr<Contact>& contact);
    static std::optional<RecentEntry> getEntry(const std::shared_ptr<Contact>& contact);
    // NO only in the enterprise edition for a channel row whose channel is gone.
    static bool isAvailable(const RecentEntry& row);
    // The contact list's own object for the contact, else (enterprise) the channel of
    // the other channel kind, else (consumer) the trending channel, else the contact.
    static std::shared_ptr<Contact> getRealContact(const std::shared_ptr<Contact>& contact);
    // Newest first, rows of the same date by the contact's name without regard to case,
    // then its kind: a total order of the rows, so that every sort gives the same list.
    static Comparator<RecentEntry> getReCompare();
    // Tells the watch and the screens that the list changed.
    static void notifyWatchRecentsChanged();

    // Whether the rows differ from the stored file.
    static bool isDirty();

    Recents() = delete;
};

}  // namespace tovik
