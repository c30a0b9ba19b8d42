/*
 * Shows the hub's trending channels as rows from which a channel can be connected, disconnected or
 * opened. Timer, pull-to-refresh, sign-in and filter change all lead to searchForChannels; the
 * answer comes back through onEvent, updateTrendingChannels copies it into trendingChannels_ under
 * rowsLock_, and reloadData redraws. channelAction_ remembers the connect or disconnect under way
 * and drives the busy indicator, while channelTableViewCell_ is the cell marked as receiving a
 * message. An opened channel is pushed as a tab controller, and the callbacks of its screens end
 * in tabsClosed. viewDidLoad must have run first, since it creates the views that the other
 * methods use.
 */
#include "ui/channels/TrendingViewController.h"

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelStatistics.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/ContainerElement.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "signin/AccountManager.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/ChannelPower.h"
#include "ui/profile/ProfileTabBarHelper.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

constexpr int kErrorBadPassword = 2;
constexpr double kSegmentBarHeight = 44;
constexpr double kShadowHeight = 5;

// May give null while the channel's profile has not arrived, so callers test the result.
std::shared_ptr<ChannelProfile> cachedProfile(const std::string& name) {
    return Tovik::getProfileList()->getChannelProfile(name);
}

}  // namespace

TrendingViewController::TrendingViewController() = default;

TrendingViewController::~TrendingViewController() {
    if (timerRefresh_) timerRefresh_->invalidate();
    if (!tableTrending_) return;
    // Something else may still hold the table, so it is detached here to keep it from calling a
    // screen that no longer exists. A screen destroyed before viewDidLoad has no table and
    // returned above.
    tableTrending_->dataSource.reset();
    tableTrending_->setDelegate(nullptr);
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<TrendingViewController> TrendingViewController::self() {
    return std::dynamic_pointer_cast<TrendingViewController>(shared_from_this());
}

void TrendingViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    registerChannelNibs();
    const double now = kit::Clock::nowSinceReferenceDate();
    // Set back by a full interval, so that the strict comparison in startRefreshTimer finds the
    // list due as soon as any time has passed.
    lastRefresh_ = now - kRefreshSeconds;
    // Set back 100 seconds to let the first profile event reload at once, which holds as long as
    // kProfileReloadSeconds is below 100.
    lastProfileUpdate_ = now - 100;
    // The frames below are computed from the view's width, so a view that has none yet takes the
    // screen's size first.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const kit::Rect bounds = view()->bounds();

    viewContainer_ = std::make_shared<kit::ui::View>();
    viewContainer_->setFrame({0, 0, bounds.width(), kSegmentBarHeight});
    viewContainer_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    // The position of a label is the value stored as trendingType: 0 for filtered, 1 for all.
    // Changing the order would change the meaning of settings already saved.
    segmentFilter_ = std::make_shared<kit::ui::SegmentedControl>(std::vector<std::string>{
        SystemHelper::localize("label_trending_filtered"), SystemHelper::localize("label_trending_all")});
    // 8 above, 28 high and 8 below fill the 44 of the bar.
    segmentFilter_->setFrame({0, 8, 220, 28});
    viewContainer_->addSubview(segmentFilter_);
    SystemHelper::centerView(segmentFilter_.get());
    segmentIndex_ = TovikConfig::get()->trendingType();
    // Selected before the handler is attached, so restoring the saved choice cannot run
    // segmentSelection and save it again.
    segmentFilter_->setSelectedSegmentIndex(segmentIndex_);
    // The controls owned by this screen keep these closures. A strong pointer in them would form a
    // cycle, and the destructor would never run.
    const std::weak_ptr<TrendingViewController> weak = self();
    segmentFilter_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->segmentSelection(screen->segmentFilter_->selectedSegmentIndex());
        },
        kit::ui::ControlEvent::ValueChanged);
    view()->addSubview(viewContainer_);

    tableTrending_ = std::make_shared<kit::ui::TableView>();
    tableTrending_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableTrending_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableTrending_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableTrending_->backgroundColor = kit::Color::clearColor();
    view()->addSubview(tableTrending_);
    refreshControl_ = std::make_shared<kit::ui::RefreshControl>();
    refreshControl_->addTarget(
        [weak] {
            if (auto screen = weak.lock()) screen->refreshTrending();
        },
        kit::ui::ControlEvent::ValueChanged);
    tableTrending_->refreshControl = refreshControl_;
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(tableTrending_.get());
    setSegmentPlacement();

    title = SystemHelper::localize("channel_trending");
    navigationItem()->title = title;
    if (const auto account = AccountManager::getActiveAccount()) currentUser_ = account->username();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    transparentHeader_ = std::make_shared<kit::ui::ImageView>();
    transparentFooter_ = std::make_shared<kit::ui::ImageView>();
    // Needs the container, the table and both shadow views to exist, because it writes colours and
    // images into them without a check. createTableHeader follows the placement above because it
    // takes its width from the table.
    updateThemeDetails();
    createTableHeader();
}

