// Incoming delivery and read receipts: a contact's "received" or "viewed" for
// one of this client's own voice messages, alerts and locations, or its refusal
// of one it could not take ("error_resend": the history sends it again;
// "error_fatal": it failed); one naming a picture goes to the picture's own path.
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudio.h"
#include "history/HistoryItemKind.h"
#include "history/HistoryItemLocation.h"
#include "hub/IncomingCommandTable.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

#include <algorithm>

namespace tovik {

namespace {
using P = TovikProtocol;

std::string invalidRequest() { return P::getErrorMessage(std::string(ErrorEvent::msgInvalidRequest())); }
}  // namespace

void addReceiptRows(IncomingCommandTable& table) {
    table.addVerified(IncomingCommandTable::VerifiedKind::Receipt,
                      [](TovikClient& hub, const IncomingCommandTable::Verified& command) {
                          return std::optional<std::string>(hub.processReceipt(command.json, command.contact));
                      });
}

std::string TovikClient::processReceipt(const nlohmann::json& json, const std::shared_ptr<Contact>& contact) {
    TLOG_ERROR("[QC]->processReceipt: {}", json.dump());
    if (!signedIn()) return P::getSuccessMessage();
    if (!contact) return invalidRequest();
    const std::string id = JsonHelper::stringForKey(json, P::identifier()).value_or("");
    const std::string status = JsonHelper::stringForKey(json, P::status()).value_or("");
    if (id.empty() || status.empty()) return invalidRequest();
    const double ts = static_cast<double>(JsonHelper::integerForKey(json, P::ts(), 0));
    const auto list = getContactList();
    const auto store = getHistory();
    if (!list || !list->find(contact) || contact->cType() != ContactTypeUser || !store) return P::getSuccessMessage();
    const auto item = store->getHistoryItemUsingId(id);
    // A picture is named by its guid; its own receipt path takes it (the store's
    // "error_resend" on the recipient's behalf for one it could not hand over).
    if (!item && store->getMediaMessageUsingGuid(id)) {
        onImageReceipt(contact->name().value_or(""), id, status);
        return P::getSuccessMessage();
    }
    // Only the entry's own recipient speaks for it: found by id alone, any contact
    // could otherwise mark any entry.
    const auto recipient = item ? item->getContact() : nullptr;
    if (!recipient || !recipient->isSame(contact)) return P::getSuccessMessage();
    const bool received = text::equalsIgnoreCase(status, P::statusReceived());
    const bool viewed = text::equalsIgnoreCase(status, P::statusViewed());
    const bool resend = text::equalsIgnoreCase(status, P::errorStatusResend());
    const bool fatal = text::equalsIgnoreCase(status, P::statusErrorFatal());
    if (!received && !viewed && !resend && !fatal) return P::getSuccessMessage();
    const int64_t kind = std::dynamic_pointer_cast<HistoryItemAudio>(item)      ? HistoryItemKindAudioOut
                         : std::dynamic_pointer_cast<HistoryItemAlert>(item)    ? HistoryItemKindAlert
                         : std::dynamic_pointer_cast<HistoryItemLocation>(item) ? HistoryItemKindLocation
                                                                                : 0;
    if (kind == 0) return P::getSuccessMessage();
    if (resend || fatal) {
        refusedByRecipient(*store, item, kind, resend);
        return P::getSuccessMessage();
    }
    const double when = std::max(TimeHelper::getServerSystemTime(), ts);
    store->setMessageStatus(item, received ? DeliveryStatus::Delivered : DeliveryStatus::Viewed, when);
    logHistoryStatus(kind, item->itemId().value_or(id), received ? "delivered" : "viewed", false, false);
    return P::getSuccessMessage();
}

void TovikClient::refusedByRecipient(History& store, const std::shared_ptr<HistoryItem>& item, int64_t kind,
                                     bool sendAgain) {
    // What reached the recipient once stays delivered: a late refusal of an
    // earlier copy changes nothing.
    if (item->isIncoming() || DeliveryStatus::isReceived(item->getStatus())) return;
    const std::string id = item->itemId().value_or("");
    if (sendAgain) {
        logHistoryStatus(kind, id, "refused by the recipient: sending again", false, true);
        store.messageResend(item, true, true);
    } else {
        logHistoryStatus(kind, id, "refused by the recipient: failed", false, true);
        store.messageFail(item);
    }
}

}  // namespace tovik
