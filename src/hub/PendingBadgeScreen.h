#pragma once

namespace tovik {

// A screen whose tab carries the pending-message badge: Tovik::setHistoryBadge
// marks the tab of the first such screen it finds. Main thread.
class PendingBadgeScreen {
public:
    virtual ~PendingBadgeScreen() = default;
};

}  // namespace tovik