void TrendingViewController::createTableHeader() {
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, tableTrending_->bounds().width(), kBannerHeight});
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    // Leaves a margin of 4 on either side: in a table 320 wide the label is 312 wide and runs from
    // 4 to 316. The banner is only built here; reloadData puts it into the table.
    labelTableHeader_->setFrame({4, 0, tableTrending_->bounds().width() - 8, kBannerHeight});
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableGroupTitleColor();
    labelTableHeader_->text = SystemHelper::localize("label_getting_trending_list");
    tableHeader_->addSubview(labelTableHeader_);
}

void TrendingViewController::setSegmentPlacement() {
    const kit::Rect bounds = view()->bounds();
    const bool hideBar = Version::isMesh() || TovikConfig::get()->lockRestrictions();
    viewContainer_->hidden = hideBar;
    // With the bar at 0 and 44 high, a view 480 high gives a table from 44 with height 436. With
    // the bar hidden the table starts at 0 and takes all 480. viewDidAppear repeats this, so new
    // bounds or a changed lock setting take effect then.
    const double top = hideBar ? viewContainer_->frame().y() : viewContainer_->frame().y() + viewContainer_->frame().height();
    tableTrending_->setFrame({0, top, bounds.width(), bounds.height() - top});
}

void TrendingViewController::updateThemeDetails() {
    tableTrending_->separatorColor = ThemeSettings::getTableSeparatorColor();
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    viewContainer_->backgroundColor = ThemeSettings::getBackgroundColor();
    transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
    transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
}

void TrendingViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    stopAnimationReceiving();
    updateThemeDetails();
    // Forgets a connect begun before the screen was left, so no row comes back with a busy
    // indicator for it.
    channelAction_.reset();
    if (const auto account = AccountManager::getActiveAccount()) currentUser_ = account->username();
    const auto client = Tovik::getClient();
    // Before the first appearance sets showRecommendChannels_ this takes no rows: the
    // screen waits for the answer to its own request.
    if (client->signedIn() || client->signingIn()) {
        // The rows are refilled before onMessageStateChanged, which looks up the receiving channel
        // among them.
        updateTrendingChannels();
        onMessageStateChanged();
    }
    // In a mesh version this stays false, and then searchForChannels sends no request and
    // updateTrendingChannels takes over no list.
    showRecommendChannels_ = !Version::isMesh();
    if (showRecommendChannels_) startRefreshTimer();
}

void TrendingViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Trending");
    setSegmentPlacement();
    const double width = kit::Screen::bounds().width();
    const kit::Rect table = tableTrending_->frame();
    // The shadows are added once, at the first appearance, when the table already has its frame;
    // being added later than the table they lie above it.
    if (!transparentHeader_->superview()) {
        transparentHeader_->setFrame({0, table.y(), width, kShadowHeight});
        transparentHeader_->hidden = true;
        view()->addSubview(transparentHeader_);
        view()->addSubview(transparentFooter_);
    }
    // Placed again at every appearance because the table's height may have changed. A table at 44
    // with height 436 puts the footer at 44 + 436 - 5 = 475.
    transparentFooter_->setFrame({0, table.y() + table.height() - kShadowHeight, width, kShadowHeight});
}

