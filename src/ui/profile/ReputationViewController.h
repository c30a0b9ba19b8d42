#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "requests/RepRankDetails.h"

namespace tovik {

class User;

// One user's reputation and rank, in a channel and service-wide, each over all time
// and the last six months, under the server's chart of it. Every appearance asks
// afresh: with a channel, the channel's figures first and the service-wide ones
// after their answer; a failure of either drops the channel's. Main thread only.
class ReputationViewController : public kit::ui::ViewController,
                                 public EventListener,
                                 public kit::ui::TableViewDataSource,
                                 public kit::ui::TableViewDelegate {
public:
    static constexpr int kScreenCode = 77;
    static constexpr const char* kCellIdentifier = "REP_RANK_CELL";
    static constexpr const char* kServiceName = "Tovik";
    static constexpr double kRowHeight = 34;
    static constexpr double kHeaderHeight = 38;

    static std::shared_ptr<ReputationViewController> initWithUser(const std::string& user,
                                                                   const std::optional<std::string>& channel);
    ~ReputationViewController() override;

    void onBackPressed();

    const std::string& user() const { return userName_; }
    const std::optional<std::string>& channel() const { return channelName_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    bool imageLoading() const { return imageLoading_; }
    const std::string& pictureUrl() const { return pictureUrl_; }
    const std::shared_ptr<kit::ui::ImageView>& imageGraph() const { return imageGraph_; }
    const std::shared_ptr<kit::ui::TableView>& tableResults() const { return tableResults_; }
    const std::shared_ptr<kit::ui::ActivityIndicatorView>& activityView() const { return activityView_; }
    const std::shared_ptr<kit::ui::Label>& labelStatus() const { return labelStatus_; }
    const std::shared_ptr<kit::ui::ScrollView>& scroll() const { return scroll_; }
    // The title of a row, with "%channel%" filled in as the row's figures say.
    std::string titleForRow(int64_t row) const;

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override { return 2; }
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t) override { return kHeaderHeight; }
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t) override { return 0; }
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    // The texts of the two columns and the lock of every access to them.
    struct Columns {
        mutable std::mutex lock;
        std::vector<std::string> reputation;
        std::vector<std::string> rank;
    };
    std::shared_ptr<ReputationViewController> self();
    void requestFigures();
    void rebuild();
    void revealResults();
    void showNotAvailable();
    void takeChartAddress(const std::optional<std::string>& address);
    void chartLoaded();
    void reload();
    static void appendFigures(Columns& columns, const RepRankDetails& details);

    std::string userName_;
    std::optional<std::string> channelName_;
    std::shared_ptr<User> aUser_;
    bool globalOnly_ = false;
    std::shared_ptr<const RepRankDetails> rrDetailsChannel_;
    std::shared_ptr<const RepRankDetails> rrDetailsUser_;
    Columns columns_;
    // Rows 0 and 1 show the channel's figures (else the service-wide ones).
    bool rowsShowChannel_ = false;
    std::string pictureUrl_;
    bool imageLoading_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::ScrollView> scroll_;
    std::shared_ptr<kit::ui::ImageView> imageGraph_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> chartActivity_;
    std::shared_ptr<kit::ui::TableView> tableResults_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activityView_;
    std::shared_ptr<kit::ui::Label> labelStatus_;
};

}  // namespace tovik
