#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/RefreshControl.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "ui/channels/ChannelItem.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/TovikViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

class Channel;
class TrendingViewController;

// What the trending list tells its opener, once: a trending channel was added.
class TrendingViewControllerDelegate {
public:
    virtual ~TrendingViewControllerDelegate() = default;
    virtual void trendingViewController(TrendingViewController& screen, const std::string& channelName) = 0;
};

// The public channels the service recommends, without password-protected ones,
// filtered or all by the segment (stored as the trending type). While visible it
// asks the hub for the list every kRefreshSeconds (at once when it has no rows or
// the last request is older). A row's power button connects the channel read-only
// or disconnects it, the row spinning until the channel's state matches; a row opens
// the channel's tabs, from whose profile the channel can be added. Going back or
// adding disconnects the listed channels outside the user's own list. The rows stay
// empty until the screen's own first answer. Main thread only.
class TrendingViewController : public TovikViewController,
                               public kit::ui::TableViewDataSource,
                               public kit::ui::TableViewDelegate,
                               public ChannelTableViewCellDelegate,
                               public ChannelProfileViewControllerDelegate,
                               public ChannelUsersViewDelegate,
                               public HistoryViewExDelegate {
public:
    static constexpr int kScreenCode = 44;
    static constexpr double kRefreshSeconds = 300;
    static constexpr double kProfileReloadSeconds = 5;
    static constexpr double kAddedDelaySeconds = 0.5;
    static constexpr double kRowHeight = 53;
    static constexpr double kDescriptionRowHeight = 95;
    static constexpr double kBannerHeight = 44;
    static constexpr int kResultAdded = 1;

    TrendingViewController();
    ~TrendingViewController() override;

    std::weak_ptr<TrendingViewControllerDelegate> delegate;

    void searchForChannels();
    void updateTrendingChannels();
    void updateTrendingFilter();
    void segmentSelection(int index);
    void refreshTrending();
    void startRefreshTimer();
    void stopRefreshTimer();
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds);
    void stopAnimationReceiving();
    int64_t indexOfTrendingChannel(const std::string& name);
    void showTrendingChannel(const std::shared_ptr<Channel>& channel);
    void connectDisconnectChannel(bool connect, bool readOnly);
    void updateConnectionActivity();
    bool isBusyChannel(const std::string& name);
    void disconnectTrendingChannels();
    void addTrendingChannelComplete();
    void onBackPressed();
    void updateThemeDetails();
    void setSegmentPlacement();
    void reloadData();

    std::vector<std::shared_ptr<Channel>> trendingChannels();
    const std::shared_ptr<ChannelItem>& channelAction() const { return channelAction_; }
    const std::shared_ptr<kit::ui::TableView>& tableTrending() const { return tableTrending_; }
    const std::shared_ptr<kit::ui::SegmentedControl>& segmentFilter() const { return segmentFilter_; }
    const std::shared_ptr<kit::ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<kit::ui::TabBarController>& tabChannelController() const { return tabChannelController_; }
    bool searching() const { return searching_; }
    bool returningToDelegate() const { return returningToDelegate_; }

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView& scrollView) override;

    void channelCellConnectPressed(ChannelTableViewCell& cell) override;
    void channelCellProfilePressed(ChannelTableViewCell& cell) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;
    void channelUsersViewController(ChannelUsersViewController& screen, const std::shared_ptr<Contact>& user,
                                    int result, bool backPressed) override;
    void historyViewDelegate(HistoryExViewController& screen, const std::shared_ptr<Contact>& user, int result,
                             bool backPressed) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<TrendingViewController> self();
    std::shared_ptr<Channel> channelAt(int64_t row);
    void selectRow(int64_t row);
    // The channel's tabs report back: popped, animated unless the channel was added.
    void tabsClosed(int result, bool clearBeforePop);
    void createTableHeader();

    std::mutex rowsLock_;
    std::vector<std::shared_ptr<Channel>> trendingChannels_;
    std::shared_ptr<ChannelItem> channelAction_;
    std::shared_ptr<Channel> selectedTrendingChannel_;
    std::shared_ptr<ChannelTableViewCell> channelTableViewCell_;
    std::shared_ptr<kit::ui::TabBarController> tabChannelController_;
    std::shared_ptr<kit::RunLoopTimer> timerRefresh_;
    double lastRefresh_ = 0;
    double lastProfileUpdate_ = 0;
    bool searching_ = false;
    bool showRecommendChannels_ = false;
    bool returningToDelegate_ = false;
    int segmentIndex_ = 0;
    std::string currentUser_;

    std::shared_ptr<kit::ui::TableView> tableTrending_;
    std::shared_ptr<kit::ui::View> viewContainer_;
    std::shared_ptr<kit::ui::SegmentedControl> segmentFilter_;
    std::shared_ptr<kit::ui::RefreshControl> refreshControl_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
};

}  // namespace tovik
