/*
 * Declares the channel chooser and the interface through which it answers its opener. One object
 * serves as data source and delegate of its table and as delegate of the screens it opens, so
 * rows, taps and answers meet in the same state. The lists can be filled at any time, but the
 * table and its text width exist only after the view has loaded.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/channels/AddChannelViewController.h"
#include "ui/channels/QrCodeScannerViewController.h"
#include "ui/channels/TrendingViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class SelectChannelViewController;

// What the add-channel chooser tells its opener: the channel (isUser false) or the
// user (isUser true) that was added or chosen. The chooser stays on the stack.
class SelectChannelViewDelegate {
public:
    virtual ~SelectChannelViewDelegate() = default;
    // Called directly from the handler of the answering screen, after that screen was popped. The
    // name can be empty if the channel or contact has none.
    virtual void selectChannelViewController(SelectChannelViewController& screen, const std::string& name,
                                             bool isUser) = 0;
};

// The ways to get a channel: search, trending, code scanning and creation, as far as
// the edition, the configuration and the camera allow. Each way's screen is pushed
// over the chooser and answers it; an added channel or a chosen user goes to the
// delegate once. Main thread only.
class SelectChannelViewController : public kit::ui::ViewController,
                                    public kit::ui::TableViewDataSource,
                                    public kit::ui::TableViewDelegate,
                                    public AddChannelViewDelegate,
                                    public ChannelProfileViewControllerDelegate,
                                    public UserProfileViewControllerDelegate,
                                    public TrendingViewControllerDelegate,
                                    public QrCodeScannerViewControllerDelegate {
public:
    static constexpr int kScreenCode = 53;
    static constexpr const char* kCellIdentifier = "CellStatus";
    // Taken from the screen width, not the table's: a screen 375 wide leaves 255 for text.
    static constexpr double kTextMargin = 120;
    // Height limit handed to the measuring call, for title and detail separately.
    static constexpr double kTextMaxHeight = 960;
    static constexpr double kRowPadding = 24;
    // These two hide the equally named constants inherited from the scanner's delegate interface.
    // The scanned type is compared with the values here, so both pairs must stay equal.
    static constexpr int kTypeUser = 0;
    static constexpr int kTypeChannel = 1;

    ~SelectChannelViewController() override;

    // Weak, so the chooser does not keep its opener alive. If the opener is gone, an answer is
    // dropped.
    std::weak_ptr<SelectChannelViewDelegate> delegate;

    // May be called before the view loads, in which case it fills the lists without a reload.
    void setSelections();
    void onBackPressed();

    bool returningToDelegate() const { return returningToDelegate_; }
    // Null until viewDidLoad has run.
    const std::shared_ptr<kit::ui::TableView>& tableSelection() const { return tableSelection_; }
    const std::vector<std::string>& arrayTitles() const { return arrayTitles_; }
    const std::vector<std::string>& arrayDetails() const { return arrayDetails_; }
    const std::vector<std::string>& arrayImages() const { return arrayImages_; }
    double textWidth() const { return textWidth_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void addChannelViewController(AddChannelViewController& screen, int result,
                                  const std::string& channelName) override;
    void trendingViewController(TrendingViewController& screen, const std::string& channelName) override;
    void qrCodeScannerViewController(QrCodeScannerViewController& screen, const std::string& result,
                                     int type) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<SelectChannelViewController> self();
    void report(const std::string& name, bool isUser);
    void pop(bool animated);
    void push(const std::shared_ptr<kit::ui::ViewController>& screen);
    void openScannedChannel(const std::string& name);
    void openScannedUser(const std::string& name);

    // Set by a report, a chosen user or a back press and never cleared, so one chooser object
    // serves one visit.
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> tableSelection_;
    // Zero until viewDidLoad. Row heights and cells must both use this value, or text and rows
    // drift apart.
    double textWidth_ = 0;
    // The three lists have equal length and share their index, which is the table row. Change them
    // only together, followed by a reload.
    std::vector<std::string> arrayTitles_;
    std::vector<std::string> arrayDetails_;
    std::vector<std::string> arrayImages_;
};

}  // namespace tovik
