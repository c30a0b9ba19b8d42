/*
 * Lists the top users of one channel with rank and reputation. Each appearance registers the
 * screen as a client listener and sends a request, whose answer arrives later as an event. The
 * event handler stores the result, and updateDetails copies it into the locked list that the table
 * reads. Indicator, table and empty text take turns: one of them shows at a time. Profile events
 * redraw the rows at a limited rate, and a tap opens a user's reputation or, from the cell's
 * button, the profile.
 */
#include "ui/channels/TopUsersViewController.h"

#include <fmt/format.h>

#include "app/AnalyticsTrackerImpl.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Profile.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/ViewExtensions.h"
#include "ui/profile/ReputationViewController.h"

namespace tovik {

namespace {
constexpr int kUserContactType = 0;
}  // namespace

// Creates the screen under a shared_ptr, which self() depends on. The name may be empty;
// requestTopUsers then shows an empty list without asking the hub.
std::shared_ptr<TopUsersViewController> TopUsersViewController::initWithChannelName(const std::string& channelName) {
    auto screen = std::make_shared<TopUsersViewController>();
    screen->channelName_ = channelName;
    return screen;
}

TopUsersViewController::~TopUsersViewController() {
    // Stopped before the early return below, so a pending refresh is cancelled whether or not a
    // table exists.
    if (timerRefresh_) timerRefresh_->invalidate();
    if (!tableTopUsers_) return;
    tableTopUsers_->dataSource.reset();
    tableTopUsers_->setDelegate(nullptr);
}

std::shared_ptr<TopUsersViewController> TopUsersViewController::self() {
    return std::dynamic_pointer_cast<TopUsersViewController>(shared_from_this());
}

void TopUsersViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The nib registry is shared beyond this screen, so the nib is added only if absent. It has to
    // be there before cells are loaded from it.
    if (!kit::ui::NibRegistry::hasNib(TopUserTableViewCell::kNibName)) TopUserTableViewCell::registerNib();
    returningToDelegate_ = false;
    // Zero lets the first profile event redraw at once, provided the clock already reads more than
    // kProfileReloadSeconds.
    lastProfileUpdate_ = 0;
    hidesBottomBarWhenPushed = true;
    const std::weak_ptr<TopUsersViewController> weak = self();
    navigationItem()->hidesBackButton = true;
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBackPressed();
    })});
    title = SystemHelper::localize("top_users");
    navigationItem()->title = title;
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());

    tableTopUsers_ = std::make_shared<kit::ui::TableView>();
    tableTopUsers_->setFrame(view()->bounds());
    tableTopUsers_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableTopUsers_->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
    tableTopUsers_->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
    tableTopUsers_->registerNib(TopUserTableViewCell::kNibName, TopUserTableViewCell::kNibName);
    tableTopUsers_->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
    view()->addSubview(tableTopUsers_);
    SystemHelper::adjustWidth(view().get());
    SystemHelper::adjustWidth(tableTopUsers_.get());
    // Needs the table, so it can't move above the table's creation.
    updateThemeDetails();

    activityView_ = std::make_shared<kit::ui::ActivityIndicatorView>();
    activityView_->setFrame({0, 0, 20, 20});
    view()->addSubview(activityView_);
    placeAboveCentre(*activityView_, *view());

    labelInfo_ = std::make_shared<kit::ui::Label>();
    labelInfo_->text = SystemHelper::localize("no_top_users");
    labelInfo_->textColor = ThemeSettings::getTextColor();
    labelInfo_->textAlignment = kit::ui::TextAlignment::Center;
    // The width is measured from the localized text, so the text is set first and the placing
    // comes after.
    labelInfo_->setFrame({0, 0, SystemHelper::getLabelWidth(*labelInfo_).width, 21});
    view()->addSubview(labelInfo_);
    placeAboveCentre(*labelInfo_, *view());

    tableTopUsers_->hidden = true;
    labelInfo_->hidden = true;
    activityView_->hidden = false;
}

void TopUsersViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Registered before the request goes out, so that its answer cannot arrive unheard. Returning
    // from a pushed screen passes here again and fetches a fresh list.
    Tovik::getClient()->addListener(std::static_pointer_cast<EventListener>(self()));
    requestTopUsers();
}

void TopUsersViewController::viewWillDisappear(bool animated) {
    // Balances the registration in viewWillAppear. Events sent while the screen is covered are
    // missed, which the new request on return makes up for.
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
    ViewController::viewWillDisappear(animated);
}

void TopUsersViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/TopUsers");
    Tovik::setVisibleScreen(kScreenCode);
}

// Shared by loading and theme changes. It sets only the view and table colours; the cells take
// theirs when they are filled and displayed, so a theme change also needs a reload.
void TopUsersViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    tableTopUsers_->backgroundColor = ThemeSettings::getTableBackgroundColor();
    tableTopUsers_->separatorColor = ThemeSettings::getTableSeparatorColor();
}

