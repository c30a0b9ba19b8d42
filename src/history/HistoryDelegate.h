#pragma once

#include <memory>
#include <vector>

namespace tovik {

class History;
class HistoryItem;

// What a history store tells its owner, each on the thread the store names:
// loading started on the thread that loads, loading completed on the client queue
// (on the loading thread when the ring file did not open), changes and rewrites on
// the pump thread, closing on the thread that stops.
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
};

}  // namespace tovik
