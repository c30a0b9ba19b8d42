/*
 * Flips the state when a touch ends inside and reports it.
 */
#include "kit/ui/Switch.h"

namespace tovik::kit::ui {

void Switch::trackingEnded(Point, bool inside) {
    if (!inside) return;
    on_ = !on_;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace tovik::kit::ui
