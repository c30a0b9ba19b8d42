/*
 * Runs the list of restricted users for whichever family the subclass passes in. Appearing,
 * searching and cancelling a search each send a page request; the answer comes back through
 * onEvent, which stores it in page_, and getUsers rebuilds rows_ from that and redraws. Taps flip
 * the selection on the entries themselves, and Done releases those left unselected. Done and Back
 * share returningToDelegate_, so the screen is left only once.
 */
#include "ui/moderation/ChannelRestrictionListViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/SettingCells.h"
#include "ui/moderation/SearchHeaderLayout.h"
#include "ui/profile/BlockedListLook.h"

namespace tovik {

namespace {
// Serves as both reuse identifier and nib name.
constexpr const char* kCellName = "InfoSelectionTableViewCell";
}  // namespace

// family is kept by reference and must outlive the screen.
ChannelRestrictionListViewController::ChannelRestrictionListViewController(std::shared_ptr<Channel> channel,
                                                                           const RestrictionListFamily& family)
    : channel_(std::move(channel)), family_(family) {
    hidesBottomBarWhenPushed = true;
}

ChannelRestrictionListViewController::~ChannelRestrictionListViewController() {
    // table_ is null if the view was never loaded. Others may still hold the table through
    // table(), so it must not go on pointing at this screen.
    if (table_) {
        table_->dataSource.reset();
        table_->setDelegate(nullptr);
    }
}

std::shared_ptr<ChannelRestrictionListViewController> ChannelRestrictionListViewController::self() {
    // Works only while a shared_ptr owns the screen, so not in the constructor or destructor.
    return std::dynamic_pointer_cast<ChannelRestrictionListViewController>(shared_from_this());
}

void ChannelRestrictionListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    registerSettingCellNibs();
    // Held weakly: the back handler would otherwise keep the screen alive from within its own
    // views.
    const std::weak_ptr<ChannelRestrictionListViewController> weak = self();
    table_ = BlockedListLook::setUp(*this, family_.titleKey, tableHeader_, labelTableHeader_, [weak] {
        if (const auto screen = weak.lock()) screen->onBackPressed();
    });
    table_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    table_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    const double width = view()->bounds().width();
    searchHeaderView_ = std::make_shared<kit::ui::View>();
    searchHeaderView_->setFrame({0, 0, width, kSearchHeaderHeight});
    searchHeaderView_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    userSearchBar_ = std::make_shared<kit::ui::SearchBar>();
    userSearchBar_->setFrame({0, 0, width, 44});
    userSearchBar_->delegate = std::static_pointer_cast<kit::ui::SearchBarDelegate>(self());
    labelInfo_ = std::make_shared<kit::ui::Label>();
    // At a width of 320 the label spans 10 to 286 and the spinner 290 to 310, so a long text does
    // not run under the spinner.
    labelInfo_->setFrame({10, 44, width - 44, 20});
    labelInfo_->font = kit::Font::systemFont(13);
    labelInfo_->textColor = ThemeSettings::getTextColor();
    spinner_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    spinner_->setFrame({width - 30, 44, 20, 20});
    spinner_->hidden = true;
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{userSearchBar_, labelInfo_, spinner_})
        searchHeaderView_->addSubview(part);
    view()->addSubview(searchHeaderView_);
    table_->setFrame(rowsUnderSearchHeader(*view()));
    searchHeaderView_->hidden = true;
    showDoneButton(true);
}

void ChannelRestrictionListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Listening starts before the request goes out, so its answer cannot be missed.
    // viewWillDisappear ends it.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    setBusy(true);
    family_.getPage(channel_ ? channel_->name().value_or("") : "", kMaxUserCount, "");
}

void ChannelRestrictionListViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(family_.visibleScreenCode);
    AnalyticsTrackerImpl::get().trackPageView(
        fmt::format(fmt::runtime(family_.analyticsPage), channel_ ? channel_->name().value_or("") : ""));
    // Draws whatever page_ holds by now: nothing yet, an answer that came early, or the last page
    // when the screen reappears.
    getUsers();
}

void ChannelRestrictionListViewController::viewWillDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

// ---- Rows -----------------------------------------------------------------------------------

