#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class BlockedChannelsViewController;

// One row of the blocked channels: selected keeps the block, deselected lifts it
// on Done. Equal by exactly the same channel name.
struct BlockedChannelObj {
    std::string channelName;
    bool selected = true;
    bool operator==(const BlockedChannelObj& other) const { return channelName == other.channelName; }
};

class BlockedChannelsViewDelegate {
public:
    virtual ~BlockedChannelsViewDelegate() = default;
    virtual void blockedChannelsViewController(BlockedChannelsViewController& screen) = 0;
};

// The account's blocked channels in the contact list's order, as read when the
// view loads, all ticked at first. Done lifts the blocks of the unticked rows
// through the hub and tells the delegate at once; Back lifts nothing. Main thread
// only.
class BlockedChannelsViewController : public kit::ui::ViewController,
                                      public kit::ui::TableViewDataSource,
                                      public kit::ui::TableViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 10;
    static constexpr double kHeaderHeight = 80;
    static constexpr const char* kCellIdentifier = "CellStatus";

    BlockedChannelsViewController() = default;
    ~BlockedChannelsViewController() override;

    std::weak_ptr<BlockedChannelsViewDelegate> delegate;

    void getBlockedChannels();
    void showDoneButton(bool show);
    bool hasChanged();
    void unBlockChannels();
    void closeWindow();
    void onBackPressed();

    std::vector<BlockedChannelObj> rows();
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::ui::TableView>& tableBlockedChannels() const { return table_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<BlockedChannelsViewController> self();

    std::vector<std::string> blockedChannels_;
    std::mutex rowsLock_;
    std::vector<BlockedChannelObj> arrayBlockedChannels_;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> table_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
};

}  // namespace tovik
