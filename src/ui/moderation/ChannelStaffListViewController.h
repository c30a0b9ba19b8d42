#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/runloop/RunLoopTimer.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/moderation/ChannelStaffEntry.h"

namespace tovik {

class Channel;

// What tells one staff list from another: its texts, codes, the hub's removal and
// the event that answers it.
struct StaffListFamily {
    const char* titleKey;
    const char* emptyKey;
    const char* busyOnDoneKey;
    int removalEvent;
    int visibleScreenCode;
    const char* analyticsPage;  // "{}" is the channel's name
    const char* unknownRemovalLine;
    void (*remove)(const std::string& channel, const std::string& user);
};

// The list of a channel's admins, moderators or trusted users: one checked row
// per user (never the signed-in user, one per name ignoring case). Done takes the
// rank away from the unchecked users one after another, each removal sent only
// once the previous one's event has come, and then reports back; Back changes
// nothing. The hub answers some failures with no event at all, so every wait
// behind the busy indicator ends after kWaitSeconds as an error event would.
// Main thread only.
class ChannelStaffListViewController : public kit::ui::ViewController,
                                       public EventListener,
                                       public kit::ui::TableViewDataSource,
                                       public kit::ui::TableViewDelegate {
public:
    static constexpr double kWaitSeconds = 30;

    ~ChannelStaffListViewController() override;

    const std::shared_ptr<Channel>& channel() const { return channel_; }
    std::vector<ChannelStaffEntry> rows();
    const std::shared_ptr<kit::ui::TableView>& table() const { return table_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    bool isBusy() const { return busy_; }
    bool returningToDelegate() const { return returningToDelegate_; }

    // Done: the unchecked users lose the rank, one after another.
    void done();
    void onBackPressed();
    void closeWindow();

    void onEvent(const std::shared_ptr<const Event>& event) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

protected:
    ChannelStaffListViewController(std::shared_ptr<Channel> channel, const StaffListFamily& family);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The fetch when the screen appears, and the events only one kind handles.
    virtual void fetch() = 0;
    virtual void onOwnEvent(const std::shared_ptr<const Event>&) {}
    virtual void tellDelegate() = 0;

    // Rows afresh from the names, all checked.
    void buildRows(const std::vector<std::string>& names);
    // The admins' or moderators' rows from the channel's names, sorted by display
    // name in upper case, on every admin-details event.
    void showRankList(const std::vector<std::string>& names);
    void showDoneButton(bool show);
    void showEmptyHeader(bool show);
    void showActivityView(const std::string& text);
    void hideActivityView();
    std::shared_ptr<ChannelStaffListViewController> self();

    std::shared_ptr<Channel> channel_;
    std::mutex rowsLock_;
    std::vector<ChannelStaffEntry> rows_;
    std::shared_ptr<kit::ui::TableView> table_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;

private:
    void removeFirst();
    void onRemoved(const std::string& user);

    const StaffListFamily& family_;
    std::mutex removeLock_;
    std::vector<std::string> removeList_;
    bool busy_ = false;
    bool returningToDelegate_ = false;
    std::shared_ptr<kit::RunLoopTimer> waitTimer_;
};

}  // namespace tovik
