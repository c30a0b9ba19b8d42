// The picture retry loop: failed steps of picture messages are repeated by one
// repeating timer on the command thread's run loop, at most one attempt a tick,
// with a back-off of 10 x 2^retries seconds, and given up after ten attempts.
// Undelivered pictures come back from the history after each sign-in.
#include "hub/TovikClient.h"

#include <cmath>

#include "contacts/Contact.h"
#include "history/History.h"
#include "history/HistoryItemMedia.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/runloop/Thread.h"
#include "media/ImageMessage.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

namespace {

// The tick is shorter than the shortest back-off of 10 seconds, so a record that falls due is
// picked up at the next tick, at most about five seconds late if no other record takes that tick.
constexpr double kTickSeconds = 5.0;
constexpr double kBackOffBaseSeconds = 10.0;
constexpr double kResendQuietSeconds = 5.0;
constexpr int32_t kGivenUp = 10;

// Clears the bit and counts the attempt; whether the bit was set.
bool countAttempt(ImageMessage& im, int32_t bit) {
    // updateFlags takes the bits to set, then the bits to clear, and returns the flags as they
    // were before the change. That is why the bit can still be tested here although it is already
    // cleared.
    const bool was = (im.updateFlags(0, bit) & bit) != 0;
    im.setRetries(im.retries() + 1);
    return was;
}

}  // namespace

void TovikClient::loadUndeliveredMessages() {
    const auto history = getHistory();
    if (!history) return;
    for (const auto& im : history->getUndeliveredMediaMessagesFor(nullptr)) {
        // The reloaded record does not carry its direction: its entry does.
        if (const auto entry = history->getMediaMessageUsingGuid(im->messageGuid()))
            im->setDirection(entry->direction());
        // A thumbnail marked as sent but not as uploaded was cut off midway. A record holding just
        // that bit drops to 0, the value the retry loop takes as ready to be sent from the start.
        if ((im->flags() & IF_THUMBNAIL_SENT) && !(im->flags() & IF_THUMBNAIL_UPLOADED))
            im->updateFlags(0, IF_THUMBNAIL_SENT);
        unFinishedMessageList_->add(im);
        TLOG_INFO("[QC+IM] loadUndeliveredMessages: {}::{}", im->contactName(), im->messageGuid());
    }
}

// Callers sit on request completions, so the start is posted to the client thread. The weak
// pointer lets a posted start lapse if the hub is gone by then.
void TovikClient::handleMessageRetry() {
    const auto thread = getClientThread();
    if (!thread) return;
    thread->perform([weakHub = weak_from_this()] {
        if (const auto hub = weakHub.lock()) hub->startUnFinishedMessageRetryTimer();
    });
}

void TovikClient::startUnFinishedMessageRetryTimer() {
    std::lock_guard lock(unFinishedMessageRetryTimerMutex_);
    // A running timer already covers newly failed records, so repeated calls from several
    // completions change nothing.
    if (unFinishedMessageRetryTimer_) return;
    const auto loop = getClientRunloop();
    if (!loop) return;
    unFinishedMessageRetryTimer_ = kit::RunLoopTimer::schedule<TovikClient>(
        loop, kTickSeconds, true, weak_from_this(), [](TovikClient& hub) { hub.unFinishedMessageRetry(); });
}

void TovikClient::stopUnFinishedMessageRetryTimer() {
    std::shared_ptr<kit::RunLoopTimer> timer;
    {
        // The timer is taken out under the lock and invalidated after the lock is released, so
        // invalidate() never runs with this mutex held. The tick itself also comes here when it
        // finds no work.
        std::lock_guard lock(unFinishedMessageRetryTimerMutex_);
        timer = std::move(unFinishedMessageRetryTimer_);
        unFinishedMessageRetryTimer_.reset();
    }
    if (timer) timer->invalidate();
}

bool TovikClient::hasUnFinishedMessageRetryTimer() const {
    std::lock_guard lock(unFinishedMessageRetryTimerMutex_);
    return unFinishedMessageRetryTimer_ != nullptr;
}

// Gives the first failed record of this contact that has been quiet for more than 5 seconds a
// fresh start. With retries at 0 and the activity time at now, it falls due after 10 seconds
// instead of, say, 10 x 2^6 = 640.
void TovikClient::checkForImageMessageResend(const std::shared_ptr<Contact>& contact) {
    if (!signedIn() || !contact) return;
    const double now = kit::Clock::nowSinceReferenceDate();
    for (const auto& record : unFinishedMessageList_->getFailedList()->getArray()) {
        if (!contact->isSame(record->contact()) || now - record->lastActivity() <= kResendQuietSeconds) continue;
        record->setRetries(0);
        record->setLastActivity(now);
        handleMessageRetry();
        return;
    }
}

