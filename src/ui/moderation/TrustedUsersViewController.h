#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/SearchBar.h"
#include "ui/moderation/ChannelStaffListViewController.h"

namespace tovik {

class TrustedUsersViewController;

class TrustedUsersViewDelegate {
public:
    virtual ~TrustedUsersViewDelegate() = default;
    virtual void trustedUsersViewController(TrustedUsersViewController& screen) = 0;
};

// One server page (at most kMaxUserCount) of the channel's trusted users, in the
// server's order, with a search bar and the count line; Done removes the
// unchecked. The screen closes by itself once the signed-in user holds no staff
// role in the channel any more.
class TrustedUsersViewController : public ChannelStaffListViewController, public kit::ui::SearchBarDelegate {
public:
    static constexpr int kMaxUserCount = 400;

    static std::shared_ptr<TrustedUsersViewController> initWithChannel(std::shared_ptr<Channel> channel);
    explicit TrustedUsersViewController(std::shared_ptr<Channel> channel);

    std::weak_ptr<TrustedUsersViewDelegate> delegate;

    const std::shared_ptr<kit::ui::SearchBar>& userSearchBar() const { return userSearchBar_; }
    const std::shared_ptr<kit::ui::Label>& labelInfo() const { return labelInfo_; }
    const std::shared_ptr<kit::ui::View>& searchHeaderView() const { return searchHeaderView_; }

    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(kit::ui::SearchBar& bar) override;
    void searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) override { bar.setShowsCancelButton(true, true); }

protected:
    void viewDidLoad() override;
    void fetch() override;
    void onOwnEvent(const std::shared_ptr<const Event>& event) override;
    void tellDelegate() override;

private:
    void getPage(const std::string& filter);
    void getTrustedUsersEx();
    void setWorking(bool working);

    std::vector<std::string> trustedUsers_;
    std::shared_ptr<kit::ui::View> searchHeaderView_;
    std::shared_ptr<kit::ui::SearchBar> userSearchBar_;
    std::shared_ptr<kit::ui::Label> labelInfo_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner_;
};

}  // namespace tovik