void TrendingViewController::viewWillDisappear(bool animated) {
    TovikViewController::viewWillDisappear(animated);
    Tovik::getClient()->removeListener(self());
    refreshControl_->endRefreshing();
    // No periodic requests run while the screen is hidden; viewWillAppear starts the timer again.
    stopRefreshTimer();
}

// Gives a copy, so that callers can loop over it and call the client without holding rowsLock_.
std::vector<std::shared_ptr<Channel>> TrendingViewController::trendingChannels() {
    std::lock_guard<std::mutex> hold(rowsLock_);
    return trendingChannels_;
}

// Range check and read share one lock, so the list cannot shrink between them. Any row outside the
// list gives null, and channelCellConnectPressed relies on that when it passes in kNotFound.
std::shared_ptr<Channel> TrendingViewController::channelAt(int64_t row) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    if (row < 0 || row >= static_cast<int64_t>(trendingChannels_.size())) return nullptr;
    return trendingChannels_[static_cast<size_t>(row)];
}

void TrendingViewController::searchForChannels() {
    if (!showRecommendChannels_ || !SystemHelper::trendingEnabled() || searching_) return;
    const auto client = Tovik::getClient();
    if (!client->signedIn()) return;
    searching_ = true;
    // Counts from the request, not from the answer, so a slow answer does not push back the next
    // refresh.
    lastRefresh_ = kit::Clock::nowSinceReferenceDate();
    client->getTrendingChannels();
    // Comes after searching_ is set, because reloadData shows the loading banner only when a
    // search is under way and the list is empty.
    reloadData();
}

void TrendingViewController::startRefreshTimer() {
    // Removes a running timer first, so repeated calls from appearance, visibility and filter
    // changes leave a single timer.
    stopRefreshTimer();
    timerRefresh_ = kit::RunLoopTimer::schedule<TrendingViewController>(
        kit::RunLoop::main(), kRefreshSeconds, true, self(),
        [](TrendingViewController& screen) { screen.searchForChannels(); });
    const bool empty = trendingChannels().empty();
    // An empty or outdated list is requested now instead of after a full interval. A list
    // requested half an interval ago is kept until the timer fires; one requested two intervals
    // ago is fetched at once.
    if (empty || lastRefresh_ <= 0 || kit::Clock::nowSinceReferenceDate() - lastRefresh_ > kRefreshSeconds)
        searchForChannels();
}

void TrendingViewController::stopRefreshTimer() {
    if (timerRefresh_) timerRefresh_->invalidate();
    timerRefresh_.reset();
}

void TrendingViewController::refreshTrending() {
    if (SystemHelper::trendingEnabled()) {
        searchForChannels();
    } else {
        // With trending switched off no request goes out, so there is no answer that could end the
        // spinning.
        refreshControl_->endRefreshing();
    }
}

void TrendingViewController::updateTrendingChannels() {
    refreshControl_->endRefreshing();
    // Trending may have been switched off since the list was requested; the screen then closes
    // instead of showing it.
    if (!SystemHelper::trendingEnabled()) {
        onBackPressed();
        return;
    }
    if (!showRecommendChannels_) return;
    const auto listed = Tovik::getClient()->getContactList()->getTrendingChannels();
    std::vector<std::string> missingProfiles;
    // A missing or empty answer leaves the rows as they are, so a list already on screen does not
    // vanish.
    if (listed && !listed->empty()) {
        // The lock ends with this block. reloadData below takes rowsLock_ again through
        // trendingChannels(), and doing that with the lock still held would deadlock.
        std::lock_guard<std::mutex> hold(rowsLock_);
        trendingChannels_.clear();
        for (const auto& channel : listed->getArray()) {
            // Protected channels get no row: three listed with one protected make two rows. Row
            // numbers therefore need not match positions in the hub's list and are only good for
            // trendingChannels_.
            if (!channel || channel->isPasswordProtected()) continue;
            trendingChannels_.push_back(channel);
            const std::string name = channel->name().value_or("");
            if (!Tovik::getProfileList()->getProfile(name, ContactTypeChannel)) missingProfiles.push_back(name);
        }
    }
    // One request covers the names gathered above. The rows appear without waiting for it and pick
    // the profiles up at a later reload.
    if (!missingProfiles.empty()) Tovik::getClient()->getProfileMetaData(std::nullopt, missingProfiles);
    reloadData();
}

