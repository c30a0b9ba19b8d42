#pragma once

#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace tovik {

class ShareChannelViewController;

// Told as the share screen closes; the opener dismisses it.
class ShareChannelViewDelegate {
public:
    virtual ~ShareChannelViewDelegate() = default;
    virtual void shareChannelViewController(ShareChannelViewController& screen, bool wasCanceled) = 0;
};

// The screen that shares a channel's link. Stands in for the full screen: it keeps
// the channel's name and web path and answers its delegate when told to. Main
// thread only.
class ShareChannelViewController : public kit::ui::ViewController {
public:
    static std::shared_ptr<ShareChannelViewController> initWithChannelName(const std::string& name,
                                                                           const std::string& path, bool isWidget);
    const std::string& channelName() const { return channelName_; }
    const std::string& path() const { return path_; }
    void setDelegate(const std::weak_ptr<ShareChannelViewDelegate>& delegate) { delegate_ = delegate; }
    bool isWidget() const { return isWidget_; }
    void answer(bool wasCanceled);

private:
    std::string channelName_;
    std::string path_;
    bool isWidget_ = false;
    std::weak_ptr<ShareChannelViewDelegate> delegate_;
};

}  // namespace tovik
