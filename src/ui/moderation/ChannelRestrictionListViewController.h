#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "contacts/UserModerationEntry.h"
#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class Channel;

// What tells the blocked list from the muted list.
struct RestrictionListFamily {
    const char* titleKey;
    const char* busyKey;
    int pageEvent;
    int failureCode;
    const char* emptyKey;
    const char* infoKey;
    const char* infoLimitKey;
    const char* detailKey;
    int visibleScreenCode;
    const char* analyticsPage;  // "{}" is the channel's name
    std::optional<double> rowHeight;
    void (*getPage)(const std::string& channel, int64_t limit, const std::string& filter);
    int (*total)(const Channel& channel);
    std::vector<std::shared_ptr<UserModerationEntry>> (*pageOf)(const Event& event);
    std::string (*actedBy)(const UserModerationEntry& entry);
    double (*actedAt)(const UserModerationEntry& entry);
    // Takes the user off the channel's list and asks the hub to release the user.
    void (*release)(Channel& channel, const std::string& user);
};

// One server page (at most kMaxUserCount) of the users blocked or muted in a
// channel, with who acted, when and the time left, all selected; a search asks the
// server again. Done releases the deselected users and closes at once; Back
// releases nobody. Main thread only.
class ChannelRestrictionListViewController : public kit::ui::ViewController,
                                             public EventListener,
                                             public kit::ui::TableViewDataSource,
                                             public kit::ui::TableViewDelegate,
                                             public kit::ui::SearchBarDelegate {
public:
    static constexpr int kMaxUserCount = 200;

    ~ChannelRestrictionListViewController() override;

    const std::shared_ptr<Channel>& channel() const { return channel_; }
    std::vector<std::shared_ptr<UserModerationEntry>> rows();
    const std::shared_ptr<kit::ui::TableView>& table() const { return table_; }
    const std::shared_ptr<kit::ui::Label>& labelInfo() const { return labelInfo_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<kit::ui::View>& searchHeaderView() const { return searchHeaderView_; }
    const std::shared_ptr<kit::ui::SearchBar>& userSearchBar() const { return userSearchBar_; }
    bool returningToDelegate() const { return returningToDelegate_; }

    // Rows afresh from the last page, all selected, and drawn.
    void getUsers();
    // Done: releases the deselected users.
    void releaseUsers();
    void closeWindow();
    void onBackPressed();
    void setBusy(bool busy);

    void onEvent(const std::shared_ptr<const Event>& event) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return family_.rowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    bool searchBarShouldBeginEditing(kit::ui::SearchBar& bar) override;
    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(kit::ui::SearchBar& bar) override;

protected:
    ChannelRestrictionListViewController(std::shared_ptr<Channel> channel, const RestrictionListFamily& family);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    virtual void tellDelegate() = 0;

private:
    std::shared_ptr<ChannelRestrictionListViewController> self();
    void refreshChannel();
    void showDoneButton(bool show);

    std::shared_ptr<Channel> channel_;
    const RestrictionListFamily& family_;
    std::vector<std::shared_ptr<UserModerationEntry>> page_;
    std::mutex rowsLock_;
    std::vector<std::shared_ptr<UserModerationEntry>> rows_;
    bool searching_ = false;
    std::optional<std::string> searchFilter_;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> table_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::View> searchHeaderView_;
    std::shared_ptr<kit::ui::SearchBar> userSearchBar_;
    std::shared_ptr<kit::ui::Label> labelInfo_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinner_;
};

}  // namespace tovik
