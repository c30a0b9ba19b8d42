// The delivery retries of History: the retry list, its one-shot timer on the hub's
// command thread and the outcome reports that reschedule or give up an entry.
#include <algorithm>

#include "contacts/Contact.h"
#include "foundation/TimeHelper.h"
#include "history/History.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemMedia.h"
#include "history/RetryItem.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/runloop/Thread.h"

namespace tovik {

namespace {

constexpr int32_t kMaxRetries = 40;
constexpr int32_t kFirstDelaySeconds = 5;
constexpr int32_t kLongestDelaySeconds = 600;
constexpr double kLoadDelaySeconds = 5;
constexpr double kShortestWaitSeconds = 1;
constexpr int32_t kListDelaySeconds = 1;

bool before(const std::shared_ptr<RetryItem>& a, const std::shared_ptr<RetryItem>& b) {
    return RetryItem::getCompareBlock()(a, b) < 0;
}

int32_t pendingStatusOf(const HistoryItem& item) {
    return item.isAudioType() && !item.isIncoming() ? DeliveryStatus::Recorded : DeliveryStatus::None;
}

}  // namespace

int32_t History::getMaxRetryCount(int32_t type) {
    switch (type) {
        case HistoryItemKindAudioIn:
        case HistoryItemKindAudioOut:
        case HistoryItemKindAlert:
        case HistoryItemKindImage:
        case HistoryItemKindLocation: return kMaxRetries;
        default: return 0;
    }
}

int32_t History::getRetryTimeout(const std::shared_ptr<HistoryItem>& item) {
    if (!item || item->getRetryCount() <= 0) return kFirstDelaySeconds;
    const int64_t b = std::min(item->getRetryCount(), getMaxRetryCount(item->type()));
    if (b >= 20) return kLongestDelaySeconds;
    return int32_t(kFirstDelaySeconds + 595 * ((int64_t(1) << b) - 1) / ((int64_t(1) << 20) - 1));
}

bool History::isRetryable(const std::shared_ptr<HistoryItem>& item) const {
    if (!item || !item->willRetry()) return false;
    if (item->getRetryCount() >= getMaxRetryCount(item->type())) return false;
    if (item->isImageType() && !enablePictures_) return false;
    if (item->isLocationType() && !enableSendLocation_) return false;
    return true;
}

bool History::stillStored(const std::shared_ptr<HistoryItem>& item) {
    return findMessage(item->itemId(), item->getTimestamp().value_or(0)) == item;
}

std::vector<std::shared_ptr<RetryItem>> History::retryItemsCopy() const {
    std::lock_guard guard(items_);
    return retryItems_;
}

// ---- The loop -------------------------------------------------------------------------

void History::findRetryItems() {
    std::lock_guard guard(items_);
    retryItems_.clear();
    HistoryDelegate::Items pending;
    for (int64_t i = items_.size() - 1; i >= 0; --i) {
        auto item = items_.getAtIndex(i);
        if (!isRetryable(item)) continue;
        retryItems_.push_back(std::make_shared<RetryItem>(item, 0));
        if (item->isPendingSend()) pending.push_back(item);
    }
    if (auto owner = delegate()) owner->onHistoryPendingItemsLoaded(*this, pending);
    std::stable_sort(retryItems_.begin(), retryItems_.end(), before);
    if (!loading_ && !retryItems_.empty() && pollingRetryItem_)
        handOut(pollRetryItem(false));
    else
        createPollingTimer(kLoadDelaySeconds);
}

History::Poll History::pollRetryItem(bool peek) {
    while (!retryItems_.empty()) {
        auto record = retryItems_.front();
        auto item = record->item();
        if (item && stillStored(item) && item->getRetryCount() < getMaxRetryCount(item->type())) {
            const double wait = record->getRetryTime() - TimeHelper::getServerSystemTime();
            if (!peek && wait <= 0) {
                retryItems_.erase(retryItems_.begin());
                return {item, std::nullopt};
            }
            return {nullptr, std::max(wait, 0.0)};
        }
        retryItems_.erase(retryItems_.begin());
    }
    return {};
}

void History::handOut(const Poll& poll) {
    if (poll.item) {
        pollingRetryItem_ = false;
        if (auto owner = delegate()) owner->onHistoryRetry(*this, poll.item);
    } else if (poll.seconds) {
        createPollingTimer(*poll.seconds);
    }
}

void History::getRetryItem() {
    std::lock_guard guard(items_);
    enableRetrying_ = true;
    if (pauseRetrying_) return;
    const Poll poll = pollRetryItem(false);
    if (!poll.item && !poll.seconds) {
        pollingRetryItem_ = true;
        return;
    }
    resetPollingTimer();
    handOut(poll);
}

void History::pauseRetrying(bool pause) {
    std::lock_guard guard(items_);
    if (pause == pauseRetrying_) return;
    pauseRetrying_ = pause;
    if (pause) {
        TLOG_INFO("[HSTRY] Retrying is paused resetPollingTimer");
        pollingRetryItem_ = false;
        resetPollingTimer();
    } else if (enableRetrying_) {
        TLOG_INFO("[HSTRY] Retrying is resumed");
        getRetryItem();
    }
}

void History::setSendLocationEnabled(bool enabled) {
    if (enableSendLocation_.exchange(enabled) == enabled) return;
    findRetryItems();
}

// ---- The timer ------------------------------------------------------------------------

void History::onCommandThread(std::function<void()> work, bool startThread) {
    auto client = Tovik::getClient();
    if (!client->getClientThread()) {
        // Without the thread no timer exists that could be dropped.
        if (!startThread) return;
        client->start();
    }
    auto loop = client->getClientRunloop();
    if (!loop) return;
    if (loop->isCurrent())
        work();
    else
        loop->perform(std::move(work));
}

bool History::hasPollingTimer() const {
    std::lock_guard guard(timerMutex_);
    return pollingTimer_ != nullptr;
}

void History::createPollingTimer(double seconds) {
    // Waiting from now on; the timer itself is made on the command thread, in the
    // order of the requests.
    pollingRetryItem_ = true;
    onCommandThread([weak = weak_from_this(), seconds] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard guard(self->timerMutex_);
        if (self->pollingTimer_) self->pollingTimer_->invalidate();
        self->pollingTimer_ = kit::RunLoopTimer::schedule<History>(
            Tovik::getClient()->getClientRunloop(), seconds, false, weak, [](History& history) { history.onTimerDone(); });
    }, true);
}

