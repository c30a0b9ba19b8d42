#pragma once

#include <memory>
#include <vector>

namespace tovik {

class Contact;
class History;
class HistoryItem;

// What a history store tells its owner, each on the thread the store names:
// loading started on the thread that loads, loading completed on the client queue
// (on the loading thread when the ring file did not open), changes and rewrites on
// the pump thread, closing on the thread that stops. The retry calls come while the
// store holds its item list's lock: an owner only queues work from them and never
// calls back into the store there.
class HistoryDelegate {
public:
    using Items = std::vector<std::shared_ptr<HistoryItem>>;

    virtual ~HistoryDelegate() = default;
    virtual void onHistoryLoadingStarting(History& history) = 0;
    virtual void onHistoryLoadingCompleted(History& history) = 0;
    virtual void onHistoryChanged(History& history, const Items& added, const Items& deleted,
                                  const Items& changed) = 0;
    virtual void onHistoryItemsRewritten(History& history, const Items& rewritten) = 0;
    virtual void onHistoryClosed(History& history) = 0;
    // An entry is due for a retry.
    virtual void onHistoryRetry(History& history, const std::shared_ptr<HistoryItem>& item) = 0;
    // After the retry list was rebuilt: the entries found waiting to be sent.
    virtual void onHistoryPendingItemsLoaded(History& history, const Items& pendingSend) = 0;
    // A voice entry was rescheduled or given up.
    virtual void onHistoryResend(History& history, const std::shared_ptr<HistoryItem>& item) = 0;
    // The contact of an entry, or nullptr.
    virtual std::shared_ptr<Contact> onHistoryFindContact(const std::shared_ptr<HistoryItem>& item) = 0;
};

}  // namespace tovik
