#pragma once

#include "requests/DuplicateEntry.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

// The entries of one kind of event, each held until its window has passed since it
// was last seen. Looked up by DuplicateEntry::identity(), so keys compare ignoring
// case exactly as the entries do. Every operation takes the array's own lock.
class DuplicateArray {
public:
    explicit DuplicateArray(int windowSeconds) : windowSeconds_(windowSeconds) {}

    int windowSeconds() const { return windowSeconds_; }
    std::size_t size() const;

private:
    friend class DuplicateManager;
    // Drops every entry last seen at least the window ago; the lock is held.
    void pruneLocked(double now);

    const int windowSeconds_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<DuplicateEntry>> entries_;
};

// Answers whether an event equal to the given one was seen less than its kind's
// window ago. Each sighting refreshes the held entry, so the window slides: a stream
// of equal events closer together than the window stays a duplicate. Each kind has
// its own array and lock, so tests of different kinds never wait for each other.
// Safe from any thread; a nil entry is never a duplicate.
class DuplicateManager {
public:
    bool isDuplicateChannelInvite(const std::shared_ptr<DuplicateChannelInviteEntry>& entry);
    bool isDuplicateResendContactRequest(const std::shared_ptr<DuplicateResendContactRequest>& entry);
    bool isDuplicateAlert(const std::shared_ptr<DuplicateAlertEntry>& entry);
    bool isDuplicateAlertFailure(const std::shared_ptr<DuplicateAlertFailureEntry>& entry);
    bool isDuplicateSendLocation(const std::shared_ptr<DuplicateSendLocation>& entry);
    bool isDuplicateSendLocationFailure(const std::shared_ptr<DuplicateSendLocationFailureEntry>& entry);
    bool isDuplicateContactInvitationResponse(const std::shared_ptr<DuplicateContactInvitationResponse>& entry);

    // YES unless a resend to that user was registered less than an hour ago.
    // Changes nothing.
    bool showResendContactRequest(const std::string& username);

    // The step every test above shares.
    bool isDuplicateRequest(const std::shared_ptr<DuplicateEntry>& entry, DuplicateArray& array);
    // Logs the array's entries, newest first, for diagnosis.
    void showDuplicateArray(const DuplicateArray& array);

    const DuplicateArray& arrayChannelInvitations() const { return arrayChannelInvitations_; }
    const DuplicateArray& arrayResendContactRequests() const { return arrayResendContactRequests_; }
    const DuplicateArray& arrayCallAlerts() const { return arrayCallAlerts_; }
    const DuplicateArray& arrayCallAlertFailures() const { return arrayCallAlertFailures_; }
    const DuplicateArray& arraySendLocations() const { return arraySendLocations_; }
    const DuplicateArray& arraySendLocationFailures() const { return arraySendLocationFailures_; }
    const DuplicateArray& arrayContactInvitationResponses() const { return arrayContactInvitationResponses_; }

private:
    DuplicateArray arrayChannelInvitations_{10};
    DuplicateArray arrayResendContactRequests_{3600};
    DuplicateArray arrayCallAlerts_{10};
    DuplicateArray arrayCallAlertFailures_{15};
    DuplicateArray arraySendLocations_{10};
    DuplicateArray arraySendLocationFailures_{15};
    DuplicateArray arrayContactInvitationResponses_{10};
};

}  // namespace tovik