void History::resetPollingTimer() {
    onCommandThread(
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard guard(self->timerMutex_);
            if (self->pollingTimer_) self->pollingTimer_->invalidate();
            self->pollingTimer_.reset();
        },
        false);
}

void History::onTimerDone() {
    std::lock_guard guard(items_);
    {
        std::lock_guard timerGuard(timerMutex_);
        pollingTimer_.reset();
    }
    if (!pollingRetryItem_) return;
    pollingRetryItem_ = false;
    getRetryItem();
}

// ---- Scheduling -----------------------------------------------------------------------

void History::retryFailedItem(const std::shared_ptr<HistoryItem>& item, int32_t delay) {
    if (!isRetryable(item)) return;
    std::lock_guard guard(items_);
    auto record = std::make_shared<RetryItem>(item, delay);
    auto place = std::lower_bound(retryItems_.begin(), retryItems_.end(), record, before);
    while (place != retryItems_.end() && RetryItem::getCompareBlock()(*place, record) == 0) ++place;
    size_t at = size_t(place - retryItems_.begin());
    bool headChanged = at == 0;
    std::vector<std::shared_ptr<RetryItem>> heldBack;
    if (at != 0 && !item->isIncoming() && !item->isOld()) {
        auto owner = delegate();
        auto contact = owner ? owner->onHistoryFindContact(item) : nullptr;
        // A newer entry's retry holds back the earlier retries to the same contact.
        for (size_t i = 0; contact && i < at;) {
            auto other = retryItems_[i]->item();
            if (other && !other->isIncoming() && !other->isOld() && owner->onHistoryFindContact(other) == contact) {
                retryItems_[i]->setRetryTime(record->getRetryTime());
                heldBack.push_back(retryItems_[i]);
                retryItems_.erase(retryItems_.begin() + long(i));
                headChanged = headChanged || i == 0;
                --at;
            } else {
                ++i;
            }
        }
    }
    heldBack.insert(heldBack.begin(), record);
    std::stable_sort(heldBack.begin(), heldBack.end(), before);
    retryItems_.insert(retryItems_.begin() + long(at), heldBack.begin(), heldBack.end());
    if (headChanged && pollingRetryItem_) createPollingTimer(std::max<double>(delay, kShortestWaitSeconds));
}

void History::retryMessage(const std::shared_ptr<HistoryItem>& item) {
    if (item && item->getStatus() != DeliveryStatus::Removed) retryFailedItem(item, kFirstDelaySeconds);
}

void History::retryMessages(const std::vector<std::shared_ptr<HistoryItem>>& items) {
    std::lock_guard guard(items_);
    std::optional<size_t> previous;
    bool atHead = false;
    for (const auto& item : items) {
        if (!item) continue;
        if (item->isImageType() && !enablePictures_) continue;
        if (item->isLocationType() && !enableSendLocation_) continue;
        if (item->getStatus() == DeliveryStatus::Removed) continue;
        auto record = std::make_shared<RetryItem>(item, kListDelaySeconds);
        size_t at = previous ? *previous + 1
                             : size_t(std::lower_bound(retryItems_.begin(), retryItems_.end(), record, before) -
                                      retryItems_.begin());
        retryItems_.insert(retryItems_.begin() + long(at), record);
        atHead = atHead || at == 0;
        previous = at;
    }
    if (atHead && pollingRetryItem_) createPollingTimer(kShortestWaitSeconds);
}

// ---- Outcomes -------------------------------------------------------------------------

