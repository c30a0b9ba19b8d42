#pragma once

#include "kit/ui/ViewController.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

// The theme selection screen. Least form: it notes its making, so that a test can see the
// settings open it. Main thread only.
class ThemeSelectionViewController : public kit::ui::ViewController {
public:
    ThemeSelectionViewController() {
        ScreenCreations::add("ThemeSelectionViewController init");
        hidesBottomBarWhenPushed = true;
    }
};

}  // namespace tovik
