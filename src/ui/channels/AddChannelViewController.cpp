/*
 * Sends a channel search to the hub, lists the channels found and opens the profile of a chosen
 * one. A search marks the screen busy; the hub's answer comes back through onEvent, which replaces
 * the list in results_ that the row methods read. results_.lock guards that list and is not
 * recursive, so code holding it must not call a method that takes it. The screen listens to the
 * hub from viewWillAppear until viewDidDisappear or closeWindow. It is left through onBackPressed,
 * which only pops it, or through closeWindow, which reports a result to the delegate;
 * returningToDelegate_ lets just one of them take effect.
 */
#include "ui/channels/AddChannelViewController.h"

#include <limits>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/CustomAccessoryControl.h"

namespace tovik {

namespace {
constexpr double kHeaderHeight = 80;
constexpr double kShadeHeight = 5;
// Returned by getChannelIndex when no name matches. It is the largest int64_t and not -1, so a
// test for a negative index would miss it.
constexpr int64_t kNotFoundIndex = std::numeric_limits<int64_t>::max();
}  // namespace

AddChannelViewController::~AddChannelViewController() {
    // The table exists only once viewDidLoad has run; a screen destroyed before that has nothing
    // to detach. self() cannot be used here, since shared_from_this throws during destruction.
    if (channelTableView_) {
        channelTableView_->dataSource.reset();
        channelTableView_->setDelegate(nullptr);
    }
    delegate.reset();
}

// Works only while a shared_ptr owns the screen, so it must not be called from a constructor.
std::shared_ptr<AddChannelViewController> AddChannelViewController::self() {
    return std::dynamic_pointer_cast<AddChannelViewController>(shared_from_this());
}

void AddChannelViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    registerChannelNibs();
    title = SystemHelper::localize("channel_search");
    navigationItem()->title = title;
    hidesBottomBarWhenPushed = true;
    // The frames below are computed from the view's bounds, so a view that has no width yet first
    // gets the screen's size.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    const auto bounds = view()->bounds();
    searchBar_ = std::make_shared<kit::ui::SearchBar>();
    searchBar_->setFrame({0, 0, bounds.width(), kit::ui::SearchBar::kHeight});
    searchBar_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    searchBar_->delegate = std::static_pointer_cast<kit::ui::SearchBarDelegate>(self());
    searchBar_->setPlaceholder(SystemHelper::localize("placeholder_channel_search"));
    searchBar_->setShowsCancelButton(false);
    searchBar_->tintColor = ThemeSettings::getBackgroundColor();
    searchBar_->backgroundColor = ThemeSettings::getBackgroundColor();
    view()->addSubview(searchBar_);

    channelTableView_ = std::make_shared<kit::ui::TableView>();
    channelTableView_->setFrame(
        {0, kit::ui::SearchBar::kHeight, bounds.width(), bounds.height() - kit::ui::SearchBar::kHeight});
    channelTableView_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    channelTableView_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    channelTableView_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    channelTableView_->registerNib(ChannelTableViewCell::kNibName, ChannelTableViewCell::kNibName);
    channelTableView_->backgroundColor = kit::Color::clearColor();
    channelTableView_->separatorColor = ThemeSettings::getTableSeparatorColor();
    channelTableView_->separatorInset = {0, 0, 0, 0};
    view()->addSubview(channelTableView_);

    // Added after the table, so the spinner is drawn above it.
    activity_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activity_->setFrame({0, kit::ui::SearchBar::kHeight + 20, 20, 20});
    view()->addSubview(activity_);
    SystemHelper::centerView(activity_.get());
    busy_ = false;

    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(channelTableView_.get());
    // The bar button keeps its action for as long as it lives; the weak pointer stops it from
    // keeping the screen alive as well.
    const std::weak_ptr<AddChannelViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});

    const double width = channelTableView_->frame().width();
    // The header first carries the search prompt. It stays in a member because showTableHeader
    // takes it off the table when there are results and puts it back, with another text, when
    // there are none.
    tableHeader_ = std::make_shared<kit::ui::View>();
    tableHeader_->setFrame({0, 0, width, kHeaderHeight});
    tableHeader_->backgroundColor = ThemeSettings::getTableHeaderBackgroundColor();
    labelTableHeader_ = std::make_shared<kit::ui::Label>();
    labelTableHeader_->setFrame({4, 0, width - 8, kHeaderHeight});
    labelTableHeader_->textAlignment = kit::ui::TextAlignment::Center;
    labelTableHeader_->numberOfLines = 0;
    labelTableHeader_->font = kit::Font::systemFont(17);
    labelTableHeader_->textColor = ThemeSettings::getTableHeaderTextColor();
    labelTableHeader_->backgroundColor = kit::Color::clearColor();
    labelTableHeader_->text = SystemHelper::localize("channel_search_prompt");
    tableHeader_->addSubview(labelTableHeader_);
    channelTableView_->tableHeaderView = tableHeader_;
}

void AddChannelViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Paired with the removal in viewDidDisappear: while a pushed profile covers this screen, hub
    // events do not reach it.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    if (const auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void AddChannelViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Tovik::setVisibleScreen(kScreenCode);
    AnalyticsTrackerImpl::get().trackPageView("/Channels/AddChannel");
    const double width = kit::Screen::bounds().width();
    // The shades are built at the first appearance and kept for later ones. Only the footer's
    // frame is set again each time, as the table's height may have changed in between.
    if (!transparentHeader_) {
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->setFrame({0, searchBar_->frame().height(), width, kShadeHeight});
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->hidden = true;
        transparentHeader_->autoresizingMask = kit::ui::AutoresizingFlexibleBottomMargin;
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        transparentFooter_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
        view()->addSubview(transparentHeader_);
        view()->addSubview(transparentFooter_);
    }
    transparentFooter_->setFrame({0, footerLocation(), width, kShadeHeight});
    // Draws the rows again on the way back from a profile, since their channels may have changed
    // while the screen was not listening.
    if (!searchBar_->text().empty() && !channels().empty()) channelTableView_->reloadData();
    // The screen opens to have a name typed: its empty field takes the keys at once.
    // Once a search ran or typing began (also before the push ended), coming back
    // leaves the field and the results as they are.
    if (!busy_ && !searched() && searchBar_->text().empty()) searchBar_->becomeFirstResponder();
}

// A null list means that no search has completed yet, while an empty one means that a search
// completed without a match.
bool AddChannelViewController::searched() {
    std::lock_guard<std::mutex> hold(results_.lock);
    return results_.channels != nullptr;
}

void AddChannelViewController::viewDidDisappear(bool animated) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewDidDisappear(animated);
}

// The footer shade ends level with the table's bottom edge: a table at y 40 with a height of 400
// gives 40 + 400 - 5 = 435.
double AddChannelViewController::footerLocation() const {
    const auto frame = channelTableView_->frame();
    return frame.y() + frame.height() - kShadeHeight;
}

// Returns a copy of the list made under the lock, so the caller can walk it while onEvent puts in
// a new one. The channels themselves are shared, not copied. Before the first result the copy is
// empty.
std::vector<std::shared_ptr<Channel>> AddChannelViewController::channels() {
    std::lock_guard<std::mutex> hold(results_.lock);
    return results_.channels ? *results_.channels : std::vector<std::shared_ptr<Channel>>{};
}

// Gives null for a row outside the current list, which can happen when the table still asks about
// rows of an earlier result. Callers must check for it.
std::shared_ptr<Channel> AddChannelViewController::channelAt(int64_t row) {
    std::lock_guard<std::mutex> hold(results_.lock);
    if (!results_.channels || row < 0 || row >= static_cast<int64_t>(results_.channels->size())) return nullptr;
    return (*results_.channels)[static_cast<size_t>(row)];
}

// While one search is under way a further one is dropped, not queued. The text goes to the hub as
// it is, even when empty. The lock is held throughout, which works because showActivityView does
// not read the results; hideActivityView does, and would block here.
void AddChannelViewController::getChannelsWithSearchText(const std::string& text) {
    std::lock_guard<std::mutex> hold(results_.lock);
    if (busy_) return;
    showActivityView();
    Tovik::getClient()->searchChannelEx(text);
}

// Hiding the search bar along with the table keeps the user from typing another search until
// hideActivityView brings both back.
void AddChannelViewController::showActivityView() {
    navigationItem()->title = title = SystemHelper::localize("searching");
    channelTableView_->hidden = true;
    activity_->hidden = false;
    activity_->startAnimating();
    busy_ = true;
    searchBar_->hidden = true;
}

// Call this without results_.lock and only after new results are stored: showTableHeader takes the
// lock and picks the header by the list it finds.
void AddChannelViewController::hideActivityView() {
    navigationItem()->title = title = SystemHelper::localize("options_add_channel");
    channelTableView_->hidden = false;
    activity_->stopAnimating();
    activity_->hidden = true;
    busy_ = false;
    searchBar_->hidden = false;
    showTableHeader();
}

// With results the header goes away, so the rows start at the top. An empty list and one that was
// never set are treated alike, so a first search that fails also shows the text for no match.
void AddChannelViewController::showTableHeader() {
    if (!channels().empty()) {
        tableHeader_->removeFromSuperview();
        channelTableView_->tableHeaderView = nullptr;
        return;
    }
    labelTableHeader_->text = SystemHelper::localize("channel_search_none");
    SystemHelper::resizeFontForLabel(*labelTableHeader_, 17, 10);
    channelTableView_->tableHeaderView = tableHeader_;
}

