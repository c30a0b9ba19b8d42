/*
 * Drives a checklist screen for one rank of a channel's staff. A subclass supplies the names
 * through buildRows or showRankList, taps flip a row's check, and done() turns the unchecked rows
 * into a queue of names. From there events move the work on: removeFirst sends the front name, the
 * hub's removal event reaches onRemoved, which erases that name and calls removeFirst again, until
 * the queue is empty and closeWindow reports back. The rows and the queue have a lock each.
 * returningToDelegate_ is shared by both ways out, so the screen leaves once.
 */
#include "ui/moderation/ChannelStaffListViewController.h"

#include <algorithm>

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Utils.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "ui/profile/BlockedListLook.h"

namespace tovik {

namespace {
constexpr const char* kCellIdentifier = "CellStatus";
}

// The family is kept as a reference and not copied, so the object passed in must outlive the
// screen.
ChannelStaffListViewController::ChannelStaffListViewController(std::shared_ptr<Channel> channel,
                                                               const StaffListFamily& family)
    : channel_(std::move(channel)), family_(family) {
    hidesBottomBarWhenPushed = true;
}

// table() hands the table out, so it may outlive the screen and is unhooked here. It is null when
// viewDidLoad never ran.
ChannelStaffListViewController::~ChannelStaffListViewController() {
    if (waitTimer_) waitTimer_->invalidate();
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
}

// Works only while a shared_ptr owns the screen, so not from the constructor or the destructor.
std::shared_ptr<ChannelStaffListViewController> ChannelStaffListViewController::self() {
    return std::dynamic_pointer_cast<ChannelStaffListViewController>(shared_from_this());
}

void ChannelStaffListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const std::weak_ptr<ChannelStaffListViewController> weak = self();
    // The two header members are set nowhere else in this class, so setUp has to fill them before
    // showEmptyHeader uses them. The callback holds the screen weakly: a strong pointer kept by
    // the screen's own controls would be a cycle.
    table_ = BlockedListLook::setUp(*this, family_.titleKey, tableHeader_, labelTableHeader_, [weak] {
        if (const auto screen = weak.lock()) screen->onBackPressed();
    });
    table_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    showDoneButton(true);
}

void ChannelStaffListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Registered before fetch() so that a quick answer finds the listener in place.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    fetch();
}

void ChannelStaffListViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(family_.visibleScreenCode);
    // The pattern is known only at run time, hence fmt::runtime, and a malformed one throws.
    // "Admins {}" with a channel named "news" gives "Admins news"; no channel or no name gives an
    // empty string there.
    AnalyticsTrackerImpl::get().trackPageView(
        fmt::format(fmt::runtime(family_.analyticsPage), channel_ ? channel_->name().value_or("") : ""));
}

void ChannelStaffListViewController::viewDidDisappear(bool animated) {
    // Balances the addListener in viewWillAppear, which registers again at the next appearance.
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewDidDisappear(animated);
}

// ---- Rows -----------------------------------------------------------------------------------

void ChannelStaffListViewController::buildRows(const std::vector<std::string>& names) {
    const auto& hub = Tovik::getClient();
    const auto list = hub->getContactList();
    std::lock_guard hold(rowsLock_);
    rows_.clear();
    for (const auto& name : names) {
        // The signed-in user gets no row and so cannot lose the rank through this list.
        if (text::equalsIgnoreCase(name, hub->username())) continue;
        // The first spelling wins and the order of the names is kept: "Ann", "bob", "ANN" give the
        // two rows Ann and bob.
        const bool listed = std::any_of(rows_.begin(), rows_.end(), [&name](const ChannelStaffEntry& row) {
            return text::equalsIgnoreCase(name, row.contact->name());
        });
        if (listed) continue;
        // The contact list's own object is preferred; a user who is not in it, or a missing list,
        // gets one made from the bare name.
        std::shared_ptr<Contact> contact = list ? list->getUser(name) : nullptr;
        if (!contact) contact = User::initWithName(name);
        rows_.push_back({contact, true});
    }
}

