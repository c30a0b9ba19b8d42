// The history entry of an outgoing message: its delivery status, its packets once
// recording ends, and the hand-over of an undelivered message to the resend.
#include "voice/MessageOutContext.h"

#include "hub/Recents.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

namespace tovik {

bool MessageOutContext::historyIsCurrent() const { return client_ && history_ == client_->getHistory(); }

void MessageOutContext::updateHistoryRecentStatus() {
    if (!historyIsCurrent()) return;
    const auto item = getHistoryItem();
    // A message filed as failed stays so: the end request of a message that never
    // connected is no delivery.
    if (!item || item->getStatus() == DeliveryStatus::Failed) return;
    int32_t status = DeliveryStatus::Recorded;
    const int32_t type = messageType_;
    if ((type == MessageOutTypeRetry || type == MessageOutTypeLive) && connected_) {
        if (!supportsOffline_) status = DeliveryStatus::Delivered;
        else status = disconnected_ ? DeliveryStatus::Sent : DeliveryStatus::Recorded;
        if (type == MessageOutTypeLive && disconnected_) item->setLive(false);
    }
    Recents::updateEntry(contact(), item->itemId().value_or(""));
    const double now = TimeHelper::getServerSystemTime();
    if (!history_) return item->setStatus(status, now);
    // A status never moves back, also past a receipt that comes meanwhile.
    history_->advanceMessageStatus(item, status, now);
}

void MessageOutContext::saveToHistory() {
    if (messageType_ == MessageOutTypeRetry) return;
    // The recorder's end and close() may both get here; the entry is saved once,
    // and under the context's lock, as close() saves it: a close() running beside
    // the save would otherwise end the encoder's readiness between the claim and
    // the check of the connection, and the message would be neither stored nor resent.
    std::lock_guard lock(lock_);
    if (saved_.exchange(true)) return;
    const auto item = getHistoryItem();
    item->setLive(false);
    // The entry keeps its own copy: the context's list is still read by its sends.
    auto packets = std::make_shared<AudioData>();
    packets->copyFrom(audioData().get());
    item->setData(codecName(), codecHeader(), std::move(packets), packetDuration());
    if (!isConnected() || !hasData()) {
        if (neverConnected()) saveAsFailed();
        return;
    }
    const auto contact = this->contact();
    const auto listed = historyIsCurrent() && client_->getContactList() ? client_->getContactList()->find(contact)
                                                                        : nullptr;
    if (listed) {
        if (history_) history_->addAudioOut(item);
        if (messageType_ == MessageOutTypeOffline) {
            client_->logAudioStatus(item->itemId().value_or(""), "can't send it this time", false, true);
            const bool online = client_->isOnline();
            if (!inboxFull_ && history_) history_->messageResend(item, false, online);
            if (online) listed->addRetryHistoryItem(item);
        }
    }
    client_->onMessageOutFinished(contact, shared_from_this());
}

void MessageOutContext::saveAsFailed() {
    const auto contact = this->contact();
    const auto list = client_->getContactList();
    if (!history_ || !historyIsCurrent() || !list || !list->find(contact)) return;
    // The press is kept as the user made it, with nothing to play and nothing to
    // resend: a failed entry never waits for a retry.
    const auto item = getHistoryItem();
    item->setStatus(DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
    history_->addAudioOut(item);
    Recents::updateEntry(contact, item->itemId().value_or(""));
    TLOG_INFO("[MOC] Message {} to {} failed before it connected", messageId(), contact->name().value_or(""));
}

void MessageOutContext::scheduleResend(bool skipUserCheck) {
    if (!hasData() || !historyIsCurrent()) return;
    // Tested and set in one step: several threads end a message.
    if (scheduledResend_.exchange(true)) return;
    const auto item = getHistoryItem();
    const bool retrying = messageType_ == MessageOutTypeRetry;
    client_->logAudioStatus(item->itemId().value_or(""), "can't send it this time", retrying, true);
    item->setLive(false);
    const auto contact = this->contact();
    const bool online = client_->isOnline();
    if (messageType_ != MessageOutTypeLive || !connected_ || supportsOffline_) {
        const int32_t status = item->getStatus();
        if (history_ && status != DeliveryStatus::Delivered && status != DeliveryStatus::Viewed) {
            if (!inboxFull_) history_->messageResend(item, online && retrying, online);
            if (online && (inboxFull_ || (contact->isOnline() && contact->status() != ContactStatusStandby)))
                contact->addRetryHistoryItem(item);
        }
    } else {
        TLOG_DEBUG("[MOC]->scheduleResend: live or connected or !supportsOffline --- NOT RESENDING!");
    }
    if (!skipUserCheck && contact->cType() == ContactTypeUser && !inboxFull_ && online && !contact->isEcho()) {
        client_->checkUser(contact->name().value_or(""));
    } else {
        TLOG_DEBUG("[MOC]->scheduleResend: not checking user {}", contact->name().value_or(""));
    }
}

void MessageOutContext::retry() {
    if (messageType_ == MessageOutTypeLive && connected_ && !supportsOffline_) return;
    auto self = shared_from_this();
    client_->runOnClientQueue([self] {
        if (!self->historyIsCurrent()) return;
        const auto list = self->client_->getContactList();
        if (list && list->find(self->contact())) return self->scheduleResend(true);
        const auto item = self->getHistoryItem();
        if (self->messageType_ == MessageOutTypeRetry)
            self->client_->logAudioStatus(item->itemId().value_or(""), "failed (contact not found)", true, false);
        if (self->history_)
            self->history_->setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
    });
}

}  // namespace tovik
