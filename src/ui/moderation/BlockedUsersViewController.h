/*
 * Declares the blocked users screen, which adds only a delegate to the shared restriction list.
 */
#pragma once

#include <memory>

#include "ui/moderation/ChannelRestrictionListViewController.h"

namespace tovik {

class BlockedUsersViewController;

class BlockedUsersViewDelegate {
public:
    virtual ~BlockedUsersViewDelegate() = default;
    virtual void blockedUsersViewController(BlockedUsersViewController& screen) = 0;
};

// The users blocked in a channel; Done unblocks the deselected.
class BlockedUsersViewController : public ChannelRestrictionListViewController {
public:
    // Hands out shared ownership, which the base needs: its self() relies on shared_from_this.
    static std::shared_ptr<BlockedUsersViewController> initWithChannel(std::shared_ptr<Channel> channel);
    explicit BlockedUsersViewController(std::shared_ptr<Channel> channel);

    // Weak, so the screen does not keep its opener alive.
    std::weak_ptr<BlockedUsersViewDelegate> delegate;

protected:
    void tellDelegate() override;
};

}  // namespace tovik