void TrendingViewController::segmentSelection(int index) {
    segmentIndex_ = index;
    // Stored and saved before updateTrendingFilter asks for a list, so the new choice is in place
    // when the request goes out; the request itself is passed no filter.
    TovikConfig::get()->setTrendingType(index);
    TovikConfig::get()->saveConfig();
    updateTrendingFilter();
}

void TrendingViewController::updateTrendingFilter() {
    if (SystemHelper::trendingEnabled()) {
        startRefreshTimer();
        // startRefreshTimer searches only when the list is empty or old, and a filter change needs
        // a new list even when it is recent. If the call above has already sent a request,
        // searching_ makes this one return.
        searchForChannels();
    } else {
        disconnectTrendingChannels();
    }
    reloadData();
}

// The banner shows while the first list loads; the table keeps a replaced header
// view among its subviews, so the banner is taken out by hand.
void TrendingViewController::reloadData() {
    if (!tableTrending_) return;
    // A refresh over existing rows keeps them in view without the banner, and an empty list with
    // no search under way shows neither.
    const bool banner = trendingChannels().empty() && searching_;
    if (!banner) tableHeader_->removeFromSuperview();
    tableTrending_->tableHeaderView = banner ? tableHeader_ : nullptr;
    tableTrending_->reloadData();
}

int64_t TrendingViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    // Rows may still be stored when trending is switched off; answering 0 hides them without
    // touching the list.
    if (!SystemHelper::trendingEnabled()) return 0;
    std::lock_guard<std::mutex> hold(rowsLock_);
    return static_cast<int64_t>(trendingChannels_.size());
}

std::optional<double> TrendingViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                      kit::ui::IndexPath indexPath) {
    const auto channel = channelAt(indexPath.row);
    // The list can shrink after the table has asked for the row count, so a row without a channel
    // still gets a height.
    if (!channel) return kRowHeight;
    // Trimmed so that a description of nothing but blanks does not earn the taller row.
    const std::string description = text::trim(ChannelViewController::descriptionOf(*channel, false));
    return description.empty() ? kRowHeight : kDescriptionRowHeight;
}

std::optional<double> TrendingViewController::heightForHeaderInSection(kit::ui::TableView&, int64_t) { return 1.0; }