// The hub queues nothing for an empty channel name, so no answer would ever end
// the indicator: such a list is empty at once.
void TopUsersViewController::requestTopUsers() {
    tableTopUsers_->hidden = true;
    labelInfo_->hidden = true;
    activityView_->hidden = false;
    activityView_->startAnimating();
    if (channelName_.empty()) {
        // Without results updateDetails takes its empty branch, which stops the indicator and
        // shows the text.
        arrayResults_.reset();
        updateDetails();
        return;
    }
    Tovik::getClient()->getChannelTopUsers(channelName_);
}

// The lock is not held over the reload, which counts and fills the rows under it.
void TopUsersViewController::updateDetails() {
    activityView_->stopAnimating();
    activityView_->hidden = true;
    // No results and an empty result look the same to the user. The locked list is left alone
    // here, since the table is hidden.
    if (!arrayResults_ || arrayResults_->empty()) {
        tableTopUsers_->hidden = true;
        labelInfo_->hidden = false;
        return;
    }
    tableTopUsers_->hidden = false;
    labelInfo_->hidden = true;
    {
        std::lock_guard<std::mutex> hold(arrayTopUsers_.lock);
        // Copies the pointers under the lock; the entries themselves are shared with
        // arrayResults_.
        arrayTopUsers_.rows = *arrayResults_;
    }
    tableTopUsers_->reloadData();
}

void TopUsersViewController::updateProfiles() {
    // Dropping the timer lets the next profile event within the interval schedule another. While
    // the pointer is set, onEvent starts no second one.
    if (timerRefresh_) timerRefresh_->invalidate();
    timerRefresh_.reset();
    tableTopUsers_->reloadData();
}

void TopUsersViewController::onEvent(const std::shared_ptr<const Event>& event) {
    switch (event->type()) {
        case EVENT_CHANNEL_TOP_USERS: {
            // Kept in a local because the pointer taken next points into it. The pointer form of
            // any_cast gives null for another type instead of throwing, and such an event is
            // ignored.
            const std::any data = event->eventData();
            const auto* rows = std::any_cast<Rows>(&data);
            if (!rows) break;
            arrayResults_ = *rows;
            updateDetails();
            break;
        }
        case EVENT_ERROR:
            // Other errors reach this listener as well and must not clear the list. A failed
            // request ends like an empty result, so the indicator does not run on.
            if (event->errorCode() != CLIENT_ERROR_CHANNEL_TOP_USERS_FAILED) break;
            arrayResults_.reset();
            updateDetails();
            break;
        case EVENT_PROFILELIST_UPATED: {
            const double now = kit::Clock::now();
            // Profiles can arrive in bursts, so redraws are spaced out. Taking an interval of 10
            // seconds as an example, with the last redraw here at 100: an event at 111 redraws at
            // once, while one at 104 sets a timer for 114, and events at 105 and 109 add nothing
            // because that timer will cover them.
            if (now - lastProfileUpdate_ > kProfileReloadSeconds) {
                tableTopUsers_->reloadData();
                lastProfileUpdate_ = now;
            } else if (!timerRefresh_) {
                // Fires once, on the main run loop, so the last event of a burst still gets its
                // redraw even if no other follows.
                timerRefresh_ = kit::RunLoopTimer::schedule<TopUsersViewController>(
                    kit::RunLoop::main(), kProfileReloadSeconds, false, self(),
                    [](TopUsersViewController& screen) { screen.updateProfiles(); });
            }
            break;
        }
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            tableTopUsers_->reloadData();
            break;
        default: break;
    }
}

// Returns a shared pointer, so the entry stays valid after the lock is released, even if a new
// answer replaces the list. Rows outside the list give null. A std::mutex can't be locked twice by
// one thread, so callers must not hold the lock.
std::shared_ptr<RepRankDetails> TopUsersViewController::rowAt(int64_t row) {
    std::lock_guard<std::mutex> hold(arrayTopUsers_.lock);
    if (row < 0 || row >= static_cast<int64_t>(arrayTopUsers_.rows.size())) return nullptr;
    return arrayTopUsers_.rows[static_cast<size_t>(row)];
}

int64_t TopUsersViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t) {
    std::lock_guard<std::mutex> hold(arrayTopUsers_.lock);
    return static_cast<int64_t>(arrayTopUsers_.rows.size());
}

std::optional<double> TopUsersViewController::heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) {
    return kRowHeight;
}

void TopUsersViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath) {
    cell.backgroundColor = ThemeSettings::getBackgroundColor();
}