void ChannelStaffListViewController::showRankList(const std::vector<std::string>& names) {
    // buildRows takes rowsLock_ itself and std::mutex is not recursive, so the lock below may be
    // taken only after it returns.
    buildRows(names);
    bool empty = false;
    {
        std::lock_guard hold(rowsLock_);
        empty = rows_.empty();
        // Upper case makes the order ignore case: Ann, bob, Carl, where a plain comparison would
        // put bob after Carl. Equal names keep the order they came in.
        std::stable_sort(rows_.begin(), rows_.end(), [](const ChannelStaffEntry& a, const ChannelStaffEntry& b) {
            return Utils::toUpperCase(a.contact->displayName()) < Utils::toUpperCase(b.contact->displayName());
        });
    }
    // Done outside the lock, as a reload may ask for the row count, and numberOfRowsInSection
    // locks rowsLock_ again.
    showEmptyHeader(empty);
    showDoneButton(!empty);
    table_->reloadData();
}

// The vector is a copy, but its contact pointers still lead to the same objects as the screen's
// rows.
std::vector<ChannelStaffEntry> ChannelStaffListViewController::rows() {
    std::lock_guard hold(rowsLock_);
    return rows_;
}

int64_t ChannelStaffListViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard hold(rowsLock_);
    return static_cast<int64_t>(rows_.size());
}

std::shared_ptr<kit::ui::TableViewCell> ChannelStaffListViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<kit::ui::TableViewCell>(kit::ui::TableViewCellStyle::Value1, kCellIdentifier);
    std::lock_guard hold(rowsLock_);
    // The table may ask for a position that a rebuild has since removed; it gets an unfilled cell.
    // The reference taken below is valid only while the lock is held.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows_.size())) return cell;
    const auto& row = rows_[static_cast<std::size_t>(indexPath.row)];
    const std::string name = row.contact->displayName();
    cell->textLabel->font = SystemHelper::fontForTitle();
    cell->textLabel->textColor =
        ThemeSettings::getTableCellTitleColor().value_or(ThemeSettings::getDefaultTableCellTitleColor());
    cell->textLabel->text = name;
    cell->detailTextLabel->font = SystemHelper::fontForDetail();
    cell->detailTextLabel->text.clear();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    cell->imageView->image = BlockedListLook::tick(row.selected);
    cell->accessibilityLabel = BlockedListLook::spokenLabel(name, row.selected);
    return cell;
}

void ChannelStaffListViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    {
        std::lock_guard hold(rowsLock_);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows_.size())) return;
        auto& row = rows_[static_cast<std::size_t>(indexPath.row)];
        row.selected = !row.selected;
    }
    // The lock's scope has ended, for the same reason as in showRankList.
    table.reloadData();
}

void ChannelStaffListViewController::showDoneButton(bool show) {
    const std::weak_ptr<ChannelStaffListViewController> weak = self();
    BlockedListLook::showDoneButton(*this, show, [weak] {
        if (const auto screen = weak.lock()) screen->done();
    });
}

void ChannelStaffListViewController::showEmptyHeader(bool show) {
    if (show) labelTableHeader_->text = SystemHelper::localize(family_.emptyKey);
    table_->tableHeaderView = show ? tableHeader_ : nullptr;
    // The table keeps a header it no longer shows among its subviews, over the rows.
    if (!show) tableHeader_->removeFromSuperview();
}

// ---- Done and the removals -----------------------------------------------------------------------

