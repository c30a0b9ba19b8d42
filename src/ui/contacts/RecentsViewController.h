#pragma once

#include "ui/common/StandInListScreen.h"

namespace tovik {

// The recent conversations, a root screen of the side menu. Stands in for the full screen: its title,
// its visible-screen code 29 and its scroll offset. Main thread only.
class RecentsViewController : public StandInListScreen {
public:
    static constexpr int kScreenCode = 29;
    RecentsViewController();
};

}  // namespace tovik