std::vector<std::shared_ptr<UserModerationEntry>> ChannelRestrictionListViewController::rows() {
    // The copy lets callers walk the rows without the lock. The entries are shared, not copied, so
    // their selection stays live.
    std::lock_guard hold(rowsLock_);
    return rows_;
}

void ChannelRestrictionListViewController::getUsers() {
    std::size_t count = 0;
    {
        std::lock_guard hold(rowsLock_);
        rows_.clear();
        for (const auto& entry : page_) {
            // page_ and rows_ share these entries, so a redraw from the same page also brings back
            // ticks the user had removed.
            entry->setSelected(true);
            rows_.push_back(entry);
        }
        // Taken under the lock for use after it. The lock must be free before reloadData, since
        // numberOfRowsInSection takes it too and a std::mutex cannot be locked twice by one
        // thread.
        count = rows_.size();
    }
    const int total = channel_ ? family_.total(*channel_) : 0;
    // Both must be empty. A search without hits in a channel with 5 restricted users gives count 0
    // and total 5, so the search bar stays for another try.
    if (count == 0 && total < 1) {
        table_->setFrame(view()->bounds());
        labelTableHeader_->text = SystemHelper::localize(family_.emptyKey);
        table_->tableHeaderView = tableHeader_;
        searchHeaderView_->hidden = true;
        showDoneButton(false);
        table_->reloadData();
        return;
    }
    searchHeaderView_->hidden = false;
    table_->setFrame(rowsUnderSearchHeader(*view()));
    table_->tableHeaderView = nullptr;
    // The table keeps a header it no longer shows among its subviews, over the rows.
    tableHeader_->removeFromSuperview();
    // With 200 rows of 350 the limit text gets both numbers, %count% from the inner call and
    // %totalcount% from the outer. With 12 of 12 the plain text gets the total.
    labelInfo_->text =
        static_cast<int>(count) < total
            ? SystemHelper::localize(SystemHelper::localize(family_.infoLimitKey, "%count%", std::to_string(count)),
                                     "%totalcount%", std::to_string(total))
            : SystemHelper::localize(family_.infoKey, "%count%", std::to_string(total));
    showDoneButton(true);
    table_->reloadData();
}

int64_t ChannelRestrictionListViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard hold(rowsLock_);
    return static_cast<int64_t>(rows_.size());
}

std::shared_ptr<kit::ui::TableViewCell> ChannelRestrictionListViewController::cellForRowAtIndexPath(
    kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    auto cell =
        std::dynamic_pointer_cast<InfoSelectionTableViewCell>(table.dequeueReusableCellWithIdentifier(kCellName));
    if (!cell) cell = kit::ui::NibRegistry::load<InfoSelectionTableViewCell>(kCellName);
    std::lock_guard hold(rowsLock_);
    // An index outside the current rows gets the cell back unfilled instead of reading past the
    // end.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows_.size())) return cell;
    const auto& entry = *rows_[static_cast<std::size_t>(indexPath.row)];
    cell->labelTitleLeft->text = entry.user();
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->backgroundColor = kit::Color::clearColor();
    cell->imageSelection->image = BlockedListLook::tick(entry.selected());
    cell->accessibilityLabel = BlockedListLook::spokenLabel(entry.user(), entry.selected());
    cell->labelDetail->text = SystemHelper::localize(
        SystemHelper::localize(family_.detailKey, "%moderator%", family_.actedBy(entry)), "%timestring%",
        SystemHelper::timeDifferenceLocal(family_.actedAt(entry)));
    // -1 means there is no release time to count down to. Text and icon are cleared because a
    // reused cell may still show those of another row.
    if (entry.releaseTime() == -1) {
        cell->labelTitleRight->text.clear();
        cell->imageTitleRight->image = nullptr;
    } else {
        cell->labelTitleRight->text = SystemHelper::timeDifferenceFuture(entry.releaseTime());
        cell->imageTitleRight->image = ThemeSettings::imageNamed("map_time.png");
    }
    // Only a family with its own row height drops the accessory; for one without, such as the
    // blocked list, the cell keeps what it came with.
    if (family_.rowHeight) {
        cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
        cell->accessoryView = nullptr;
    }
    return cell;
}