void ChannelStaffListViewController::done() {
    if (returningToDelegate_) return;
    {
        std::lock_guard hold(removeLock_);
        // The queue starts afresh from the current checks, so names left from a run that was cut
        // short are not carried over.
        removeList_.clear();
        // This is the one place that holds both locks. Code that comes to need both must take them
        // in this order, or two threads could block each other.
        std::lock_guard rowsHold(rowsLock_);
        for (const auto& row : rows_)
            if (!row.selected) removeList_.push_back(row.contact->name().value_or(""));
    }
    showActivityView(SystemHelper::localize(family_.busyOnDoneKey));
    // With Ann checked and Bob and Carl unchecked the queue is Bob, Carl. With nobody unchecked it
    // is empty and this call closes the window at once.
    removeFirst();
}

// Sends the front name but leaves it in the queue; onRemoved erases it when the hub's event comes.
void ChannelStaffListViewController::removeFirst() {
    std::string next;
    {
        std::lock_guard hold(removeLock_);
        if (!removeList_.empty()) next = removeList_.front();
    }
    if (next.empty()) {
        closeWindow();
        return;
    }
    // Restarts the timer, so each removal has its own 30 seconds: three of them may take close to
    // 90 in all.
    showActivityView(SystemHelper::localize(family_.busyOnDoneKey));
    // Called without removeLock_, because an answer arriving within the call would lead to
    // onRemoved, which takes it.
    family_.remove(channel_ ? channel_->name().value_or("") : "", next);
}

void ChannelStaffListViewController::onRemoved(const std::string& user) {
    bool found = false;
    {
        std::lock_guard hold(removeLock_);
        // Searched for ignoring case, so an answer for "ANN" settles the queued "Ann".
        const auto at = std::find_if(removeList_.begin(), removeList_.end(),
                                     [&user](const std::string& name) { return text::equalsIgnoreCase(name, user); });
        found = at != removeList_.end();
        if (found) removeList_.erase(at);
    }
    // A name that is not queued ends the run: the window closes and what is still queued is not
    // sent.
    if (!found) {
        TLOG_ERROR("{}", family_.unknownRemovalLine);
        closeWindow();
        return;
    }
    removeFirst();
}

void ChannelStaffListViewController::onEvent(const std::shared_ptr<const Event>& event) {
    // An error ends the wait but leaves the queue as it is, and the event still goes on to
    // onOwnEvent. The next removal is sent only after a new Done.
    if (event->type() == EVENT_ERROR) {
        hideActivityView();
    } else if (event->type() == family_.removalEvent) {
        onRemoved(event->eventDataAs<std::string>());
        return;
    }
    onOwnEvent(event);
}

// ---- Busy indicator, leaving ----------------------------------------------------------------------

void ChannelStaffListViewController::showActivityView(const std::string& text) {
    // Every wait gets its own bound: the hub sends no event for some failures.
    if (waitTimer_) waitTimer_->invalidate();
    const std::weak_ptr<ChannelStaffListViewController> weak = self();
    waitTimer_ = kit::RunLoopTimer::scheduledTimer(kWaitSeconds, false, [weak] {
        if (const auto screen = weak.lock()) {
            TLOG_ERROR("[SLVC] no answer within {} s", kWaitSeconds);
            screen->hideActivityView();
        }
    });
    // While the indicator is up a new call only renews the timer; the first text stays.
    if (busy_) return;
    busy_ = true;
    TovikAppDelegate::sharedInstance().showBusyHud(true, text);
}

void ChannelStaffListViewController::hideActivityView() {
    // Stopped first, so that the timer of a finished wait cannot end a later one.
    if (waitTimer_) waitTimer_->invalidate();
    waitTimer_ = nullptr;
    busy_ = false;
    TovikAppDelegate::sharedInstance().showBusyHud(false, "");
}

void ChannelStaffListViewController::closeWindow() {
    if (returningToDelegate_) return;
    // Set before the delegate is told, so a call that comes back in here from tellDelegate returns
    // at once.
    returningToDelegate_ = true;
    hideActivityView();
    tellDelegate();
}

// Pops the screen without telling the delegate; the shared flag also keeps a later closeWindow
// from doing so.
void ChannelStaffListViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
