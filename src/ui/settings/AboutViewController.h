#pragma once

#include "kit/ui/ViewController.h"

namespace tovik {

// The about screen with the version and the support pages. Stands in for the full screen: it notes
// its creation. Main thread only.
class AboutViewController : public kit::ui::ViewController {
public:
    AboutViewController();
};

}  // namespace tovik
