#pragma once

#include "kit/ui/ViewController.h"
#include "ui/common/ScreenCreations.h"

namespace tovik {

// The about screen. Least form: it notes its making, so that a test can see the
// settings open it. Main thread only.
class AboutViewController : public kit::ui::ViewController {
public:
    AboutViewController() {
        ScreenCreations::add("AboutViewController init");
        hidesBottomBarWhenPushed = true;
    }
};

}  // namespace tovik
