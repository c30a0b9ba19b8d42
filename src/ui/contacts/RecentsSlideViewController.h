#pragma once

#include "kit/ui/ViewController.h"

namespace tovik {

// The recents panel at the right of the side menu, beside the talk screen. Stands
// in for the full panel: an empty screen. Main thread only.
class RecentsSlideViewController : public kit::ui::ViewController {
public:
    RecentsSlideViewController();
};

}  // namespace tovik