std::shared_ptr<kit::ui::TableViewCell> TopUsersViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                      kit::ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<TopUserTableViewCell>(
        table.dequeueReusableCellWithIdentifier(TopUserTableViewCell::kNibName));
    // Falls back from a reused cell to one loaded from the nib, and then to a plain cell, so the
    // table does not get null.
    if (!cell) cell = kit::ui::NibRegistry::load<TopUserTableViewCell>(TopUserTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    // The row may have gone since the table counted; the cell is then returned without new
    // content.
    if (const auto entry = rowAt(indexPath.row)) fill(*cell, *entry);
    // The tag is how topUserCellDelegate finds the entry again, so it must be renewed each time a
    // cell is reused for another row.
    cell->tag = indexPath.row;
    cell->delegate = std::static_pointer_cast<TopUserCellDelegate>(self());
    cell->setNeedsLayout();
    return cell;
}

void TopUsersViewController::fill(TopUserTableViewCell& cell, const RepRankDetails& entry) {
    const std::string name = entry.user.value_or("");
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    const auto profile = Tovik::getProfileList()->getUserProfile(name);
    // A picture needs a known profile, a thumbnail address and the profile's consent to show it.
    // Otherwise the placeholder stays.
    if (profile && !profile->pictureThumbnailUrl().empty() && profile->showPicture()) {
        kit::ui::ImageLoading::setImageWithURL(cell.imageProfile, profile->pictureThumbnailUrl(), placeholder);
    } else {
        cell.imageProfile->image = placeholder;
        // Asks for metadata only if the profile is unknown, the configuration shows all pictures,
        // no request was made before and this is not the mesh edition. The earlier-request test
        // matters because fill runs again on each redraw. The picture can then appear with the
        // redraw that a profile event brings.
        if (!profile && TovikConfig::get()->showAllPictures() &&
            !Tovik::getProfileList()->profileWasRequested(name, kUserContactType) && !Version::isMesh())
            Tovik::getClient()->getUserProfileMetaData(name);
    }
    // Names are compared without regard to case, so the user's own row is recognized even if the
    // hub spells the name differently. That row shows a localized label instead of the name.
    if (StringHelper::safeCompareIgnoreCase(name, Tovik::getClient()->username())) {
        cell.labelTitle->text = SystemHelper::localize("label_you");
    } else {
        cell.labelTitle->text = name;
        const auto contact = Tovik::getContactList()->getUser(name);
        const std::string displayName = contact ? contact->displayName() : std::string();
        if (!displayName.empty() && displayName != name) cell.labelDetail->text = displayName;
    }
    cell.buttonProfile->isAccessibilityElement = true;
    // Reads the title just set, so it has to stay below the branches above. On the user's own row
    // it therefore contains the localized label.
    cell.buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell.labelTitle->text);
    // A rank of 3 reads "#3", while a reputation of 1520 stays "1520". The colour is chosen from
    // that same reputation value.
    cell.labelRank->text = fmt::format("#{}", entry.rankAllTime);
    cell.labelReputation->text = fmt::format("{}", entry.repAllTime);
    cell.setReputationColor(entry.repAllTime);
}

void TopUsersViewController::didSelectRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) {
    // Looked up by row at the time of the tap, so a row that no longer exists opens nothing.
    const auto entry = rowAt(indexPath.row);
    if (!entry) return;
    auto reputation = ReputationViewController::initWithUser(entry->user.value_or(""), channelName_);
    if (const auto navigation = navigationController()) navigation->pushViewController(reputation, true);
}

void TopUsersViewController::topUserCellDelegate(TopUserTableViewCell& cell, int action) {
    if (action != TopUserTableViewCell::kActionProfile) return;
    // The cell carries no entry, only its row in the tag, which cellForRowAtIndexPath wrote.
    const auto entry = rowAt(cell.tag);
    if (!entry) return;
    const std::string name = entry->user.value_or("");
    std::shared_ptr<Contact> user = Tovik::getContactList()->getUser(name);
    // Someone in the ranking need not be a contact. A temporary user, marked as not authorized,
    // then stands in so that the profile has something to show; it is not added to the contact
    // list here.
    if (!user) {
        auto stranger = User::initWithName(name);
        stranger->setAuthorized(false);
        user = stranger;
    }
    auto profile = UserProfileViewController::initWithContact(user);
    profile->noAction = true;
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->channel = Tovik::getContactList()->getChannel(channelName_);
    profile->slideMenuButtonHidden = true;
    if (const auto navigation = navigationController()) navigation->pushViewController(profile, true);
}

// Whatever the result, the profile is just closed and the list shows again; nothing is passed on.
void TopUsersViewController::userProfileViewController(UserProfileViewController&, const std::shared_ptr<Contact>&,
                                                       int, const nlohmann::json&) {
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void TopUsersViewController::onBackPressed() {
    // Blocks a second tap during the animated pop, which would remove the screen below too. Only
    // viewDidLoad clears the flag.
    if (returningToDelegate_) return;
    returningToDelegate_ = true;
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace tovik
