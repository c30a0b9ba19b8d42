/*
 * Decides from the hub's state, the offline limit and the contact's waiting messages whether
 * recording may start, and returns at the first rule that settles it. Only a full inbox carries a
 * reason; other refusals have reason 0.
 */
#include "signin/VoiceAvailability.h"

#include "contacts/Contact.h"
#include "history/History.h"
#include "history/HistoryItemKind.h"
#include "hub/TovikClient.h"

namespace tovik {

VoiceAvailability VoiceAvailability::check(const TovikClient& hub, const std::shared_ptr<Contact>& contact,
                                           bool forceOffline) {
    const VoiceAvailability allowed{false, 0};
    const VoiceAvailability refused{true, 0};
    if (!forceOffline && hub.isOnline()) return allowed;
    const int limit = hub.getOfflineVoiceMessageCount();
    if (limit == 0 || !contact) return refused;
    // Reached online only when offline delivery is forced: a limit other than 0 and a contact then
    // suffice, and the inbox is not counted.
    if (hub.isOnline()) return allowed;
    const auto history = hub.getHistory();
    if (!history || history->isLoading() || contact->cType() != ContactTypeUser) return refused;
    // The contact keeps the outgoing messages the history holds for offline delivery.
    if (contact->testOutgoingOfflineImageCountLess(HistoryItemKindAudioOut, limit)) return allowed;
    return {true, kReasonInboxFull};
}

}  // namespace tovik
