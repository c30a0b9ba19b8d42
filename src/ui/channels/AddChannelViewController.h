#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/profile/ChannelProfileViewController.h"

namespace tovik {

class AddChannelViewController;
class Channel;

// What the channel search tells its opener: the profile opened from it closed with
// this result (1: the channel is now in the list) for this channel. Sent once.
class AddChannelViewDelegate {
public:
    virtual ~AddChannelViewDelegate() = default;
    virtual void addChannelViewController(AddChannelViewController& screen, int result,
                                          const std::string& channelName) = 0;
};

// Finds public channels by name: the typed text goes to the hub as it stands (also
// empty) when the search key is pressed, the search bar hiding until the one answer;
// the channels found are listed in the server's order, and a row opens the channel's
// profile offering to add it. Main thread only.
class AddChannelViewController : public kit::ui::ViewController,
                                 public EventListener,
                                 public kit::ui::TableViewDataSource,
                                 public kit::ui::TableViewDelegate,
                                 public kit::ui::SearchBarDelegate,
                                 public ChannelProfileViewControllerDelegate,
                                 public ChannelTableViewCellDelegate {
public:
    static constexpr int kScreenCode = 5;
    static constexpr double kRowHeight = 53;
    static constexpr double kDescriptionGap = 4;
    static constexpr int kOptionAdult = 8;
    static constexpr int kProfileResultBack = 2;
    static constexpr int kErrorProfileDataFailed = 43;

    ~AddChannelViewController() override;

    std::weak_ptr<AddChannelViewDelegate> delegate;

    void getChannelsWithSearchText(const std::string& text);
    void showActivityView();
    void hideActivityView();
    void showTableHeader();
    static std::string channelDescription(const Channel& channel);
    // The height of the text in 14-point type within 230 by 38 points, the fraction cut off.
    static int getStringHeight(const std::string& text);
    int64_t getChannelIndex(const std::string& name);
    void closeWindow(int result, const std::string& name);
    void onBackPressed();

    bool busy() const { return busy_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    std::vector<std::shared_ptr<Channel>> channels();
    const std::shared_ptr<kit::ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::ui::TableView>& channelTableView() const { return channelTableView_; }
    const std::shared_ptr<kit::ui::ActivityIndicatorView>& activity() const { return activity_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView& scrollView) override;

    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(kit::ui::SearchBar& bar) override;
    void searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) override;
    void searchBarTextDidEndEditing(kit::ui::SearchBar& bar) override;
    void channelCellProfilePressed(ChannelTableViewCell& cell) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The results and the lock of every access to them; nullptr until the first answer.
    struct Results {
        std::mutex lock;
        std::shared_ptr<std::vector<std::shared_ptr<Channel>>> channels;
    };
    std::shared_ptr<AddChannelViewController> self();
    std::shared_ptr<Channel> channelAt(int64_t row);
    // Whether an answer to a search came.
    bool searched();
    double footerLocation() const;
    void openChannel(const std::shared_ptr<Channel>& found);

    Results results_;
    bool busy_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::SearchBar> searchBar_;
    std::shared_ptr<kit::ui::TableView> channelTableView_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activity_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
};

}  // namespace tovik