std::shared_ptr<kit::ui::TableViewCell> TrendingViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath indexPath) {
    // A cell may come back from another row with that row's contents, so the code below sets each
    // part both ways, on or off, instead of only switching things on.
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelTableViewCell>(ChannelTableViewCell::kNibName);
    // The table gets a plain cell when the nib gives none, never null. willDisplayCell allows for
    // this by testing the cell's type.
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    cell->accessoryView = nullptr;
    const auto channel = channelAt(indexPath.row);
    if (!channel) {
        TLOG_ERROR("[TVC] count:{} < indexPath:{}", trendingChannels().size(), indexPath.row);
        return cell;
    }
    cell->showBusy(false);
    const std::string name = channel->name().value_or("");
    // The name is what ties the cell to its channel: the button handlers look the channel up by
    // it, not by row.
    cell->setContactName(name);
    cell->labelTitleText->text = name;
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    const auto statistics = channel->statistics();
    // A connected channel shows its live count. Otherwise the figure from the statistics is used:
    // 12 there shows as 12, and a channel without statistics shows 0.
    const int online = channel->isOnline() ? channel->onlineCount() : statistics ? statistics->onlineCountOrg : 0;
    cell->setDetailText(std::to_string(online));
    cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(channel.get()));
    const auto profile = cachedProfile(name);
    const auto placeholder = ThemeSettings::imageNamed("ChannelPlaceholder.png");
    // The picture needs both an address and the profile's consent to show it. The placeholder in
    // the other branch also replaces the picture a reused cell had before.
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        cell->imageProfile->image = placeholder;
    }
    cell->showConnectButton(true);
    ChannelViewController::connectLook(*cell->buttonConnect, *channel);
    cell->delegate = std::static_pointer_cast<ChannelTableViewCellDelegate>(self());
    cell->buttonProfile->isAccessibilityElement = false;
    cell->buttonProfile->accessibilityElementsHidden = true;
    cell->showStatusIcon(true);
    // isBusyChannel first checks whether the pending action has settled, so drawing a row can
    // itself clear channelAction_.
    cell->showActivityIndicator(isBusyChannel(name));
    const std::string description = ChannelViewController::descriptionOf(*channel, false);
    cell->showDescription(!description.empty());
    if (!description.empty()) cell->setDescription(description);
    cell->imageUsers->image = ThemeSettings::imageNamed("users.png");
    cell->showImageUsers(true);
    // Until the profile is known the channel is marked as over 18; the mark goes when a profile
    // says otherwise and the row is redrawn.
    cell->showImageOver18(profile ? profile->isExplicit() : true);
    return cell;
}

// Marks a receiving channel whose row comes into view after the message began.
// startAnimationReceiving cannot do this, since it needs the cell to be in the table already.
void TrendingViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                             kit::ui::IndexPath indexPath) {
    const auto channel = channelAt(indexPath.row);
    auto* row = dynamic_cast<ChannelTableViewCell*>(&cell);
    if (!channel || !row || cell.editing) return;
    const auto profile = cachedProfile(channel->name().value_or(""));
    if (profile && profile->showPicture() && !profile->pictureThumbnailUrl().empty())
        kit::ui::ImageLoading::setImageWithURL(row->imageProfile, profile->pictureThumbnailUrl(),
                                               ThemeSettings::imageNamed("ChannelPlaceholder.png"));
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (!manager || !manager->isReceiving() || !channel->isSame(manager->getIncomingContact())) return;
    const auto author = manager->getIncomingAuthor();
    row->setAuthor(author ? author->name().value_or("") : "");
    row->setSecondsOnline(manager->getIncomingTime());
    // Kept so that stopAnimationReceiving can take the busy mark off this same cell later.
    channelTableViewCell_ = std::static_pointer_cast<ChannelTableViewCell>(row->shared_from_this());
    row->showBusy(true);
}

void TrendingViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    // The top shadow appears once content has moved up under the table's edge: hidden at offset 0,
    // shown at 10. The bottom one gives way when the end of the content is in view.
    if (y > 0) {
        transparentHeader_->hidden = false;
        transparentFooter_->hidden = scrollView.showsContentEnd();
    } else {
        transparentHeader_->hidden = true;
    }
}

// The first exact match wins, upper and lower case being different here. A channel without a name
// matches nothing, not even an empty string.
int64_t TrendingViewController::indexOfTrendingChannel(const std::string& name) {
    std::lock_guard<std::mutex> hold(rowsLock_);
    for (size_t i = 0; i < trendingChannels_.size(); ++i)
        if (trendingChannels_[i]->name() == name) return static_cast<int64_t>(i);
    return kNotFound;
}

void TrendingViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    if (!channelAt(indexPath.row)) return;
    // Clears the highlight, so the row is not still selected when the user returns.
    table.deselectRowAtIndexPath(indexPath, false);
    selectRow(indexPath.row);
}