// Flips the selection locally; nothing is sent until Done. The inner block frees the lock before
// reloadData, whose row callbacks take it again.
void ChannelRestrictionListViewController::didSelectRowAtIndexPath(kit::ui::TableView& table,
                                                                   kit::ui::IndexPath indexPath) {
    {
        std::lock_guard hold(rowsLock_);
        if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows_.size())) return;
        auto& entry = *rows_[static_cast<std::size_t>(indexPath.row)];
        entry.setSelected(!entry.selected());
    }
    table.reloadData();
}

void ChannelRestrictionListViewController::showDoneButton(bool show) {
    const std::weak_ptr<ChannelRestrictionListViewController> weak = self();
    BlockedListLook::showDoneButton(*this, show, [weak] {
        if (const auto screen = weak.lock()) screen->releaseUsers();
    });
}

// ---- Search, busy, events -------------------------------------------------------------------------

bool ChannelRestrictionListViewController::searchBarShouldBeginEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
    searching_ = true;
    return true;
}

void ChannelRestrictionListViewController::searchBarSearchButtonClicked(kit::ui::SearchBar& bar) {
    searching_ = true;
    searchFilter_ = bar.text();
    bar.setShowsCancelButton(true, true);
    setBusy(true);
    family_.getPage(channel_ ? channel_->name().value_or("") : "", kMaxUserCount, bar.text());
    bar.resignFirstResponder();
}

void ChannelRestrictionListViewController::searchBarCancelButtonClicked(kit::ui::SearchBar& bar) {
    bar.resignFirstResponder();
    searching_ = false;
    searchFilter_.reset();
    bar.setText("");
    bar.setShowsCancelButton(false, true);
    setBusy(true);
    // The same request as on appearing, so the list returns to the page without a filter.
    family_.getPage(channel_ ? channel_->name().value_or("") : "", kMaxUserCount, "");
}

// Going idle empties labelInfo_, so getUsers has to run after setBusy(false); the other way round
// the count would be wiped.
void ChannelRestrictionListViewController::setBusy(bool busy) {
    labelInfo_->text = busy ? SystemHelper::localize(family_.busyKey) : std::string();
    spinner_->hidden = !busy;
    if (busy) {
        spinner_->startAnimating();
    } else {
        spinner_->stopAnimating();
    }
}

// Switches to the contact list's object for this channel if there is one. When the lookup finds
// nothing channel_ stays as it was, so it never turns null here.
void ChannelRestrictionListViewController::refreshChannel() {
    const auto list = Tovik::getContactList();
    if (const auto listed = list && channel_ ? list->getChannel(channel_->name().value_or("")) : nullptr)
        channel_ = listed;
}

void ChannelRestrictionListViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (event->type() == EVENT_ERROR) {
        // Errors of other requests are ignored. This list's own failure ends the busy state and
        // draws the last page again.
        if (event->errorCode() != family_.failureCode) return;
        setBusy(false);
        getUsers();
    } else if (event->type() == EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED) {
        refreshChannel();
        // The user may have lost the role meanwhile: whoever is no longer owner, admin or
        // moderator is sent away. The refresh comes first so that the check reads the current
        // channel.
        if (!channel_ || !(channel_->isMine() || channel_->isAdmin() || channel_->isModerator())) closeWindow();
    } else if (event->type() == family_.pageEvent) {
        setBusy(false);
        // Must precede getUsers, which reads the total from channel_.
        refreshChannel();
        page_ = family_.pageOf(*event);
        getUsers();
    }
}

// ---- Done, leaving --------------------------------------------------------------------------------

void ChannelRestrictionListViewController::releaseUsers() {
    if (channel_) {
        // Walks the copy from rows(), so no lock is held while family_.release runs. With 3 of 200
        // rows deselected it makes 3 calls and waits for no answer. Without a channel the screen
        // just closes.
        for (const auto& entry : rows())
            if (!entry->selected()) family_.release(*channel_, entry->user());
    }
    closeWindow();
}

// Stops listening first, so later events do not reach a closing screen. The flag makes a second
// Done, or one after Back, end here. Nothing is popped: tellDelegate leaves that to the subclass
// and its opener.
void ChannelRestrictionListViewController::closeWindow() {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    tellDelegate();
}

// Unlike closeWindow, this pops the screen itself and does not call tellDelegate.
void ChannelRestrictionListViewController::onBackPressed() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