void History::messageResend(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount, bool delay) {
    if (!item || item->isIncoming() || item->getStatus() == DeliveryStatus::Removed) return;
    const int32_t pending = pendingStatusOf(*item);
    int32_t count = 0;
    bool givenUp = false;
    if (item->getStatus() == pending) {
        count = item->getRetryCount() + (increaseRetryCount ? 1 : 0);
        if (count >= getMaxRetryCount(item->type())) {
            ditchFailedItem(item, count);
            givenUp = true;
        }
    }
    if (!givenUp) {
        setMessageStatusTransferredTimeRetries(item, pending, item->getTransferred(),
                                               TimeHelper::getServerSystemTime(), count);
        int32_t wait = -1;
        if (delay) wait = increaseRetryCount ? getRetryTimeout(item) : kFirstDelaySeconds;
        retryFailedItem(item, wait);
    }
    if (item->isAudioType())
        if (auto owner = delegate()) owner->onHistoryResend(*this, item);
}

void History::messageRenotify(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount) {
    if (!item || !item->isIncoming() || item->getStatus() == DeliveryStatus::Removed) return;
    int32_t count = 0;
    if (item->getStatus() == DeliveryStatus::None) {
        count = item->getRetryCount() + (increaseRetryCount ? 1 : 0);
        if (count >= getMaxRetryCount(item->type())) {
            ditchFailedItem(item, count);
            return;
        }
    }
    setMessageStatusTransferredTimeRetries(item, DeliveryStatus::None, item->getTransferred(),
                                           TimeHelper::getServerSystemTime(), count);
    retryFailedItem(item, increaseRetryCount ? getRetryTimeout(item) : kFirstDelaySeconds);
}

void History::messageFail(const std::shared_ptr<HistoryItem>& item) {
    if (!item || item->isIncoming() || item->getStatus() == DeliveryStatus::Failed) return;
    setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
}

void History::ditchFailedItem(const std::shared_ptr<HistoryItem>& item, int32_t newRetryCount) {
    if (!item) return;
    const int32_t status = item->getStatus();
    if ((status == DeliveryStatus::None || status == DeliveryStatus::Recorded) &&
        (!item->isIncoming() || item->getTransferred() != 1)) {
        setMessageStatus(item, DeliveryStatus::Failed, TimeHelper::getServerSystemTime());
    } else if (newRetryCount != item->getRetryCount()) {
        const bool shownBefore = item->getShow();
        item->setRetryCount(newRetryCount);
        updateMessage(item, !shownBefore && item->getShow());
    }
}

void History::setMessageStatusTransferredTimeRetries(const std::shared_ptr<HistoryItem>& item, int32_t status,
                                                     int32_t transferred, double time, int32_t retries) {
    if (!item) return;
    if (item->getStatus() == status && item->getTransferred() == transferred && item->getRetryCount() == retries)
        return;
    const bool shownBefore = item->getShow();
    item->setStatus(status, time);
    item->setTransferred(transferred);
    item->setRetryCount(retries);
    updateMessage(item, !shownBefore && item->getShow());
}

// ---- Batches and allowances -----------------------------------------------------------

void History::findRetryNotifyReceived(double window, int maxCount, std::vector<std::shared_ptr<HistoryItem>>& found,
                                      bool images, bool alerts, bool audios, bool locations) {
    std::lock_guard guard(items_);
    if (!enableRetrying_ || pauseRetrying_ || pollingRetryItem_) return;
    const double horizon = TimeHelper::getServerSystemTime() + window;
    int taken = 0;
    for (size_t i = 0; i < retryItems_.size() && taken < maxCount;) {
        auto record = retryItems_[i];
        auto item = record->item();
        if (!item || !item->isIncoming()) {
            ++i;
            continue;
        }
        if (item->getRetryCount() >= getMaxRetryCount(item->type()) || !stillStored(item)) {
            retryItems_.erase(retryItems_.begin() + long(i));
            continue;
        }
        const bool wanted = (images && item->isMedia() && item->getTransferred() == 1) || (alerts && item->isAlert()) ||
                            (locations && item->isLocation()) ||
                            (audios && std::dynamic_pointer_cast<HistoryItemAudioIn>(item) != nullptr);
        if (wanted && record->getRetryTime() <= horizon) {
            found.push_back(item);
            retryItems_.erase(retryItems_.begin() + long(i));
            ++taken;
        } else {
            ++i;
        }
    }
}

bool History::testOutgoingOfflineImageCountLess(int32_t type, const std::shared_ptr<Contact>& contact, int max) {
    if (!contact) return false;
    {
        std::lock_guard guard(items_);
        for (size_t i = 0; i < retryItems_.size() && max > 0;) {
            auto item = retryItems_[i]->item();
            if (!item || item->type() != type || !item->isPendingOffline() || !item->matchContact(contact)) {
                ++i;
                continue;
            }
            if (stillStored(item)) {
                if (!contact->isRetryHistoryItem(item)) --max;
                ++i;
            } else {
                retryItems_.erase(retryItems_.begin() + long(i));
                contact->removeRetryHistoryItem(item);
            }
        }
    }
    return max > 0 && contact->testOutgoingOfflineImageCountLess(type, max);
}

}  // namespace tovik
