#pragma once

#include "kit/ui/ViewController.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

// The history settings screen. Least form: it notes its making, so that a test can see the
// settings open it. Main thread only.
class SettingsHistoryViewController : public kit::ui::ViewController {
public:
    SettingsHistoryViewController() {
        ScreenCreations::add("SettingsHistoryViewController init");
        hidesBottomBarWhenPushed = true;
    }
};

}  // namespace tovik
