#pragma once

#include "kit/ui/Control.h"

namespace tovik::kit::ui {

// The spinner above a table's first row: a pull far enough down starts it and sends
// ValueChanged; the owner ends it when the refresh is done. Main thread only.
class RefreshControl : public Control {
public:
    bool isRefreshing() const { return refreshing_; }
    void beginRefreshing() { refreshing_ = true; }
    void endRefreshing() { refreshing_ = false; }
    // A pull by a person: starts and tells, unless it runs already.
    void pulled();

private:
    bool refreshing_ = false;
};

}  // namespace tovik::kit::ui
