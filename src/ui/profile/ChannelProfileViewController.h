#pragma once

#include <memory>

#include "ui/common/TovikViewController.h"

namespace tovik {

class Channel;
class ChannelInvitation;
class ChannelProfileViewController;

// What a channel's profile tells its opener. Results: 1 the channel was joined, 2 back, 3 the channel was
// reported and blocked, 4 talk, 5 the channel was deleted.
class ChannelProfileViewControllerDelegate {
public:
    virtual ~ChannelProfileViewControllerDelegate() = default;
    virtual void channelProfileViewController(ChannelProfileViewController& screen, int result) = 0;
};

// The profile of a channel (mode 1: a listed channel viewed) or of a channel
// invitation. Stands in for the full screen: it keeps what it was made with and answers its delegate when told
// to. Main thread only.
class ChannelProfileViewController : public TovikViewController {
public:
    // The modes it is made in: a listed channel viewed, a channel to add, a new one
    // to create.
    static constexpr int kModeListed = 1;
    static constexpr int kModeAdd = 2;
    static constexpr int kModeCreate = 4;

    static std::shared_ptr<ChannelProfileViewController> initWithChannel(const std::shared_ptr<Channel>& channel,
                                                                         int mode);
    static std::shared_ptr<ChannelProfileViewController> initWithChannelInvitation(
        const std::shared_ptr<ChannelInvitation>& invitation, int mode);

    // The channel shown.
    const std::shared_ptr<Channel>& aChannel() const { return aChannel_; }
    void setAChannel(const std::shared_ptr<Channel>& channel) { aChannel_ = channel; }
    const std::shared_ptr<ChannelInvitation>& invitation() const { return invitation_; }
    int mode() const { return mode_; }
    void setDelegate(const std::weak_ptr<ChannelProfileViewControllerDelegate>& delegate) { delegate_ = delegate; }
    bool slideMenuButtonHidden = false;
    bool fromTalkScreen = false;
    bool isModal = false;
    void answer(int result);

private:
    std::shared_ptr<Channel> aChannel_;
    std::shared_ptr<ChannelInvitation> invitation_;
    int mode_ = 0;
    std::weak_ptr<ChannelProfileViewControllerDelegate> delegate_;
};

}  // namespace tovik
