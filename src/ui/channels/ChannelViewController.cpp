#include "ui/channels/ChannelViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

ChannelViewController::ChannelViewController() : StandInListScreen(kScreenCode, "title_channels") {
    ScreenCreations::add("ChannelViewController init");
}

}  // namespace tovik
