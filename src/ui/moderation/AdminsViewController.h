/*
 * Declares the admin screen, a thin subclass of the shared staff list, with the delegate that
 * hears from it.
 */
#pragma once

#include <memory>

#include "ui/moderation/ChannelStaffListViewController.h"

namespace tovik {

// Declared early because the delegate's signature names it.
class AdminsViewController;

class AdminsViewDelegate {
public:
    virtual ~AdminsViewDelegate() = default;
    virtual void adminsViewController(AdminsViewController& screen) = 0;
};

// The channel's admins, read with its admin details; Done removes the unchecked.
class AdminsViewController : public ChannelStaffListViewController {
public:
    static std::shared_ptr<AdminsViewController> initWithChannel(std::shared_ptr<Channel> channel);
    explicit AdminsViewController(std::shared_ptr<Channel> channel);

    // Weak, so the screen does not keep its opener alive.
    std::weak_ptr<AdminsViewDelegate> delegate;

protected:
    void fetch() override;
    void onOwnEvent(const std::shared_ptr<const Event>& event) override;
    void tellDelegate() override;
};

}  // namespace tovik
