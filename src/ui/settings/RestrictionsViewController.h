#pragma once

#include "kit/ui/ViewController.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

// The restrictions screen. Least form: it notes its making, so that a test can see the
// settings open it. Main thread only.
class RestrictionsViewController : public kit::ui::ViewController {
public:
    RestrictionsViewController() {
        ScreenCreations::add("RestrictionsViewController init");
        hidesBottomBarWhenPushed = true;
    }
};

}  // namespace tovik