void TrendingViewController::selectRow(int64_t row) {
    // Remembered beyond the push, because addTrendingChannelComplete reports this channel's name
    // after the tabs have closed.
    selectedTrendingChannel_ = channelAt(row);
    if (selectedTrendingChannel_) showTrendingChannel(selectedTrendingChannel_);
}

void TrendingViewController::showTrendingChannel(const std::shared_ptr<Channel>& channel) {
    const auto navigation = navigationController();
    if (!navigation) return;
    // A new controller for each opened channel; tabsClosed clears it and drops it.
    tabChannelController_ = std::make_shared<kit::ui::TabBarController>();
    Tovik::getClient()->setActiveContact(channel);
    ProfileTabBarHelper::getInstance().setupChannelTabController(*tabChannelController_, channel, self(), false, true,
                                                                 ProfileTabProfile);
    // The bar stays hidden while the tabs are open, and tabsClosed shows it again.
    navigation->setNavigationBarHidden(true, false);
    navigation->pushViewController(tabChannelController_, true);
}

void TrendingViewController::channelCellProfilePressed(ChannelTableViewCell& cell) {
    if (Tovik::getClient()->signedIn()) {
        // Looked up by name because the list may have been replaced while the cell was on screen,
        // and its old row could now be another channel.
        const int64_t row = indexOfTrendingChannel(cell.contactName());
        if (row == kNotFound) {
            TLOG_INFO("[TVC] channelCellProfilePressed: Trending channel [{}] not found in list", cell.contactName());
        } else {
            selectRow(row);
        }
    }
    reloadData();
}

void TrendingViewController::channelCellConnectPressed(ChannelTableViewCell& cell) {
    if (Tovik::getClient()->signedIn()) {
        const auto channel = channelAt(indexOfTrendingChannel(cell.contactName()));
        if (!channel) {
            TLOG_INFO("[TVC] channelCellConnectPressed: Trending channel [{}] not found in list", cell.contactName());
        } else {
            const bool connect = !channel->isOnline();
            // Set before connectDisconnectChannel, which takes the channel from it. The reloadData
            // at the end then draws the busy indicator through isBusyChannel.
            channelAction_ = ChannelItem::initWithChannel(channel, connect);
            connectDisconnectChannel(connect, true);
        }
    }
    reloadData();
}

void TrendingViewController::connectDisconnectChannel(bool connect, bool readOnly) {
    if (!channelAction_ || !channelAction_->channel) {
        TLOG_ERROR("[TVC] connectDisconnectChannel: channelAction is nill");
        return;
    }
    switchChannelPower(*channelAction_->channel, connect, readOnly);
}

void TrendingViewController::updateConnectionActivity() {
    if (!channelAction_ || !channelAction_->channel) return;
    const std::string name = channelAction_->channel->name().value_or("");
    const auto list = Tovik::getContactList();
    // The contact list is asked first and the trending list only when the channel is not there. If
    // neither has it, settledBy gets null and still decides whether the action is over.
    auto channel = list->getChannel(name);
    if (!channel && showRecommendChannels_) channel = list->getTrendingChannel(name);
    if (channelAction_->settledBy(channel.get())) channelAction_.reset();
}

bool TrendingViewController::isBusyChannel(const std::string& name) {
    updateConnectionActivity();
    // Case is ignored here, unlike in indexOfTrendingChannel, so a name whose case differs between
    // the action and the row still shows as busy.
    return channelAction_ && channelAction_->channel &&
           StringHelper::safeCompareIgnoreCase(channelAction_->channel->name(), name);
}

void TrendingViewController::disconnectTrendingChannels() {
    const auto list = Tovik::getContactList();
    for (const auto& channel : trendingChannels()) {
        const std::string name = channel->name().value_or("");
        // Drops only connections that exist through this screen's list. An online channel that is
        // also among the user's contacts stays connected, an offline one needs nothing, and one
        // that is online without being a contact is disconnected.
        if (!channel->isOnline() || list->getChannel(name, false)) continue;
        TLOG_INFO("[TVC] Disconnecting trending channel: {}", name);
        Tovik::getClient()->disconnectChannel(name);
    }
}

