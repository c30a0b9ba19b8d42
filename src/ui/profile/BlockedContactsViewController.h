#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace tovik {

class BlockedContactsViewController;
class Channel;

// One row of the blocked contacts: selected keeps the block, deselected lifts it
// on Done. Equal by exactly the same user name.
struct BlockedContactEntry {
    std::string user;
    bool selected = true;
    bool operator==(const BlockedContactEntry& other) const { return user == other.user; }
};

// Orders the rows by their user names in upper case, a plain character comparison.
bool blockedContactNameLess(const BlockedContactEntry& a, const BlockedContactEntry& b);

class BlockedContactsViewDelegate {
public:
    virtual ~BlockedContactsViewDelegate() = default;
    virtual void blockedContactsViewController(BlockedContactsViewController& screen) = 0;
};

// The users on the account's ignore list, as read when the view loads, all ticked
// at first. Done lifts the blocks of the unticked rows through the hub and waits,
// behind the busy indicator, for the unblocked event (an error event ends the
// wait, the screen staying); then the delegate hears it once. Back lifts nothing.
// Main thread only.
class BlockedContactsViewController : public kit::ui::ViewController,
                                      public EventListener,
                                      public kit::ui::TableViewDataSource,
                                      public kit::ui::TableViewDelegate {
public:
    static constexpr int kVisibleScreenCode = 10;
    static constexpr double kRowHeight = 53;
    static constexpr double kHeaderHeight = 80;

    BlockedContactsViewController() = default;
    ~BlockedContactsViewController() override;

    std::weak_ptr<BlockedContactsViewDelegate> delegate;
    // Only names the analytics page; the own profile sets none.
    std::shared_ptr<Channel> channel;

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void getBlockedUsers();
    void showDoneButton(bool show);
    bool hasChanged();
    void unBlockUsers();
    void showBusy(bool busy);
    void closeWindow();
    void onBackPressed();

    std::vector<BlockedContactEntry> rows();
    bool isBusy() const { return isBusy_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::ui::TableView>& tableBlockedUsers() const { return table_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    std::shared_ptr<BlockedContactsViewController> self();

    std::vector<std::string> blockedContacts_;
    std::mutex rowsLock_;
    std::vector<BlockedContactEntry> arrayBlockedUsers_;
    bool isBusy_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> table_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
};

}  // namespace tovik
