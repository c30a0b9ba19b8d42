#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class InviteUsersToChannelViewController;

// Told as the screen closes; the opener closes it.
class InviteUsersToChannelViewControllerDelegate {
public:
    virtual ~InviteUsersToChannelViewControllerDelegate() = default;
    virtual void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) = 0;
};

// The screen that invites users to a channel; it tells its delegate as it closes.
// Stands in for the full screen: it notes its creation and answers its delegate
// when told to. Main thread only.
class InviteUsersToChannelViewController : public kit::ui::ViewController {
public:
    InviteUsersToChannelViewController();
    void setDelegate(const std::weak_ptr<InviteUsersToChannelViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }
    void answer();

private:
    std::weak_ptr<InviteUsersToChannelViewControllerDelegate> delegate_;
};

}  // namespace tovik
