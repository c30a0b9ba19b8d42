/*
 * Lists the account's blocked channels as tickable rows and unblocks those the user unticks.
 * viewDidLoad copies the names once; getBlockedChannels turns them into rows on each appearance,
 * and a tap flips a row and decides whether Done is shown. Done runs unBlockChannels, which sends
 * the unticked names and closes through the delegate, while Back pops the screen itself. Both
 * exits share returningToDelegate_, so only the first one takes effect. rowsLock_ guards the rows
 * and is held only while they are read or changed.
 */
#include "ui/profile/BlockedChannelsViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "contacts/BlockedChannelEntry.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ui/profile/BlockedListLook.h"

namespace tovik {

// Detaches the table, which others may still hold, from a screen that is going away. table_ is
// null if the view never loaded.
BlockedChannelsViewController::~BlockedChannelsViewController() {
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor or
// destructor.
std::shared_ptr<BlockedChannelsViewController> BlockedChannelsViewController::self() {
    return std::dynamic_pointer_cast<BlockedChannelsViewController>(shared_from_this());
}

void BlockedChannelsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The back handler holds the screen weakly, so that a stored handler can't keep it alive;
    // pressing it after the screen is gone does nothing.
    const std::weak_ptr<BlockedChannelsViewController> weak = self();
    table_ = BlockedListLook::setUp(*this, "label_blocked_channels", tableHeader_, labelTableHeader_, [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    });
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    if (const auto list = Tovik::getContactList()) {
        // Null entries are skipped, as their name is read right here.
        for (const auto& entry : list->getBlockedChannels()->getArray())
            if (entry) blockedChannels_.push_back(entry->name);
    }
}

void BlockedChannelsViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/UpdateUserInfoView/BlockedChannels");
    getBlockedChannels();
}

// Rebuilds every row as ticked, so choices not yet confirmed are lost when the view appears again.
void BlockedChannelsViewController::getBlockedChannels() {
    bool any = false;
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        arrayBlockedChannels_.clear();
        for (const auto& name : blockedChannels_) arrayBlockedChannels_.push_back({name, true});
        // Noted under the lock, so the label and button code below can run without it.
        any = !arrayBlockedChannels_.empty();
    }
    if (any) {
        labelTableHeader_->text = SystemHelper::localize("blocked_channel_info");
    } else {
        labelTableHeader_->text = SystemHelper::localize("blocked_channel_empty");
        showDoneButton(false);
    }
    table_->reloadData();
}

// Returns a copy, so the caller can use it without the lock, but changes to it don't reach the
// screen.
std::vector<BlockedChannelObj> BlockedChannelsViewController::rows() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return arrayBlockedChannels_;
}

int64_t BlockedChannelsViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return static_cast<int64_t>(arrayBlockedChannels_.size());
}

std::shared_ptr<kit::ui::TableViewCell> BlockedChannelsViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
    std::lock_guard<std::mutex> hold(rowsLock_);
    // An index outside the rows gets the cell back without new content instead of reading past the
    // vector.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayBlockedChannels_.size())) return cell;
    const auto& entry = arrayBlockedChannels_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->textLabel->text = entry.channelName;
    cell->textLabel->textColor = ThemeSettings::getTableCellTitleColor();
    cell->detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    // Set on every call, because a reused cell still carries the tick of the row it showed before.
    cell->imageView->image = BlockedListLook::tick(entry.selected);
    cell->accessibilityLabel = BlockedListLook::spokenLabel(entry.channelName, entry.selected);
    return cell;
}

void BlockedChannelsViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(arrayBlockedChannels_.size())) return;
        auto& entry = arrayBlockedChannels_[static_cast<std::size_t>(indexPath.row)];
        entry.selected = !entry.selected;
    }
    showDoneButton(hasChanged());
    table.reloadData();
}

// Rows start ticked, so one unticked row is a change; unticking a row and ticking it again leaves
// none, and Done goes away.
bool BlockedChannelsViewController::hasChanged() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return std::any_of(arrayBlockedChannels_.begin(), arrayBlockedChannels_.end(),
                       [](const BlockedChannelObj& entry) { return !entry.selected; });
}

void BlockedChannelsViewController::showDoneButton(bool show) {
    const std::weak_ptr<BlockedChannelsViewController> weak = self();
    BlockedListLook::showDoneButton(*this, show, [weak] {
        if (auto screen = weak.lock()) screen->unBlockChannels();
    });
}

// Collects the unticked names under the lock, but calls the hub and the delegate without it, so a
// delegate that calls rows() doesn't block on it.
void BlockedChannelsViewController::unBlockChannels() {
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> hold(rowsLock_);
        for (const auto& entry : arrayBlockedChannels_)
            if (!entry.selected) names.push_back(entry.channelName);
    }
    if (!names.empty()) Tovik::getClient()->unblockChannels(names);
    // Closes without waiting for the hub's answer, whether or not there was anything to unblock.
    closeWindow();
}

void BlockedChannelsViewController::closeWindow() {
    if (returningToDelegate_) return;
    // Set before the delegate is called, so that a nested closeWindow or onBackPressed returns at
    // once.
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock()) listener->blockedChannelsViewController(*this);
}

// Leaves without telling the delegate, and the unticked rows are dropped.
void BlockedChannelsViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
