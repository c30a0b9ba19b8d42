#pragma once

#include <memory>

#include "kit/ui/ViewController.h"

namespace tovik {

class InviteRequestsViewController;

// What the list of channel invitations tells its opener: it is done.
class InviteRequestsDelegate {
public:
    virtual ~InviteRequestsDelegate() = default;
    virtual void inviteRequestsViewController(InviteRequestsViewController& screen) = 0;
};

// The list of the account's channel invitations. Least form: it keeps its delegate
// and answers it when told to. Main thread only.
class InviteRequestsViewController : public kit::ui::ViewController {
public:
    std::weak_ptr<InviteRequestsDelegate> delegate;
    void done() {
        if (auto listener = delegate.lock()) listener->inviteRequestsViewController(*this);
    }
};

}  // namespace tovik
