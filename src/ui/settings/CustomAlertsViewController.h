#pragma once

#include "kit/ui/ViewController.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

// The custom alert sounds list. Least form: it notes its making, so that a test can see the
// settings open it. Main thread only.
class CustomAlertsViewController : public kit::ui::ViewController {
public:
    CustomAlertsViewController() {
        ScreenCreations::add("CustomAlertsViewController init");
        hidesBottomBarWhenPushed = true;
    }
};

}  // namespace tovik