void TrendingViewController::onBackPressed() {
    // The flag is shared with addTrendingChannelComplete, so the screen is left once, by whichever
    // runs first. If the user goes back during the delay set in tabsClosed, the delayed call finds
    // the flag set and reports nothing.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    disconnectTrendingChannels();
    Tovik::getClient()->removeListener(self());
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TrendingViewController::addTrendingChannelComplete() {
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    disconnectTrendingChannels();
    const std::string name = selectedTrendingChannel_ ? selectedTrendingChannel_->name().value_or("") : "";
    // The name is empty when no channel was selected. The screen does not pop itself here; it only
    // tells its delegate, if there still is one.
    if (const auto listener = delegate.lock()) listener->trendingViewController(*this, name);
}

void TrendingViewController::tabsClosed(int result, bool clearBeforePop) {
    const auto navigation = navigationController();
    if (navigation) navigation->setNavigationBarHidden(false, false);
    auto& helper = ProfileTabBarHelper::getInstance();
    // The history screen asks for the tabs to be cleared before the pop. The others have it done
    // only at the end, where clearTabController runs in either case.
    if (clearBeforePop && tabChannelController_) helper.clearTabController(*tabChannelController_);
    const bool added = result == kResultAdded;
    // After an addition the pop is not animated, because this screen hands over to its delegate
    // shortly afterwards.
    if (navigation) navigation->popToViewController(self(), !added);
    if (added) {
        // The screen may be gone before the delay ends, and the weak pointer then turns the call
        // into nothing.
        const std::weak_ptr<TrendingViewController> weak = self();
        kit::DispatchQueue::main()->after(kAddedDelaySeconds, [weak] {
            if (auto screen = weak.lock()) screen->addTrendingChannelComplete();
        });
    }
    if (tabChannelController_) helper.clearTabController(*tabChannelController_);
    tabChannelController_.reset();
}

void TrendingViewController::historyViewDelegate(HistoryExViewController&, const std::shared_ptr<Contact>&,
                                                 int result, bool) {
    tabsClosed(result, true);
}

void TrendingViewController::channelUsersViewController(ChannelUsersViewController&, const std::shared_ptr<Contact>&,
                                                        int result, bool) {
    tabsClosed(result, false);
}

void TrendingViewController::channelProfileViewController(ChannelProfileViewController&, int result) {
    tabsClosed(result, false);
    // After an addition the screen is about to be left, so only a return to the list redraws the
    // rows.
    if (result != kResultAdded) reloadData();
}

void TrendingViewController::onMessageStateChanged() {
    const auto& manager = Tovik::getClient()->getMessageManager();
    if (manager && manager->isReceiving()) {
        startAnimationReceiving(manager->getIncomingContact(), manager->getIncomingTime());
    } else {
        stopAnimationReceiving();
    }
}

void TrendingViewController::startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds) {
    const std::string name = contact ? contact->name().value_or("") : "";
    const int64_t row = indexOfTrendingChannel(name);
    if (row == kNotFound) {
        TLOG_INFO("[TVC] startAnimationReceiving - Contact not found: {}", name);
        return;
    }
    // The table may have no cell for the row; nothing is marked then, and willDisplayCell does it
    // when the row appears.
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(tableTrending_->cellForRowAtIndexPath({0, row}));
    if (!cell || cell->editing) return;
    if (std::dynamic_pointer_cast<Channel>(contact)) {
        const auto author = Tovik::getClient()->getMessageManager()->getIncomingAuthor();
        const std::string authorName = author ? author->name().value_or("") : "";
        cell->setAuthor(authorName);
        if (channelTableViewCell_ && channelTableViewCell_ != cell && channelTableViewCell_->author() != authorName)
            stopAnimationReceiving();
    }
    cell->setSecondsOnline(seconds);
    cell->showBusy(true);
    // Without a profile the cell keeps the mark that cellForRowAtIndexPath gave it.
    if (const auto profile = cachedProfile(name)) cell->showImageOver18(profile->isExplicit());
    channelTableViewCell_ = cell;
}

