#pragma once

#include "ui/common/StandInListScreen.h"

namespace tovik {

// The channel list, a root screen of the side menu. Stands in for the full screen: its title,
// its visible-screen code 13 and its scroll offset. Main thread only.
class ChannelViewController : public StandInListScreen {
public:
    static constexpr int kScreenCode = 13;
    ChannelViewController();
};

}  // namespace tovik
