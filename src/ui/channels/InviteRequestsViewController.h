#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "hub/events/Event.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

class ChannelInvitation;
class InviteRequestsViewController;

// What the list of channel invitations tells its opener: it closed itself.
class InviteRequestsDelegate {
public:
    virtual ~InviteRequestsDelegate() = default;
    virtual void inviteRequestsViewController(InviteRequestsViewController& screen) = 0;
};

// The channel invitations the account received, in the order the contact list keeps
// them (none while signed out). A row offers accept or decline; accepting adds the
// channel, with the invitation's password-only hash when it has one, so that a
// protected channel can be joined even once the screen has closed; the channel-added
// event connects it with that hash. The row's profile button opens the channel's
// profile. The screen closes itself when no invitation is left. Main thread only.
class InviteRequestsViewController : public kit::ui::ViewController,
                                     public EventListener,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public ChannelTableViewCellDelegate,
                                     public SelectionViewDelegate,
                                     public ChannelProfileViewControllerDelegate {
public:
    static constexpr int kScreenCode = 21;
    static constexpr double kRowHeight = 53;
    static constexpr int kResultReported = 3;

    ~InviteRequestsViewController() override;

    std::weak_ptr<InviteRequestsDelegate> delegate;

    void getRequests();
    void respondToInviteRequest(int index, const std::shared_ptr<ChannelInvitation>& invitation);
    void showStatusSelection(int64_t row);
    int64_t indexOfContact(const std::string& channelName);
    void onBackPressed();
    void closeWindow();

    std::vector<std::shared_ptr<ChannelInvitation>> inviteRequests();
    const std::shared_ptr<kit::ui::TableView>& tableInviteRequests() const { return tableInviteRequests_; }
    const std::shared_ptr<ChannelInvitation>& channelInviteAdd() const { return channelInviteAdd_; }
    bool returningToDelegate() const { return returningToDelegate_; }

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView& scrollView) override;

    void channelCellProfilePressed(ChannelTableViewCell& cell) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<InviteRequestsViewController> self();
    std::shared_ptr<ChannelInvitation> invitationAt(int64_t row);
    // Pops the screen on top: animated while rows remain, else at once and closes.
    void popAnswered();

    std::mutex rowsLock_;
    std::vector<std::shared_ptr<ChannelInvitation>> arrayInviteRequests_;
    std::shared_ptr<ChannelInvitation> channelInviteAdd_;
    std::vector<std::string> arrayActions_;
    std::vector<std::string> arrayActionImages_;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> tableInviteRequests_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
};

}  // namespace tovik