void TovikClient::unFinishedMessageRetry() {
    const auto active = unFinishedMessageList_->getActiveList();
    if (active->getArray().empty()) {
        stopUnFinishedMessageRetryTimer();
        return;
    }
    bool moreToDo = false;
    const auto history = getHistory();
    for (const auto& record : active->getArray()) {
        // Flags without a failure bit mean a step is still under way and its completion will
        // decide. Flags of 0 mean nothing has started, so the record is taken.
        if (!record->hasFailed() && record->flags() != 0) continue;
        const auto contact = record->contact();
        // Records of offline contacts use up no attempt and do not count as work, so the timer may
        // stop while they wait. A later handleMessageRetry() starts it again.
        if (!contact || !contact->isOnline()) continue;
        if (record->isMaxRetries()) {
            unFinishedMessageList_->remove(record->messageGuid(), record->type());
            if (record->type() == ImageMessage::kType && history)
                history->updateMediaItemFlags(record->messageGuid(), record->flags(), kGivenUp, "");
            continue;
        }
        moreToDo = true;
        const double now = kit::Clock::nowSinceReferenceDate();
        // The wait doubles with the attempts: 10 s at 0 retries, 80 s at 3, 5120 s at 9.
        const double backOff = kBackOffBaseSeconds * std::pow(2.0, record->retries());
        if (now - record->lastActivity() > backOff) {
            // Stamped before the attempt, so one that cannot start also waits out a full back-off
            // before it is tried again.
            record->setLastActivity(now);
            // The first attempt that starts ends the tick and leaves the timer running. One that
            // did not start lets the loop go on to the next record.
            if (retryUnfinishedMessage(record)) return;
        }
    }
    if (!moreToDo) stopUnFinishedMessageRetryTimer();
}

bool TovikClient::retryUnfinishedMessage(const std::shared_ptr<UnFinishedMessage>& message) {
    const auto im = message && message->type() == ImageMessage::kType ? std::dynamic_pointer_cast<ImageMessage>(message)
                                                                       : nullptr;
    return im ? retryImageMessage(im) : false;
}

// Repeats one failed step per call, earlier steps first. A record with both upload bits set sends
// its thumbnail now and keeps the full upload's bit for a later tick.
bool TovikClient::retryImageMessage(const std::shared_ptr<ImageMessage>& im) {
    const int32_t flags = im->flags();
    const bool outgoing = im->direction() == ImageMessage::Outgoing;
    const bool incoming = im->direction() == ImageMessage::Incoming;
    const auto contact = im->contact();
    const bool online = contact && contact->isOnline();
    bool started = true;
    if (((flags & IF_THUMBNAIL_UPLOAD_FAILED) || flags == 0) && outgoing) {
        // The bit is cleared before the step starts, because the completion may set it again from
        // another thread. Clearing it afterwards could wipe out the new failure.
        countAttempt(*im, IF_THUMBNAIL_UPLOAD_FAILED);
        sendImageMessage(im);
    } else if ((flags & IF_OFFLINE) && outgoing) {
        countAttempt(*im, IF_OFFLINE);
        sendImageMessage(im);
    } else if ((flags & IF_IMAGE_UPLOAD_FAILED) && outgoing) {
        countAttempt(*im, IF_IMAGE_UPLOAD_FAILED);
        doUploadFullImage(im);
    } else if (flags & IF_CLIENT_NOTIFY_FAILED) {
        started = online;
        if (online) {
            countAttempt(*im, IF_CLIENT_NOTIFY_FAILED);
            imageMessageNotifyContact(im);
        }
    } else if ((flags & IF_THUMBNAIL_DOWNLOAD_FAILED) && incoming) {
        countAttempt(*im, IF_THUMBNAIL_DOWNLOAD_FAILED);
        downloadImageMessageThumbnail(im->messageGuid());
    } else if ((flags & IF_IMAGE_DOWNLOAD_FAILED) && incoming) {
        countAttempt(*im, IF_IMAGE_DOWNLOAD_FAILED);
        downloadImageMessage(im->messageGuid());
    } else if (flags & IF_RECEIPT_FAILED) {
        started = online;
        if (online) {
            countAttempt(*im, IF_RECEIPT_FAILED);
            imageMessageReceivedNotify(im, "received");
        }
    } else {
        // Nothing here can be repeated, so the count goes straight to the limit and the loop can
        // drop the record.
        im->setRetries(kGivenUp);
        if (!(flags & IF_REMOVE_IMAGE_FAILED))
            TLOG_ERROR("[QC+IM] retryImageMessage: receiveNotify Retry Item in unknow state - removing skipping {}",
                       im->messageGuid());
        started = false;
    }
    im->updateImageMessageFlags();
    return started;
}

void TovikClient::giveUpImageMessage(const std::shared_ptr<ImageMessage>& im) {
    if (!im) return;
    im->setRetries(kGivenUp);
    im->updateImageMessageFlags();
    im->clearImageData();
    unFinishedMessageList_->remove(im->messageGuid(), ImageMessage::kType);
}

}  // namespace tovik