std::string AddChannelViewController::channelDescription(const Channel& channel) {
    return channel.channelDescription().value_or("");
}

int AddChannelViewController::getStringHeight(const std::string& text) {
    return static_cast<int>(SystemHelper::sizeWithFont(text, 14, kit::Size{230, 38}).height);
}

// Finds a row by channel name without regard to case; the first match wins. The index is valid
// only for the list as it was under the lock, so a caller has to look the channel up again through
// channelAt.
int64_t AddChannelViewController::getChannelIndex(const std::string& name) {
    std::lock_guard<std::mutex> hold(results_.lock);
    if (!results_.channels) return kNotFoundIndex;
    for (size_t i = 0; i < results_.channels->size(); ++i)
        if (StringHelper::safeCompareIgnoreCase((*results_.channels)[i]->name(), name)) return static_cast<int64_t>(i);
    return kNotFoundIndex;
}

void AddChannelViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CHANNEL_SEARCH_COMPLETED: {
            const auto search = std::dynamic_pointer_cast<const SearchResultEvent>(event);
            auto found = std::make_shared<std::vector<std::shared_ptr<Channel>>>();
            if (search)
                for (const auto& contact : search->contacts())
                    if (auto channel = std::dynamic_pointer_cast<Channel>(contact))
                        found->push_back(std::move(channel));
            {
                // The list is built before the lock is taken and only swapped in under it. The
                // block ends before hideActivityView, which takes the same lock through
                // showTableHeader.
                std::lock_guard<std::mutex> hold(results_.lock);
                results_.channels = std::move(found);
            }
            // The result may arrive when this screen has no search under way. The list is replaced
            // all the same, but title and header are left alone.
            if (busy_) hideActivityView();
            channelTableView_->setContentOffset({0, 0}, false);
            channelTableView_->reloadData();
            break;
        }
        case EVENT_ERROR:
            // Only failed profile data ends the wait here, with the same steps as an updated
            // profile list; other errors change nothing on this screen. The results are kept, so
            // an earlier list shows again.
            if (event->errorCode() != kErrorProfileDataFailed) break;
            [[fallthrough]];
        case EVENT_PROFILELIST_UPATED:
            if (busy_) hideActivityView();
            channelTableView_->reloadData();
            break;
        default: break;
    }
}

int64_t AddChannelViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    return static_cast<int64_t>(channels().size());
}

std::optional<double> AddChannelViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                        kit::ui::IndexPath indexPath) {
    // A row without a channel or a description gets the plain height. With a description measured
    // at 33, the row grows by kDescriptionGap + 33.
    const auto channel = channelAt(indexPath.row);
    const std::string description = channel ? channelDescription(*channel) : std::string();
    return description.empty() ? kRowHeight : kRowHeight + kDescriptionGap + getStringHeight(description);
}

std::shared_ptr<kit::ui::TableViewCell> AddChannelViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                        kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<ChannelTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelTableViewCell::kNibName));
    // A cell comes from the reuse queue, else from the nib, else as a plain empty one, so the
    // table is never handed null.
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelTableViewCell>(ChannelTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto channel = channelAt(indexPath.row);
    if (!channel) {
        TLOG_ERROR("[ACVC] no result for row {}", indexPath.row);
        return cell;
    }
    const std::string name = channel->name().value_or("");
    cell->delegate = std::static_pointer_cast<ChannelTableViewCellDelegate>(self());
    // The cell keeps the name because channelCellProfilePressed gets only the cell, not its row,
    // and finds the channel by this name.
    cell->setContactName(name);
    cell->labelTitleText->text = name;
    cell->showConnectButton(false);
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::Blue;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::DisclosureIndicator;
    cell->accessoryView = CustomAccessoryControl::accessory();
    // With 120 users of whom 7 are online, the text reads "120", the localized word for users, a
    // comma, "7" and the localized words for users online.
    cell->setDetailText(std::to_string(channel->totalCount()) + " " + SystemHelper::localize("details_users") + ", " +
                        std::to_string(channel->onlineCount()) + " " + SystemHelper::localize("text_users_online"));
    cell->imageStatus->image =
        ThemeSettings::imageNamed(channel->isPasswordProtected() ? "password_channel_on.png" : "channel_on.png");
    cell->showStatusIcon(true);
    const auto placeholder = ThemeSettings::imageNamed("ChannelPlaceholder.png");
    const std::string thumbnail = channel->searchThumbnail().value_or("");
    // The image is set in both cases, since a reused cell may still show the picture of another
    // channel.
    if (thumbnail.empty()) {
        cell->imageProfile->image = placeholder;
    } else {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, thumbnail, placeholder);
    }
    cell->tag = channel->cType();
    cell->buttonProfile->isAccessibilityElement = true;
    cell->buttonProfile->accessibilityLabel = SystemHelper::localize("lable_view_profile", "%contactname%", name);
    const std::string description = channelDescription(*channel);
    // Called for an empty description too, so that a reused cell does not keep showing the one
    // from its earlier row.
    cell->showDescription(!description.empty());
    if (!description.empty()) cell->setDescription(description);
    // The options are a set of bits; only the adult bit decides whether the mark shows.
    cell->showImageOver18((channel->readChannelOptions() & kOptionAdult) != 0);
    // A long description ends at the row's edge.
    cell->clipsToBounds = true;
    return cell;
}

void AddChannelViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    const auto found = channelAt(indexPath.row);
    if (!found) return;
    table.deselectRowAtIndexPath(indexPath, false);
    openChannel(found);
}

void AddChannelViewController::channelCellProfilePressed(ChannelTableViewCell& cell) {
    const int64_t row = getChannelIndex(cell.contactName());
    if (row == kNotFoundIndex) return;
    // The lock was released after the index was found, so the list may have changed since;
    // channelAt then returns null if the row no longer exists.
    if (const auto found = channelAt(row)) openChannel(found);
}

// The profile works on a copy: the result is no member of the contact list.
void AddChannelViewController::openChannel(const std::shared_ptr<Channel>& found) {
    const std::string name = found->name().value_or("");
    auto channel = Channel::initWithName(name);
    found->copyChannel(channel);
    // Asks the hub for the profile data by name, apart from the copy, so the profile can open at
    // once with what the search result holds.
    Tovik::getClient()->getChannelProfileMetaData(name);
    auto profile = ChannelProfileViewController::initWithChannel(channel, ChannelProfileViewController::kModeAdd);
    // The profile reports back to channelProfileViewController, which decides whether this screen
    // stays open.
    profile->setDelegate(std::static_pointer_cast<ChannelProfileViewControllerDelegate>(self()));
    profile->fromTalkScreen = false;
    profile->slideMenuButtonHidden = true;
    profile->title = SystemHelper::localize("add_channel");
    if (const auto navigation = navigationController()) navigation->pushViewController(profile, true);
}

void AddChannelViewController::channelProfileViewController(ChannelProfileViewController& screen, int result) {
    const auto navigation = navigationController();
    // Back returns to the results, and the delegate hears nothing. Any other result removes the
    // profile without animation and ends this screen's work through closeWindow.
    if (result == kProfileResultBack) {
        if (navigation) navigation->popViewControllerAnimated(true);
        return;
    }
    if (navigation) navigation->popViewControllerAnimated(false);
    // Without a channel on the profile screen, the delegate gets an empty name with the result.
    closeWindow(result, screen.aChannel() ? screen.aChannel()->name().value_or("") : std::string());
}

// Reports to the delegate at most once, and not after Back was pressed. The flag is set before the
// call, so a delegate that calls back into this screen cannot cause a second report. Popping this
// screen is left to the delegate.
void AddChannelViewController::closeWindow(int result, const std::string& name) {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto listener = delegate.lock()) listener->addChannelViewController(*this, result, name);
}

void AddChannelViewController::onBackPressed() {
    searchBar_->resignFirstResponder();
    // Without this check a second tap during the pop animation could pop the screen below as well.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void AddChannelViewController::searchBarSearchButtonClicked(kit::ui::SearchBar& bar) {
    // The keyboard is dismissed before the search starts, because showActivityView hides the bar
    // that holds the focus.
    bar.resignFirstResponder();
    getChannelsWithSearchText(bar.text());
}

// Cancel only ends the editing; the handler leaves the results as they are and does not stop a
// search.
void AddChannelViewController::searchBarCancelButtonClicked(kit::ui::SearchBar& bar) { bar.resignFirstResponder(); }

void AddChannelViewController::searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(true, true);
}

void AddChannelViewController::searchBarTextDidEndEditing(kit::ui::SearchBar& bar) {
    bar.setShowsCancelButton(false, true);
}

void AddChannelViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    // The table can scroll before the first viewDidAppear has built the shades.
    if (!transparentHeader_ || !transparentFooter_) return;
    transparentHeader_->hidden = true;
    const double offset = scrollView.contentOffset().y;
    // Scrolled down, the footer shade shows while more rows lie below and goes away at the end of
    // the content. At the top its state is left as it was.
    if (offset > 0)
        transparentFooter_->hidden = scrollView.showsContentEnd();
}

}  // namespace tovik
