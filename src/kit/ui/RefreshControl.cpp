/*
 * Turns a pull into one ValueChanged, with the flag set before handlers run.
 */
#include "kit/ui/RefreshControl.h"

namespace tovik::kit::ui {

void RefreshControl::pulled() {
    if (refreshing_ || !enabled) return;
    refreshing_ = true;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace tovik::kit::ui
