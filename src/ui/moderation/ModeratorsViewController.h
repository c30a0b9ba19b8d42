/*
 * Declares the moderator variant of the staff list screen, which customises its base through three
 * protected overrides, and the interface through which it calls back to its opener.
 */
#pragma once

#include <memory>

#include "ui/moderation/ChannelStaffListViewController.h"

namespace tovik {

class ModeratorsViewController;

class ModeratorsViewDelegate {
public:
    virtual ~ModeratorsViewDelegate() = default;
    virtual void moderatorsViewController(ModeratorsViewController& screen) = 0;
};

// The channel's moderators, read with its admin details; Done removes the unchecked.
class ModeratorsViewController : public ChannelStaffListViewController {
public:
    static std::shared_ptr<ModeratorsViewController> initWithChannel(std::shared_ptr<Channel> channel);
    explicit ModeratorsViewController(std::shared_ptr<Channel> channel);

    // Held weakly, so the screen does not keep its opener alive; tellDelegate() does nothing when
    // it is unset or already destroyed.
    std::weak_ptr<ModeratorsViewDelegate> delegate;

protected:
    void fetch() override;
    void onOwnEvent(const std::shared_ptr<const Event>& event) override;
    void tellDelegate() override;
};

}  // namespace tovik
