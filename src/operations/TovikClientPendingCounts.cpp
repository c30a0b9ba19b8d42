/*
 * Lowers contacts' pending counts after history items were deleted or changed, and sends at most
 * one list notice per call.
 */
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/DataContainer.h"
#include "history/HistoryItem.h"
#include "hub/TovikClient.h"

namespace tovik {

void TovikClient::doCheckPendingMessages(const HistoryDelegate::Items& deleted, const HistoryDelegate::Items& changed) {
    bool countsChanged = false;
    auto lower = [&](const std::shared_ptr<HistoryItem>& item) {
        if (!item->isIncoming() || !(item->isAudio() || item->isMedia())) return;
        // The call stands left of || so that it still runs for later items once countsChanged is
        // true.
        if (auto contact = item->getContact()) countsChanged = contact->decPendingMessagesCount(item, nullptr) || countsChanged;
    };
    // Deleting a read item lowers nothing.
    for (const auto& item : deleted)
        if (!item->read()) lower(item);
    for (const auto& item : changed)
        if (item->read()) lower(item);
    if (countsChanged) onContactListChangedNotify(false);
}

}  // namespace tovik
