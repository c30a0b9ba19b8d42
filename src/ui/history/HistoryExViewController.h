#pragma once

#include "hub/PendingBadgeScreen.h"
#include "kit/ui/ViewController.h"

namespace tovik {

// The message history screen. Least form: only its class is known here, so that the
// pending-message badge can find its tab.
class HistoryExViewController : public kit::ui::ViewController, public PendingBadgeScreen {};

}  // namespace tovik
