#include "ui/profile/ShareChannelViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

std::shared_ptr<ShareChannelViewController> ShareChannelViewController::initWithChannelName(const std::string& name,
                                                                                            const std::string& path,
                                                                                            bool isWidget) {
    auto screen = std::make_shared<ShareChannelViewController>();
    screen->channelName_ = name;
    screen->path_ = path;
    screen->isWidget_ = isWidget;
    ScreenCreations::add("ShareChannelViewController init " + name);
    return screen;
}

void ShareChannelViewController::answer(bool wasCanceled) {
    if (const auto opener = delegate_.lock()) opener->shareChannelViewController(*this, wasCanceled);
}

}  // namespace tovik