void TrendingViewController::stopAnimationReceiving() {
    // With no marked cell this does nothing, so callers need not check whether a message was being
    // received.
    if (!channelTableViewCell_) return;
    channelTableViewCell_->showBusy(false);
    channelTableViewCell_.reset();
}

void TrendingViewController::onEvent(const std::shared_ptr<const Event>& event) {
    const auto client = Tovik::getClient();
    const bool background = client->background();
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
            // Another account starts at the top of the list, while signing in again as the same
            // user keeps the scroll position.
            if (client->username() != currentUser_) {
                tableTrending_->setContentOffset(tableTrending_->minimumContentOffset(), false);
                currentUser_ = client->username();
            }
            // Skipped in the background; when the app becomes visible, startRefreshTimer requests
            // a list that is empty or old.
            if (!background) searchForChannels();
            break;
        case EVENT_ERROR:
        {
            const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
            TLOG_ERROR("[TVC]: Error Event[{}] {}", event->errorCode(), error ? error->errorMessage() : "");
        }
            stopAnimationReceiving();
            // A wrong password ends the connect attempt, so the action is dropped before the
            // reload and the row stops showing as busy. Other errors leave the action standing.
            if (event->errorCode() == kErrorBadPassword) {
                channelAction_.reset();
                reloadData();
            }
            break;
        case EVENT_SIGN_OUT_STARTED: stopAnimationReceiving(); break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED: {
            {
                std::lock_guard<std::mutex> hold(rowsLock_);
                trendingChannels_.clear();
            }
            stopAnimationReceiving();
            break;
        }
        case EVENT_MESSAGE_STATE_CHANGED:
            if (background) break;
            updateConnectionActivity();
            onMessageStateChanged();
            break;
        case EVENT_APP_VISIBILITY_CHANGED:
            TLOG_INFO("[TVC] App visibility changed");
            if (background) {
                stopRefreshTimer();
            } else {
                startRefreshTimer();
            }
            break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (!background) updateConnectionActivity();
            break;
        case INVALID_CHANNEL_PASSWORD:
            if (background) break;
            channelAction_.reset();
            reloadData();
            break;
        case EVENT_TRENDING_CHANNEL_LIST:
            // Cleared before the list is taken over, because reloadData would otherwise still
            // count a search as under way. It is cleared in the background too, or
            // searchForChannels would refuse every later request.
            searching_ = false;
            if (background) {
                refreshControl_->endRefreshing();
            } else {
                updateTrendingChannels();
            }
            break;
        case EVENT_PROFILELIST_UPATED: {
            const double now = kit::Clock::nowSinceReferenceDate();
            // An event that comes within kProfileReloadSeconds of the last reload made here causes
            // none. Its profiles still show at the next reload, since the cells read the profile
            // list when they are drawn.
            if (now - lastProfileUpdate_ > kProfileReloadSeconds) {
                reloadData();
                lastProfileUpdate_ = now;
            }
            break;
        }
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadData();
            break;
        case EVENT_CONTACTS_CHANGED: {
            const auto change = std::dynamic_pointer_cast<const ContactChangeEvent>(event);
            // Changes that touch no channel cannot affect these rows, so they cause no reload.
            if (background || !change || !change->containsContactType(ContactTypeChannel)) break;
            updateConnectionActivity();
            reloadData();
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            if (!channelAction_) break;
            // The channel is read from the action before the reset below destroys it. Dropping the
            // action ends the busy indicator while the user verifies the number.
            verifyPhoneNumberForChannel(channelAction_->channel);
            channelAction_.reset();
            reloadData();
            break;
        default: break;
    }
}

}  // namespace tovik
