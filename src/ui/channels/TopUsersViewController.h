/*
 * Declares a table screen that is at once its table's data source and delegate, a hub event
 * listener, and the delegate of its cells and of the profile screen. Results have two places:
 * arrayResults_, empty both before anything is stored and after a failure, and arrayTopUsers_,
 * whose rows sit behind their own lock. The pointer to the delayed reload's timer doubles as the
 * sign that a reload is pending.
 */
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hub/events/Event.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "requests/RepRankDetails.h"
#include "ui/profile/TopUserTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

// A channel's users ranked by reputation, as the server orders them: every
// appearance asks the hub afresh and turns the indicator until the answer; a row
// opens the user's reputation, its profile button the user's profile. Arriving
// profiles reload the rows at most once in kProfileReloadSeconds, with one delayed
// reload for the rest. Main thread only.
class TopUsersViewController : public kit::ui::ViewController,
                               public EventListener,
                               public kit::ui::TableViewDataSource,
                               public kit::ui::TableViewDelegate,
                               public TopUserCellDelegate,
                               public UserProfileViewControllerDelegate {
public:
    using Rows = std::vector<std::shared_ptr<RepRankDetails>>;
    static constexpr int kScreenCode = 76;
    static constexpr double kRowHeight = 53;
    static constexpr double kProfileReloadSeconds = 5;

    // The screen has to live in a shared_ptr, because self() gives out shared ownership of it.
    static std::shared_ptr<TopUsersViewController> initWithChannelName(const std::string& channelName);
    ~TopUsersViewController() override;

    void requestTopUsers();
    void updateDetails();
    void updateProfiles();
    void updateThemeDetails();
    void onBackPressed();

    const std::string& channelName() const { return channelName_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::ui::TableView>& tableTopUsers() const { return tableTopUsers_; }
    const std::shared_ptr<kit::ui::Label>& labelInfo() const { return labelInfo_; }
    const std::shared_ptr<kit::ui::ActivityIndicatorView>& activityView() const { return activityView_; }
    // The timer pointer is the whole state here, so code that runs or cancels the delayed reload
    // must also reset timerRefresh_, or this goes on answering true.
    bool reloadPending() const { return timerRefresh_ != nullptr; }

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    // A zero inside the optional is a real height of 0, which is different from returning nullopt
    // and giving no height at all.
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return 0; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 0; }
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void topUserCellDelegate(TopUserTableViewCell& cell, int action) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // The rows and the lock of every access to them.
    struct TopUsers {
        // std::mutex is not recursive: a method that holds it must not call another that takes it,
        // such as a row lookup. It also makes TopUsers impossible to copy or move.
        std::mutex lock;
        Rows rows;
    };
    std::shared_ptr<TopUsersViewController> self();
    // Returning a shared_ptr by value keeps the entry alive for the caller even if the rows are
    // replaced once the lock is released.
    std::shared_ptr<RepRankDetails> rowAt(int64_t row);
    void fill(TopUserTableViewCell& cell, const RepRankDetails& entry);

    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> tableTopUsers_;
    std::shared_ptr<kit::ui::Label> labelInfo_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityView_;
    double lastProfileUpdate_ = 0;
    // nullopt after a failure.
    std::optional<Rows> arrayResults_;
    TopUsers arrayTopUsers_;
    std::string channelName_;
    std::shared_ptr<kit::RunLoopTimer> timerRefresh_;
};

}  // namespace tovik
