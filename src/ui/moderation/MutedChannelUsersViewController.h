/*
 * Declares the screen for a channel's muted users and the interface through which it reports to
 * its opener; the list behaviour is inherited.
 */
#pragma once

#include <memory>

#include "ui/moderation/ChannelRestrictionListViewController.h"

namespace tovik {

class MutedChannelUsersViewController;

class MutedUsersViewDelegate {
public:
    virtual ~MutedUsersViewDelegate() = default;
    virtual void mutedChannelUsersViewController(MutedChannelUsersViewController& screen) = 0;
};

// The users muted in a channel; Done unmutes the deselected.
class MutedChannelUsersViewController : public ChannelRestrictionListViewController {
public:
    static constexpr double kRowHeight = 48;

    static std::shared_ptr<MutedChannelUsersViewController> initWithChannel(std::shared_ptr<Channel> channel);
    explicit MutedChannelUsersViewController(std::shared_ptr<Channel> channel);

    // Held weakly, so the screen doesn't keep its opener alive; once that is gone, tellDelegate
    // does nothing.
    std::weak_ptr<MutedUsersViewDelegate> delegate;

protected:
    void tellDelegate() override;
};

}  // namespace tovik
