/*
 * Shows who is in a channel, marks the row of the person talking and offers the channel's power,
 * talk, add, invite and share actions. Events and screen callbacks arrive in the controller, which
 * asks the client for a user list or starts a refresh; the refresh builds a sorted list on a queue
 * and posts the redraw to the main queue. Both sides share Lists under three locks: readLock for
 * the channel, the own name and the segment, monitor for the rows, gate for the refresh flags.
 * Monitor may be held while readLock is taken, so the reverse order must not be introduced.
 */
#include "ui/channels/ChannelUsersViewController.h"

#include <algorithm>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/Crosslink.h"
#include "contacts/Group.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/ContainerElement.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TabBarController.h"
#include "signin/AccountManager.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/AlertPromptView.h"
#include "ui/common/ChannelPower.h"
#include "ui/common/CrosslinkLogo.h"
#include "ui/talk/TalkViewController.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

double screenWidth() { return kit::Screen::bounds().width(); }

constexpr double kShadeHeight = 5;

bool sameName(const std::optional<std::string>& a, const std::string& b) {
    return StringHelper::safeCompareIgnoreCase(a, b);
}

// A group channel may have users to list without being online, so it passes here whatever its
// status is.
bool onlineOrGroup(const Channel& channel) {
    return channel.isOnline() || channel.cType() == ContactTypeGroupChannel;
}

// The spinner is already turning when it is returned. The tag tells the list's spinner,
// kSpinnerTag, from the power button's, 0.
std::shared_ptr<kit::ui::BarButtonItem> spinnerItem(int tag) {
    auto spinner = std::make_shared<kit::ui::ActivityIndicatorView>();
    spinner->setFrame({0, 0, 40, 40});
    spinner->tag = tag;
    spinner->startAnimating();
    return kit::ui::BarButtonItem::withCustomView(spinner);
}

// Null stands for "use the placeholder": there is no profile, no thumbnail address, or the profile
// does not allow its picture to be shown.
std::shared_ptr<Profile> shownPicture(const std::shared_ptr<Profile>& profile) {
    if (!profile || profile->pictureThumbnailUrl().empty() || !profile->showPicture()) return nullptr;
    return profile;
}

// The contact's own profile goes first; the profile list is asked by name for strangers and for
// contacts whose profile is not a UserProfile. The result can be null.
std::shared_ptr<UserProfile> userProfileOf(const std::shared_ptr<User>& contact, const std::string& name) {
    if (contact)
        if (auto own = std::dynamic_pointer_cast<UserProfile>(contact->profile())) return own;
    return Tovik::getProfileList()->getUserProfile(name);
}

}  // namespace

ChannelUsersViewController::ChannelUsersViewController() {
    registerChannelNibs();
}

// The table exists only once viewDidLoad has run, hence the check. It is detached here so that a
// table outliving the screen has no screen to call, and an open password prompt is closed without
// animation.
ChannelUsersViewController::~ChannelUsersViewController() {
    if (tableChannelUsers_) {
        tableChannelUsers_->dataSource.reset();
        tableChannelUsers_->setDelegate(nullptr);
    }
    if (alertPrompt_) alertPrompt_->dismissWithClickedButtonIndex(0, false);
}

// The setup is done here and not in the constructor, because self() works only once a shared_ptr
// owns the screen. The queueRunner_ made here is what refreshUsers posts its work to.
std::shared_ptr<ChannelUsersViewController> ChannelUsersViewController::initWithContact(
    const std::shared_ptr<Channel>& channel) {
    auto screen = std::make_shared<ChannelUsersViewController>();
    screen->lists_->channel = channel;
    screen->queueRunner_ = std::make_unique<QueueRunner>();
    screen->reloadChannel();
    return screen;
}

// Needs a shared_ptr that owns the screen, so it must not be called from the constructor or the
// destructor.
std::shared_ptr<ChannelUsersViewController> ChannelUsersViewController::self() {
    return std::dynamic_pointer_cast<ChannelUsersViewController>(shared_from_this());
}

// Hands out a shared copy, so the caller's channel stays alive even if setChannel replaces it
// meanwhile. readLock is a plain mutex: calling this while holding it would lock the thread up.
std::shared_ptr<Channel> ChannelUsersViewController::channel() const {
    std::lock_guard<std::mutex> hold(lists_->readLock);
    return lists_->channel;
}

void ChannelUsersViewController::setChannel(const std::shared_ptr<Channel>& channel) {
    std::lock_guard<std::mutex> hold(lists_->readLock);
    lists_->channel = channel;
}

int ChannelUsersViewController::segmentIndex() const {
    std::lock_guard<std::mutex> hold(lists_->readLock);
    return lists_->segmentIndex;
}

// Replaces the held channel by the contact list's object of the same name, or else by the trending
// one. If neither list knows the name, the present object stays. trendingChannel_ is raised here
// but not lowered, and it decides between the add button and the microphone.
void ChannelUsersViewController::reloadChannel() {
    const auto current = channel();
    if (!current) return;
    const std::string name = current->name().value_or("");
    if (auto listed = Tovik::getContactList()->getChannel(name)) {
        setChannel(listed);
    } else if (auto trending = Tovik::getContactList()->getTrendingChannel(name)) {
        setChannel(trending);
        trendingChannel_ = true;
    }
}

// Filters events by channel name. False when there is no channel or no name, so an event without a
// name does not count as this channel's.
bool ChannelUsersViewController::isSameChannel(const std::optional<std::string>& name) const {
    const auto current = channel();
    return current && name && sameName(current->name(), *name);
}

// Gives 0 when idle, 1 while a pass runs and 2 when another one is asked for as well. It cannot
// exceed 2, because further requests merge into the waiting flag.
int ChannelUsersViewController::userListRefeshCount() const {
    std::lock_guard<std::mutex> hold(lists_->gate);
    return (lists_->running ? 1 : 0) + (lists_->waiting ? 1 : 0);
}

// ---- Life cycle -------------------------------------------------------------------

void ChannelUsersViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    if (trendingChannel_) fromTrendingList = false;
    // The name is copied into Lists because refreshUsersList works on Lists and not on the screen.
    // Without an active account it stays as it was.
    if (const auto account = AccountManager::getActiveAccount()) {
        std::lock_guard<std::mutex> hold(lists_->readLock);
        lists_->myself = account->username();
    }
    const double w = screenWidth();

    segmentContainer_ = std::make_shared<kit::ui::View>();
    segmentContainer_->setFrame({0, 0, w, 40});
    segmentFilter_ = std::make_shared<kit::ui::SegmentedControl>(std::vector<std::string>{
        SystemHelper::localize("segment_all"), SystemHelper::localize("menu_moderators")});
    segmentFilter_->setFrame({(w - 200) / 2, 6, 200, 28});
    segmentFilter_->setSelectedSegmentIndex(0);
    segmentFilter_->addTarget([this] { segmentSelection(segmentFilter_->selectedSegmentIndex()); },
                              kit::ui::ControlEvent::ValueChanged);
    segmentContainer_->addSubview(segmentFilter_);
    const auto current = channel();
    const bool conversation = std::dynamic_pointer_cast<Conversation>(current) != nullptr;
    // This flag also steers layoutViews and placeShades, which give the list the segments' room
    // when they are hidden.
    segmentContainer_->hidden = Version::isMesh() || conversation;
    view()->addSubview(segmentContainer_);

    buttonInviteFriends_ = std::make_shared<kit::ui::Button>();
    buttonShareChannel_ = std::make_shared<kit::ui::Button>();
    SystemHelper::setupImageButton(*buttonInviteFriends_, ThemeSettings::imageNamed("plus_lt.png"), SystemHelper::localize("button_invite"));
    SystemHelper::setupImageButton(*buttonShareChannel_, ThemeSettings::imageNamed("share_button.png"), SystemHelper::localize("button_share"));
    buttonInviteFriends_->addTarget([this] { onButtonInviteFriends(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonShareChannel_->addTarget([this] { onButtonShareChannel(); }, kit::ui::ControlEvent::TouchUpInside);
    view()->addSubview(buttonInviteFriends_);
    view()->addSubview(buttonShareChannel_);

    tableChannelUsers_ = std::make_shared<kit::ui::TableView>();
    tableChannelUsers_->dataSource = self();
    tableChannelUsers_->setDelegate(self());
    view()->addSubview(tableChannelUsers_);

    labelTalking_ = std::make_shared<kit::ui::Label>();
    labelTalking_->font = kit::Font::systemFont(13);
    view()->addSubview(labelTalking_);

    userBadge_ = std::make_shared<kit::ui::Label>();
    userBadge_->hidden = true;
    userBadge_->font = kit::Font::boldSystemFont(12);
    userBadge_->textAlignment = kit::ui::TextAlignment::Center;
    userBadge_->cornerRadius = 6;
    userBadge_->borderWidth = 1;
    userBadge_->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    view()->addSubview(userBadge_);
    // The view follows its stack, which a tab bar under it shortens, and the parts
    // follow the view.
    view()->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    tableChannelUsers_->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    buttonInviteFriends_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    buttonShareChannel_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    labelTalking_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
    setActiveTab();
    layoutViews();
    updateThemeDetails();
}

void ChannelUsersViewController::setActiveTab() {
    const auto tabs = tabBarController();
    // Only a tab bar with exactly one tab is hidden; without a tab bar controller, or with another
    // number of tabs, nothing changes.
    if (!tabs || tabs->viewControllers().size() != 1) return;
    // The tab bar controller hides the bar for a stack that asks it to and gives its
    // room to the screen's view, which the list fills; it is asked once it has laid
    // out the screen it is loading now.
    hidesBottomBarWhenPushed = true;
    // The block runs later, when the controller may already be gone, so it holds it weakly.
    std::weak_ptr<kit::ui::TabBarController> weak = tabs;
    kit::DispatchQueue::main()->async([weak] {
        if (const auto shown = weak.lock()) shown->updateTabBar();
    });
}

// At load, on every appearance and on a theme change: the colours the theme gives.
void ChannelUsersViewController::updateThemeDetails() {
    // userBadge_ is the last view viewDidLoad creates, so its presence also vouches for the
    // buttons, the table and the label used below. A theme event that comes before the view is
    // loaded ends here.
    if (!userBadge_) return;
    userBadge_->backgroundColor = ThemeSettings::getButtonColor();
    userBadge_->textColor = ThemeSettings::getDarkButtonTextColor();
    ThemeSettings::buttonThemeNormal(*buttonInviteFriends_);
    ThemeSettings::buttonThemeNormal(*buttonShareChannel_);
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    segmentContainer_->backgroundColor = ThemeSettings::getBackgroundColor();
    labelTalking_->textColor = ThemeSettings::getTableCellTitleColor();
    tableChannelUsers_->separatorInset = {0, 0, 0, 0};
}

// Places everything from the view's present size, so it can be called again after any change. At
// 320 by 480 the buttons stand at x 20 and 180, y 430, and the talking line at y 400; the list
// runs from 40 to 390 with the segments and from 0 to 480 without them.
void ChannelUsersViewController::layoutViews() {
    const double w = view()->bounds().width();
    const double h = view()->bounds().height();
    buttonInviteFriends_->setFrame({w / 4 - 60, h - 50, 120, 40});
    buttonShareChannel_->setFrame({w * 3 / 4 - 60, h - 50, 120, 40});
    labelTalking_->setFrame({10, h - 80, w - 20, 20});
    // Without the segments the list starts at their top and reaches down over the
    // invite buttons' place; with them it ends 10 points above the buttons.
    const double top = segmentContainer_->hidden ? 0 : segmentContainer_->frame().height();
    const double bottom = segmentContainer_->hidden ? h : labelTalking_->frame().y() - 10;
    // A view that has no height yet would give a negative height, which is cut off at 0.
    tableChannelUsers_->setFrame({0, top, w, std::max(0.0, bottom - top)});
}

// The shades are made once, on the first appearance. Later calls only move the lower one, whose
// place depends on the table's frame, so layoutViews has to run first.
void ChannelUsersViewController::placeShades() {
    const double w = view()->bounds().width();
    if (!transparentHeader_) {
        const kit::Rect segments = segmentContainer_->frame();
        transparentHeader_ = std::make_shared<kit::ui::ImageView>();
        transparentHeader_->image = ThemeSettings::imageNamed("header_trans.png");
        transparentHeader_->setFrame(
            {0, segmentContainer_->hidden ? segments.y() : segments.y() + segments.height(), w, kShadeHeight});
        transparentHeader_->hidden = true;
        transparentFooter_ = std::make_shared<kit::ui::ImageView>();
        transparentFooter_->image = ThemeSettings::imageNamed("footer_trans.png");
        transparentFooter_->autoresizingMask = kit::ui::AutoresizingFlexibleTopMargin;
        view()->addSubview(transparentHeader_);
        view()->addSubview(transparentFooter_);
    }
    const kit::Rect table = tableChannelUsers_->frame();
    transparentFooter_->setFrame({0, table.y() + table.height() - kShadeHeight, w, kShadeHeight});
}

// Up to the height of a search bar the upper shade stays hidden and the lower one keeps its state.
// Beyond that the upper one shows, and the lower one disappears while the end of the content is
// visible. Before the first appearance there are no shades to switch.
void ChannelUsersViewController::scrollViewDidScroll(kit::ui::ScrollView& scrollView) {
    if (!transparentHeader_) return;
    const double offset = scrollView.contentOffset().y;
    if (offset <= kit::ui::SearchBar::kHeight) {
        transparentHeader_->hidden = true;
        return;
    }
    transparentHeader_->hidden = false;
    transparentFooter_->hidden = scrollView.showsContentEnd();
}

void ChannelUsersViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    showRightSpinner_ = false;
    // Raised on every appearance, so the first filled user list that arrives afterwards asks for
    // the profiles not requested yet.
    firstTime_ = true;
    // Clears a busy row left from the last time; updateView marks the speaker again if the talk
    // still goes on.
    stopAnimationReceiving();
    updateThemeDetails();
    const auto current = channel();
    if (!current) return;
    if (Tovik::getClient()->signedIn()) Tovik::getClient()->getChannelDetails(current);
    current->setLastActiveTab(2);
    title = current->displayName();
    navigationItem()->title = title;
    Tovik::setHistoryBadge(current, tabBarController());
    const bool hideShare = Version::isMesh() || std::dynamic_pointer_cast<Conversation>(current) != nullptr;
    buttonInviteFriends_->hidden = hideShare;
    buttonShareChannel_->hidden = hideShare;
    layoutViews();
}

// The order matters: the table is laid out again first, placeShades reads its frame, and
// updateView then fills the screen.
void ChannelUsersViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    layoutViews();
    placeShades();
    Tovik::setVisibleScreen(kScreenCode);
    updateView();
}

void ChannelUsersViewController::viewWillDisappear(bool animated) {
    TovikViewController::viewWillDisappear(animated);
    // Only taken off the screen: the label object is kept, and updateView passes it to
    // showPendingCount again.
    if (labelPending_) labelPending_->removeFromSuperview();
    // Without this, a press that was never answered would still show the power spinner when the
    // screen comes back.
    powerButtonPressed_ = false;
}

// ---- The list ----------------------------------------------------------------------

void ChannelUsersViewController::getChannelUsers() {
    const auto current = channel();
    if (!current) return;
    // Neither online nor a group: the rows are cleared at once and no request is sent.
    if (!onlineOrGroup(*current)) {
        showRightSpinner_ = false;
        showOffline();
        setRightNavigationButton();
        return;
    }
    // The channel already holds a valid list, so it only has to be turned into rows.
    if (current->connectedListValid()) {
        refreshUsers();
        setRightNavigationButton();
        return;
    }
    // The list has to be requested. The answer arrives as EVENT_CHANNEL_USERS_RECEIVED, and until
    // then the flag shows a spinner, though only while there are no rows to look at.
    showRightSpinner_ = true;
    Tovik::getClient()->getChannelConnectedUsersEx(current->name().value_or(""));
    setRightNavigationButton();
}

// Brings the whole screen up to date, on appearing and after sign-in. reloadChannel comes first so
// that the steps below ask the contact list's current object for its state.
void ChannelUsersViewController::updateView() {
    reloadChannel();
    setUsersBadge();
    const auto current = channel();
    if (current && onlineOrGroup(*current)) {
        // Asked for on each call until the details have come; their arrival leads to updateData
        // through its own event.
        if (!current->receivedAdminDetails()) Tovik::getClient()->getChannelAdminDetails(current->name().value_or(""));
        getChannelUsers();
    } else {
        showRightSpinner_ = false;
    }
    setRightNavigationButton();
    setLeftNavigationButton();
    if (!labelPending_) labelPending_ = SystemHelper::createBadgeLabel();
    SystemHelper::showPendingCount(*this, labelPending_);
    // A talk that began before the screen was shown sends no new event, so the state is read here.
    onMessageStateChanged();
}

// Starts a pass or, if one is running, only notes that another is needed. If three calls come
// during a pass, they set the same flag and lead to one further pass, which reads the newest
// channel and segment.
void ChannelUsersViewController::refreshUsers() {
    const auto current = channel();
    if (!Tovik::getClient()->signedIn() || !current || !onlineOrGroup(*current)) {
        showOffline();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(lists_->gate);
        if (lists_->running) {
            lists_->waiting = true;
            return;
        }
        lists_->running = true;
    }
    // The task works on Lists and holds the screen only weakly, so a long pass does not keep a
    // closed screen alive.
    std::weak_ptr<ChannelUsersViewController> weak = self();
    queueRunner_->runAsync([weak, lists = lists_] {
        for (;;) {
            refreshUsersList(*lists);
            // The rows are replaced on the queue, but views belong to the main thread, so each
            // pass posts its own redraw.
            kit::DispatchQueue::main()->async([weak] {
                if (auto screen = weak.lock()) screen->refreshUserInterface();
            });
            // Testing waiting and clearing running happen under one lock. If the lock were
            // released between them, a call could set waiting just before the task ends, and its
            // request would be lost.
            std::lock_guard<std::mutex> hold(lists->gate);
            if (!lists->waiting) {
                lists->running = false;
                return;
            }
            lists->waiting = false;
        }
    });
}

// The list must already be in the same order, since lower_bound searches by halving. A new user
// goes in front of those that compare equal.
void ChannelUsersViewController::insertSorted(std::vector<std::shared_ptr<ChannelUser>>& list,
                                              const std::shared_ptr<ChannelUser>& user) {
    const auto compare = ChannelUser::getCbTalkCount();
    const auto at = std::lower_bound(list.begin(), list.end(), user, compare.less());
    list.insert(at, user);
}

// One pass: take a snapshot, build the new rows without holding a lock, then swap them in. It
// touches only Lists and shared services, not the screen, so it can run off the main thread.
void ChannelUsersViewController::refreshUsersList(Lists& lists) {
    std::shared_ptr<Channel> current;
    std::string myself;
    int segmentIndex;
    {
        // The three values are read together, so the pass works with one channel and one segment
        // even if the user switches meanwhile; the switch asks for another pass.
        std::lock_guard<std::mutex> hold(lists.readLock);
        current = lists.channel;
        myself = lists.myself;
        segmentIndex = lists.segmentIndex;
    }
    if (!current) return;
    std::vector<std::shared_ptr<ChannelUser>> previous;
    {
        // The earlier rows are copied for the talk counts they carry, and the lock is released
        // before the slow part.
        std::lock_guard<std::recursive_mutex> hold(lists.monitor);
        previous = lists.arrayUsers;
    }
    const bool mesh = Version::isMesh();
    // Only the mesh edition treats a group specially: its rows come from the group's own user list
    // and not from the online users.
    const auto group = mesh ? std::dynamic_pointer_cast<GroupChannel>(current) : nullptr;
    std::vector<std::shared_ptr<ChannelUser>> source;
    if (group) {
        source = group->getChannelUsers();
    } else if (const auto online = current->onlineUsers()) {
        source = online->getArray();
    }
    const bool prefetch = TovikConfig::get()->showAllPictures() && !mesh;
    const auto contactList = Tovik::getContactList();
    const auto profiles = Tovik::getProfileList();
    std::vector<std::shared_ptr<ChannelUser>> fresh;
    std::vector<std::string> names;
    for (const auto& entry : source) {
        if (!entry) continue;
        const std::string name = entry->name();
        auto contact = contactList->getUser(name);
        if (name.empty() || isFiltered(*entry, segmentIndex, current.get())) continue;
        // In an ordinary channel the user is looked up by name once more and skipped if the
        // channel no longer has them. A group's entries are used as they are.
        const auto row = group ? entry : current->getOnlineUser(name);
        if (!row) continue;
        for (const auto& earlier : previous) {
            // A new object for a known person takes over the talk time and count, or the person
            // would lose their place in the order with each fresh list. If the object is the same
            // it already has its values.
            if (earlier != row && text::equalsIgnoreCase(earlier->name(), name)) {
                row->setTalkTime(earlier->talkTime());
                row->setTalkCount(earlier->talkCount());
                break;
            }
        }
        if (mesh) {
            const bool me = text::equalsIgnoreCase(name, myself);
            const int status = contact ? contact->status() : ContactStatusOffline;
            // Presence counts in the order through the talk count, 2 for online and 1 for standby,
            // so it has to be added before insertSorted. The own status is asked from the client
            // as well, since the own name may not be a contact.
            if (status == ContactStatusOnline || (me && Tovik::getClient()->getOnlineStatus() == ContactStatusOnline)) {
                row->setTalkCount(row->talkCount() + 2);
            } else if (status == ContactStatusStandby) {
                row->setTalkCount(row->talkCount() + 1);
            }
        }
        insertSorted(fresh, row);
        // Names are gathered for one common request; those already requested and those already in
        // the list are left out.
        if (prefetch && !profiles->profileWasRequested(name, ContactTypeUser) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    // Sent before monitor is taken, so the table does not have to wait for the call.
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
    // Online and offline rows are replaced under one lock, so the table does not meet new rows of
    // one kind beside old rows of the other. An empty offline list becomes nullopt, which removes
    // the second section altogether. For a channel that is no conversation the offline rows are
    // left untouched.
    std::lock_guard<std::recursive_mutex> hold(lists.monitor);
    lists.arrayUsers = std::move(fresh);
    if (const auto conversation = std::dynamic_pointer_cast<Conversation>(current)) {
        const auto offline = conversation->offlineUsers();
        auto members = offline ? offline->getArray() : std::vector<std::shared_ptr<ChannelUser>>{};
        lists.offlineUsers = members.empty() ? std::nullopt : std::make_optional(std::move(members));
    }
}

// Reloading can put the speaker in another row or cell, so the talking display is worked out again
// afterwards.
void ChannelUsersViewController::refreshUserInterface() {
    reloadTable();
    onMessageStateChanged();
}

bool ChannelUsersViewController::isFiltered(const ChannelUser& user) const {
    const auto current = channel();
    return isFiltered(user, segmentIndex(), current.get());
}

// True means the user is left out. It takes the segment and channel as arguments so that the
// worker can judge by its snapshot.
bool ChannelUsersViewController::isFiltered(const ChannelUser& user, int segmentIndex, const Channel* channel) {
    switch (segmentIndex) {
        // Keeps whoever has at least one of the owner, admin or moderator bits in the role.
        case 1: return (user.role() & kOwnerAdminModeratorBits) == 0;
        case 2:
            // Without a channel nobody can be checked, so everyone is left out. Otherwise the
            // channel itself is asked by name, and its owner stays in the list without being a
            // moderator.
            if (!channel) return true;
            return !channel->isUserModerator(user.name()) && !sameName(channel->owner(), user.name());
        default: return false;
    }
}

// Empties both lists and redraws while monitor is held. The redraw comes back to methods that take
// monitor themselves, such as indexOfContact, which works only because the mutex is recursive.
void ChannelUsersViewController::showOffline() {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    lists_->arrayUsers.clear();
    lists_->offlineUsers.reset();
    refreshUserInterface();
}

void ChannelUsersViewController::reloadTable() {
    if (tableChannelUsers_) tableChannelUsers_->reloadData();
}

// refreshUsers normally finishes later on its queue, so the reload here shows the rows as they are
// now; the new ones come with refreshUserInterface.
void ChannelUsersViewController::updateData() {
    refreshUsers();
    reloadTable();
    setUsersBadge();
    setRightNavigationButton();
}

// Only clears rows. When the channel has come online, the caller has to fetch the list, as the
// contact change event does.
void ChannelUsersViewController::channelStatusChanged() {
    const auto current = channel();
    if (!Tovik::getClient()->signedIn() || !current || !onlineOrGroup(*current)) showOffline();
    setUsersBadge();
    setRightNavigationButton();
}

void ChannelUsersViewController::segmentSelection(int index) {
    {
        // The inner block releases readLock before refreshUsers, which calls channel() and takes
        // the same non-recursive lock.
        std::lock_guard<std::mutex> hold(lists_->readLock);
        lists_->segmentIndex = index;
    }
    refreshUsers();
    setUsersBadge();
}

// Counts among the rows held now, so after a switch of segment the figure follows the last
// finished pass.
int64_t ChannelUsersViewController::getModeratorCount() {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    return std::count_if(lists_->arrayUsers.begin(), lists_->arrayUsers.end(),
                         [](const auto& user) { return (user->role() & kOwnerAdminModeratorBits) != 0; });
}

void ChannelUsersViewController::setUsersBadge() {
    if (!userBadge_) return;
    const auto current = channel();
    // The first segment shows the channel's own online count, which does not depend on the rows
    // having been built; the other one counts moderators among the rows.
    const int64_t count = segmentIndex() != 0 ? getModeratorCount() : (current ? current->onlineCount() : 0);
    // A group that is not online can have rows but gets no badge.
    if (count < 1 || !current || !current->isOnline()) {
        userBadge_->hidden = true;
        return;
    }
    userBadge_->text = std::to_string(count);
    const kit::Size size = SystemHelper::sizeWithFont(userBadge_->text, kit::Font::boldSystemFont(12),
                                                      kit::Size{view()->bounds().width(), 13});
    // The badge grows to the left from a fixed right edge at 308. A text 8 wide gives a width of
    // 18 and x 290, a text 20 wide gives 30 and x 278.
    const double width = size.width + 10;
    userBadge_->setFrame({308 - width, 46, width, 13});
    userBadge_->accessibilityLabel = SystemHelper::localize("users_online", "%d", std::to_string(count));
    userBadge_->hidden = false;
}

// Searches only the online rows, ignoring case. The index holds only until the list changes, so a
// caller that goes on to use it must hold monitor around both steps.
int64_t ChannelUsersViewController::indexOfContact(const std::string& name) {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    for (size_t i = 0; i < lists_->arrayUsers.size(); ++i)
        if (text::equalsIgnoreCase(lists_->arrayUsers[i]->name(), name)) return static_cast<int64_t>(i);
    return kNotFound;
}

// Raises the speaker's count and sorts again. Finding, counting and sorting share one hold of
// monitor, because the worker could otherwise swap the list and make the index wrong. A name
// without a row changes nothing.
void ChannelUsersViewController::userTalked(const std::string& name) {
    {
        std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
        const int64_t index = indexOfContact(name);
        if (index != kNotFound) {
            auto& users = lists_->arrayUsers;
            users[index]->setTalkCount(users[index]->talkCount() + 1);
            const auto compare = ChannelUser::getCbTalkCount();
            // The stable sort keeps users with equal counts in their order, so rows do not jump
            // without reason.
            std::stable_sort(users.begin(), users.end(), compare.less());
        }
    }
    reloadTable();
}

// Makes small User objects that carry nothing but a name, enough for asking a change event whether
// it concerns a row on the screen. Rows without a name are skipped.
std::vector<std::shared_ptr<User>> ChannelUsersViewController::getVisibleContacts() {
    std::vector<std::shared_ptr<User>> shown;
    if (!tableChannelUsers_) return shown;
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    for (const auto& path : tableChannelUsers_->indexPathsForVisibleRows()) {
        const auto user = userAt(path);
        if (!user || user->name().empty()) continue;
        auto contact = std::make_shared<User>();
        contact->setName(user->name());
        shown.push_back(std::move(contact));
    }
    return shown;
}

// Returns a copy of the list made under the lock, so it can be walked without holding it; the
// users themselves are shared with the rows.
std::vector<std::shared_ptr<ChannelUser>> ChannelUsersViewController::onlineRows() {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    return lists_->arrayUsers;
}

std::optional<std::vector<std::shared_ptr<ChannelUser>>> ChannelUsersViewController::offlineRows() {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    return lists_->offlineUsers;
}

// ---- The talking display --------------------------------------------------------

void ChannelUsersViewController::onMessageStateChanged() {
    const auto& manager = Tovik::getClient()->getMessageManager();
    const auto current = channel();
    if (!manager || !current) return;
    auto author = manager->getIncomingAuthor();
    // When the manager has no author object, one is made from the speaker's user name, so the code
    // below deals with one kind of author.
    if (!author) {
        author = std::make_shared<User>();
        author->setName(manager->getIncomingSpeakerUsername());
    }
    const auto incoming = manager->getIncomingContact();
    // The manager may be receiving from another contact; only a message in this channel marks a
    // row, and anything else clears the mark.
    if (manager->isReceiving() && incoming && sameName(incoming->name(), current->name().value_or(""))) {
        startAnimationReceiving(author, manager->getIncomingTime());
    } else {
        stopAnimationReceiving();
    }
}

void ChannelUsersViewController::startAnimationReceiving(const std::shared_ptr<User>& author, int32_t seconds) {
    lastIncomingAuthor_ = author ? author->name().value_or("") : std::string();
    // A speaker without an online row cannot be marked, so the display stays as it is and only a
    // log line is written.
    if (indexOfContact(lastIncomingAuthor_) == kNotFound) {
        TLOG_INFO("[CUVC] startAnimationReceiving - Contact not found: {}", lastIncomingAuthor_);
        return;
    }
    // This may move the speaker and reloads the table, so the index is looked up again below
    // instead of being kept from the test above.
    userTalked(lastIncomingAuthor_);
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    const int64_t index = indexOfContact(lastIncomingAuthor_);
    if (index == kNotFound || index >= static_cast<int64_t>(lists_->arrayUsers.size())) return;
    // Has to come before the new mark and text: it frees the earlier row and also clears
    // labelTalking_, which setTalkingText fills at the end.
    stopAnimationReceiving();
    auto cell = std::dynamic_pointer_cast<ContactTableViewCellBase>(tableChannelUsers_->cellForRowAtIndexPath({0, index}));
    // The table may give no cell for the speaker's row. The text is still set, and willDisplayCell
    // marks the row when it comes into view.
    if (cell) {
        cell->setSecondsOnline(seconds);
        cell->showBusy(true);
    }
    channelUserTableViewCell_ = cell;
    setTalkingText(*Tovik::getClient()->getMessageManager());
}

// Can be called at any time and repeatedly: without a busy row, or before the label exists, that
// part is skipped. showBusy(false) lets the row return to its idle text.
void ChannelUsersViewController::stopAnimationReceiving() {
    if (channelUserTableViewCell_) {
        channelUserTableViewCell_->showBusy(false);
        channelUserTableViewCell_.reset();
    }
    if (labelTalking_) labelTalking_->text.clear();
}

// With a crosslinked speaker the text names company and sender: company "North" and sender "Ann"
// give "North->Ann " and the localized words for talking. Otherwise it uses lastIncomingAuthor_,
// which startAnimationReceiving sets.
void ChannelUsersViewController::setTalkingText(const MessageManager& manager) {
    const std::string talking = SystemHelper::localize("label_is_talking");
    const auto message = manager.getActiveMessageIn();
    const auto crosslinked =
        message ? std::dynamic_pointer_cast<ChannelUserCrosslink>(message->getAuthor()) : nullptr;
    const auto sender = crosslinked ? crosslinked->getCrosslinkSenderName() : std::nullopt;
    if (sender && !sender->empty()) {
        labelTalking_->text = crosslinked->getCrosslinkCompany().value_or("") + "->" + *sender + " " + talking;
    } else {
        labelTalking_->text = lastIncomingAuthor_ + " " + talking;
    }
}

// ---- The table -------------------------------------------------------------------------

int64_t ChannelUsersViewController::numberOfSectionsInTableView(kit::ui::TableView&) {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    // The second section exists only while there are offline members, so a channel without them
    // shows no "not connected" header.
    return lists_->offlineUsers ? 2 : 1;
}

int64_t ChannelUsersViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    if (section == 0) return static_cast<int64_t>(lists_->arrayUsers.size());
    // The optional is tested again, as the offline rows can disappear after the table was told
    // there are two sections.
    return section == 1 && lists_->offlineUsers ? static_cast<int64_t>(lists_->offlineUsers->size()) : 0;
}

std::optional<std::string> ChannelUsersViewController::titleForHeaderInSection(kit::ui::TableView&, int64_t section) {
    if (section == 1) return SystemHelper::localize("not_connected");
    return std::nullopt;
}

std::optional<double> ChannelUsersViewController::heightForHeaderInSection(kit::ui::TableView&, int64_t section) {
    return section == 1 ? kOfflineHeaderHeight : 0;
}

std::shared_ptr<kit::ui::View> ChannelUsersViewController::viewForHeaderInSection(kit::ui::TableView&, int64_t section) {
    if (section != 1) return nullptr;
    auto label = std::make_shared<kit::ui::Label>();
    label->setFrame({0, 0, screenWidth(), kOfflineHeaderHeight});
    label->backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    label->textColor = ThemeSettings::getTableGroupTitleColor();
    label->shadowColor = ThemeSettings::getTableGroupTitleShadowColor();
    label->shadowOffset = {-0.5, 0.5};
    label->font = kit::Font::boldSystemFont(17);
    label->textAlignment = kit::ui::TextAlignment::Center;
    label->text = SystemHelper::localize("not_connected");
    return label;
}

// Null for any path outside the present rows. The worker can replace the list between the table's
// row count and its request for a cell, so the row is checked against the size of this moment.
std::shared_ptr<ChannelUser> ChannelUsersViewController::userAt(kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    const std::vector<std::shared_ptr<ChannelUser>>* list = nullptr;
    if (indexPath.section == 0) list = &lists_->arrayUsers;
    if (indexPath.section == 1 && lists_->offlineUsers) list = &*lists_->offlineUsers;
    if (!list || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(list->size())) return nullptr;
    return (*list)[indexPath.row];
}

std::shared_ptr<kit::ui::TableViewCell> ChannelUsersViewController::cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                                          kit::ui::IndexPath indexPath) {
    // Held for the whole making of the cell, so the user found and the count in the log come from
    // the same list. The calls to userAt and numberOfRowsInSection take it again.
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    const auto user = userAt(indexPath);
    if (!user) {
        TLOG_ERROR("[CUVC]: count:{} < indexPath:{}", numberOfRowsInSection(table, indexPath.section), indexPath.row);
        // The table still needs a cell for a row that has just gone, so it gets an empty one; the
        // next reload drops the row.
        return std::make_shared<kit::ui::TableViewCell>();
    }
    return Version::isMesh() ? channelUserMeshCell(table, *user) : channelUserCell(table, *user);
}

std::shared_ptr<kit::ui::TableViewCell> ChannelUsersViewController::channelUserCell(kit::ui::TableView& table,
                                                                                    const ChannelUser& user) {
    auto cell = std::dynamic_pointer_cast<ChannelUserTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelUserTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelUserTableViewCell>(ChannelUserTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const std::string name = user.name();
    cell->setContactName(name);
    cell->delegate = std::static_pointer_cast<ChannelUserTableViewCellDelegate>(self());
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->accessoryView = nullptr;
    const auto contact = Tovik::getContactList()->getUser(name);
    const auto profile = userProfileOf(contact, name);
    // Set explicitly because the stranger's case below hides the icon, which has no status to show
    // there.
    cell->showStatusIcon(true);
    if (user.isMe()) {
        cell->labelTitleText->text = Tovik::getClient()->getDisplayName();
        cell->imageStatus->image = ThemeSettings::imageNamed(
            Tovik::getClient()->getOnlineStatus() == ContactStatusOnline ? "online.png" : "busy.png");
        cell->setDetailText(SystemHelper::localize("label_you"));
    } else if (contact) {
        cell->labelTitleText->text = contact->displayName();
        cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(contact.get()));
        cell->setDetailText(SystemHelper::statusTextForContact(*contact));
    } else {
        cell->labelTitleText->text = name;
        cell->showStatusIcon(false);
        std::string detail;
        // A stranger is described by the full name or, if that is empty, the location. If this
        // only repeats the title it is cleared: with "ann" above and "Ann" as full name the detail
        // is empty, and checkLayout drops the lower line unless a mute icon is shown.
        if (profile) detail = !profile->userFullName().empty() ? profile->userFullName() : profile->location();
        if (text::equalsIgnoreCase(detail, cell->labelTitleText->text)) detail.clear();
        cell->setDetailText(detail);
    }
    // There is room for one mute icon, and being muted in the channel goes before being muted in
    // the contact list.
    if (user.isMutedOnChannel()) {
        cell->imageMute->image = ThemeSettings::imageNamed("channel_mute.png");
        cell->showImageMute(true);
    } else if (Tovik::getContactList()->isUserMuted(name)) {
        cell->imageMute->image = ThemeSettings::imageNamed("speaker_off.png");
        cell->showImageMute(true);
    } else {
        cell->showImageMute(false);
    }
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    if (const auto picture = shownPicture(profile)) {
        kit::ui::ImageLoading::setImageWithURL(cell->imageProfile, picture->pictureThumbnailUrl(), placeholder);
    } else {
        cell->imageProfile->image = placeholder;
        // Details are requested only when there is no profile at all and none was asked for yet; a
        // profile that merely shows no picture does not cause a request each time the row is
        // drawn.
        if (!profile && !Tovik::getProfileList()->profileWasRequested(name, ContactTypeUser))
            Tovik::getClient()->getUserProfileMetaData(name);
    }
    const auto current = channel();
    std::string roleImage, roleText;
    // The first matching role wins, so an owner who is also a moderator gets the owner's icon. The
    // trusted test applies only to plain users of an isKurat channel, where a trusted user gets a
    // spoken label but no icon.
    if (user.isOwner()) {
        roleImage = "owner.png", roleText = "channel_admin";
    } else if (user.isAdmin()) {
        roleImage = "admin.png", roleText = "label_admin";
    } else if (user.isModerator()) {
        roleImage = "moderator.png", roleText = "label_moderator";
    } else if (current && current->isKurat()) {
        if (user.isTrusted()) {
            roleText = "label_trusted_user";
        } else {
            roleImage = "untrusted.png", roleText = "label_untrusted_user";
        }
    }
    if (!roleImage.empty()) cell->imageRole->image = ThemeSettings::imageNamed(roleImage);
    cell->showImageRole(!roleImage.empty());
    // The role icon cannot be heard, so its meaning is added after a comma: "Ann" as a moderator
    // reads "Ann," followed by the localized word.
    cell->labelTitleText->accessibilityLabel =
        (contact ? contact->displayName() : name) + (roleText.empty() ? "" : "," + SystemHelper::localize(roleText));
    cell->buttonProfile->accessibilityLabel =
        SystemHelper::localize("lable_view_profile", "%contactname%", cell->labelTitleText->text);
    // Must stay last: it judges the lower line by the icons and the detail text set above.
    cell->checkLayout();
    return cell;
}

std::shared_ptr<kit::ui::TableViewCell> ChannelUsersViewController::channelUserMeshCell(kit::ui::TableView& table,
                                                                                        const ChannelUser& user) {
    auto cell = std::dynamic_pointer_cast<ChannelUserMeshTableViewCell>(
        table.dequeueReusableCellWithIdentifier(ChannelUserMeshTableViewCell::kNibName));
    if (!cell) cell = kit::ui::NibRegistry::load<ChannelUserMeshTableViewCell>(ChannelUserMeshTableViewCell::kNibName);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const std::string name = user.name();
    cell->setContactName(name);
    cell->delegate = std::static_pointer_cast<ChannelUserMeshTableViewCellDelegate>(self());
    cell->selectionStyle = kit::ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = kit::ui::TableViewCellAccessoryType::None;
    cell->accessoryView = nullptr;
    const auto contact = Tovik::getContactList()->getUser(name);
    const auto job = contact ? contact->jobTitle() : std::nullopt;
    // The title, users icon and logo button start out collapsed by the cell's commonInit, so this
    // method only switches on what applies and needs no branch to hide the rest.
    if (job && !job->empty()) {
        cell->labelJobTitle->text = *job;
        cell->showJobTitle(true);
    }
    const auto* crosslinked = dynamic_cast<const ChannelUserCrosslink*>(&user);
    const auto company = crosslinked ? crosslinked->getCrosslinkCompany() : std::nullopt;
    // The company name goes before the person's, even for a crosslinked entry that is also a
    // contact.
    if (company && !company->empty()) {
        cell->labelTitleText->text = *company;
    } else if (user.isMe()) {
        cell->labelTitleText->text = Tovik::getClient()->getDisplayName();
    } else {
        cell->labelTitleText->text = contact ? contact->displayName() : name;
    }
    const auto link = crosslinked ? crosslinked->getCrosslink() : nullptr;
    const auto logo = link ? link->getLogoUrl() : std::nullopt;
    // The button appears only with a logo to show. Without one the image is cleared, so a reused
    // cell does not keep the last company's logo.
    if (!logo || logo->empty()) {
        cell->imageCrosslink->image = nullptr;
    } else {
        loadCrosslinkLogo(cell->imageCrosslink, *logo);
        cell->showCrosslinkButton(true);
    }
    // The order decides: oneself first, then a known contact, then a crosslink entry with its
    // number of users, and last a name nobody knows.
    if (user.isMe()) {
        cell->imageStatus->image = ThemeSettings::imageNamed(
            Tovik::getClient()->getOnlineStatus() == ContactStatusOnline ? "online.png" : "busy.png");
        cell->setDetailText(SystemHelper::localize("label_you"));
    } else if (contact) {
        cell->imageStatus->image = ThemeSettings::imageNamed(SystemHelper::iconForContact(contact.get()));
        cell->setDetailText(SystemHelper::statusTextForContact(*contact));
    } else if (crosslinked) {
        cell->showUsersImage(true);
        cell->imageStatus->image = ThemeSettings::imageNamed("channel_on.png");
        cell->imageUsers->image = ThemeSettings::imageNamed("user.png");
        cell->setDetailText(std::to_string(crosslinked->getUsers()));
    } else {
        cell->imageStatus->image = ThemeSettings::imageNamed("unknown.png");
        cell->setDetailText("");
        // This case has no detail text, so the title takes the middle of the row.
        cell->centerTitleText(true);
        TLOG_INFO("[CUVC] We have a user that is not in our contact list! {}", name);
    }
    cell->labelTitleText->accessibilityLabel = contact ? contact->displayName() : name;
    return cell;
}

// Runs just before a row appears. It sets the picture from the profile known by now, and it marks
// the speaker's row when that row scrolls in during a talk.
void ChannelUsersViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                                 kit::ui::IndexPath indexPath) {
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    const auto user = userAt(indexPath);
    if (!user) return;
    const std::string name = user->name();
    if (auto* plain = dynamic_cast<ChannelUserTableViewCell*>(&cell)) {
        if (const auto picture = shownPicture(Tovik::getProfileList()->getProfile(name, ContactTypeUser)))
            kit::ui::ImageLoading::setImageWithURL(plain->imageProfile, picture->pictureThumbnailUrl(),
                                                   ThemeSettings::imageNamed("UserPlaceholder.png"));
    }
    const auto& manager = Tovik::getClient()->getMessageManager();
    const auto current = channel();
    if (!manager || !manager->isReceiving()) {
        stopAnimationReceiving();
        return;
    }
    const auto incoming = std::dynamic_pointer_cast<Channel>(manager->getIncomingContact());
    const std::string speaker = manager->getIncomingSpeakerUsername();
    auto* row = dynamic_cast<ContactTableViewCellBase*>(&cell);
    // Goes on only if this cell belongs to the speaker and the message is for this channel. Any
    // other row is left alone, so the mark on the speaker's row survives while others scroll in.
    if (!row || !incoming || !current || !sameName(incoming->name(), current->name().value_or("")) ||
        speaker.empty() || !text::equalsIgnoreCase(speaker, name))
        return;
    // Releases the earlier busy cell before the new one is stored; otherwise nothing would
    // remember that cell, and it would stay busy.
    stopAnimationReceiving();
    row->setSecondsOnline(manager->getIncomingTime());
    // The cell comes in as a plain reference, so its shared owner is fetched to keep it alive
    // until stopAnimationReceiving lets it go.
    channelUserTableViewCell_ = std::static_pointer_cast<ContactTableViewCellBase>(row->shared_from_this());
    row->showBusy(true);
    setTalkingText(*manager);
}

void ChannelUsersViewController::scrollViewDidEndDragging(kit::ui::ScrollView&, bool willDecelerate) {
    // Requests profiles only when the list stands still as the finger lifts; while it glides on,
    // the visible rows are still changing.
    if (!willDecelerate) requestVisibleProfiles();
}

void ChannelUsersViewController::requestVisibleProfiles() {
    if (!TovikConfig::get()->showAllPictures() || Version::isMesh() || !tableChannelUsers_) return;
    // The names are gathered under monitor and sent after it is released, so the request does not
    // hold up the worker.
    std::vector<std::string> names;
    {
        std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
        for (const auto& path : tableChannelUsers_->indexPathsForVisibleRows()) {
            const auto user = userAt(path);
            if (user && !user->name().empty() &&
                !Tovik::getProfileList()->profileWasRequested(user->name(), ContactTypeUser))
                names.push_back(user->name());
        }
    }
    if (!names.empty()) Tovik::getClient()->getProfileMetaData(names, std::nullopt);
}

// ---- Actions -----------------------------------------------------------------------------

void ChannelUsersViewController::setRightNavigationButton() {
    const auto current = channel();
    const std::string name = current ? current->name().value_or("") : std::string();
    // A channel that is neither in the contact list nor trending can no longer be used, so the
    // view stops taking touches and the bar loses its right buttons.
    if (!Tovik::getContactList()->getChannel(name) && !trendingChannel_) {
        view()->userInteractionEnabled = false;
        navigationItem()->setRightBarButtonItems({});
        return;
    }
    view()->userInteractionEnabled = true;
    bool empty;
    {
        std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
        empty = lists_->arrayUsers.empty();
    }
    // Rows already shown are worth more than the spinner: it appears only while the list is empty,
    // and otherwise the flag is dropped and the buttons return.
    if (showRightSpinner_ && empty) {
        navigationItem()->setRightBarButtonItems({spinnerItem(kSpinnerTag)});
        return;
    }
    showRightSpinner_ = false;
    std::weak_ptr<ChannelUsersViewController> weak = self();
    // Makes a button handler out of a member function. The handler holds the screen weakly, so the
    // bar items do not keep it alive and a late press does nothing.
    auto act = [weak](void (ChannelUsersViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) (screen.get()->*action)();
        };
    };
    const auto main = trendingChannel_
                          ? UINavigationBarTovik::createNavButton(SystemHelper::localize("button_add"),
                                                                  kit::ui::BarButtonItem::Style::Done,
                                                                  act(&ChannelUsersViewController::addTrendingChannel))
                          : UINavigationBarTovik::createButtonItem("microphone_white.png",
                                                                   act(&ChannelUsersViewController::talkToChannel));
    // A channel that does not allow disconnecting in the mesh edition gets no power button.
    if (Version::isMesh() && current->getOptionNoDisconnect()) {
        navigationItem()->setRightBarButtonItems({main});
        return;
    }
    const bool online = current->isOnline();
    std::shared_ptr<kit::ui::BarButtonItem> power;
    // channelConnected_ is the state wanted by the last press, not the present one. Pressed while
    // online, it is false and differs from online, so the spinner turns; when the channel goes
    // offline the two agree, the press is cleared and the button comes back.
    if ((powerButtonPressed_ && channelConnected_ != online) || current->status() == ContactStatusConnecting) {
        power = spinnerItem(0);
    } else {
        if (channelConnected_ == online) powerButtonPressed_ = false;
        power = UINavigationBarTovik::createButtonItem(online ? "power_button_on.png" : "power_button.png",
                                                       act(&ChannelUsersViewController::onPowerButton));
    }
    navigationItem()->setRightBarButtonItems({main, power});
}

void ChannelUsersViewController::setLeftNavigationButton() {
    std::weak_ptr<ChannelUsersViewController> weak = self();
    navigationItem()->setLeftBarButtonItem(UINavigationBarTovik::createButtonItem("back_arrow.png", [weak] {
        if (auto screen = weak.lock()) screen->onBack();
    }));
}

void ChannelUsersViewController::onPowerButton() {
    if (!Tovik::getClient()->signedIn()) return;
    const auto current = channel();
    if (!current) return;
    // Both values have to be set before connectDisconnectChannel, which redraws the bar and needs
    // them to show the spinner.
    powerButtonPressed_ = true;
    channelConnected_ = !current->isOnline();
    connectDisconnectChannel(channelConnected_);
}

// Used by the power button and again after a password was entered. The bar is redrawn before the
// switch, so a press is answered at once. When switchChannelPower returns false, the user is asked
// for the channel's password.
void ChannelUsersViewController::connectDisconnectChannel(bool connect) {
    const auto current = channel();
    if (!current) return;
    channelConnected_ = !current->isOnline();
    setRightNavigationButton();
    if (!switchChannelPower(*current, connect, trendingChannel_)) getPasswordForChannel();
}

void ChannelUsersViewController::getPasswordForChannel() {
    // Allows one prompt at a time, and the pointer also tells which alert's answer counts.
    if (alertPrompt_) return;
    alertPrompt_ = AlertPromptView::showChannelPassword(std::static_pointer_cast<kit::ui::AlertViewDelegate>(self()));
}

// Both alert callbacks lead to alertFinished. Whichever comes first empties alertPrompt_, so the
// other no longer matches and an answer is handled only once.
void ChannelUsersViewController::clickedButtonAtIndex(kit::ui::AlertView& alert, int index) {
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt == alertPrompt_.get())
        alertFinished(index, *prompt);
}

void ChannelUsersViewController::didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) {
    if (auto* prompt = dynamic_cast<AlertPromptView*>(&alert); prompt && prompt->dismissed && prompt == alertPrompt_.get())
        alertFinished(index, *prompt);
}

void ChannelUsersViewController::alertFinished(int buttonIndex, AlertPromptView& prompt) {
    const auto keep = alertPrompt_;  // the prompt lives until this answer is done
    alertPrompt_.reset();
    const auto current = channel();
    if (!current) return;
    // After a cancel the wanted state is set back to the real one; the two agree again, so the
    // power spinner gives way to the button.
    if (buttonIndex == prompt.cancelButtonIndex) {
        channelConnected_ = current->isOnline();
        setRightNavigationButton();
        return;
    }
    Tovik::getClient()->connectChannel(current->name().value_or(""), prompt.enteredText(), false);
    std::weak_ptr<ChannelUsersViewController> weak = self();
    // Connects with the password first and goes through the usual switch half a second later,
    // which prompts again if that still fails. The screen may be closed by then, hence the weak
    // pointer.
    kit::DispatchQueue::main()->after(0.5, [weak] {
        if (auto screen = weak.lock()) screen->connectDisconnectChannel(true);
    });
}

void ChannelUsersViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
    const auto& client = Tovik::getClient();
    // Rows do not react while the sign-in state is changing.
    if (client->signingIn() || client->signingOut()) return;
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    const auto user = userAt(indexPath);
    if (!user) return;
    const std::string name = user->name();
    auto contact = Tovik::getContactList()->getUser(name);
    if (Version::isMesh()) {
        // In the mesh edition a tap reports the contact to the delegate, and only one that is in
        // the list; other users do nothing.
        if (contact && contact->inList()) answerDelegate(contact, 0, false);
        return;
    }
    // A stranger gets a temporary, unauthorized User, so that the talk screen has a contact to
    // work with.
    if (!contact) {
        contact = std::make_shared<User>();
        contact->setName(name);
        contact->setAuthorized(false);
    }
    std::string myself;
    {
        // readLock is taken here with monitor already held, which is the permitted order of the
        // two.
        std::lock_guard<std::mutex> hold(lists_->readLock);
        myself = lists_->myself;
    }
    const bool me = text::equalsIgnoreCase(name, myself);
    // A tap opens the talk screen, except for oneself and for contacts still awaiting
    // authorization; these two get the profile.
    if (!contact->awaitingAuthorization() && !me) {
        talkToUser(contact);
        return;
    }
    pushProfile(user, !me);
}

// The screen becomes the profile's delegate, so the choice made there comes back to
// userProfileViewController. fromTalk is false only when one's own row was tapped.
void ChannelUsersViewController::pushProfile(const std::shared_ptr<ChannelUser>& user, bool fromTalk) {
    auto profile = UserProfileViewController::initWithChannelUser(user, channel());
    profile->setDelegate(std::static_pointer_cast<UserProfileViewControllerDelegate>(self()));
    profile->slideMenuButtonHidden = true;
    profile->fromTalkScreen = fromTalk;
    if (navigationController()) navigationController()->pushViewController(profile, true);
}

void ChannelUsersViewController::channelUserCellProfilePressed(ChannelUserTableViewCell& cell) {
    if (!Tovik::getClient()->signedIn()) return;
    std::lock_guard<std::recursive_mutex> hold(lists_->monitor);
    // Looks the user up by the cell's name and not by its row, since sorting may have moved the
    // row. Online rows are searched before offline ones.
    auto find = [&](const std::vector<std::shared_ptr<ChannelUser>>& list) -> std::shared_ptr<ChannelUser> {
        for (const auto& user : list)
            if (text::equalsIgnoreCase(user->name(), cell.contactName())) return user;
        return nullptr;
    };
    auto user = find(lists_->arrayUsers);
    if (!user && lists_->offlineUsers) user = find(*lists_->offlineUsers);
    if (user) pushProfile(user, true);
}

void ChannelUsersViewController::userProfileViewController(UserProfileViewController&,
                                                           const std::shared_ptr<Contact>& contact, int results,
                                                           const nlohmann::json&) {
    const auto navigation = navigationController();
    // Result 1 asks to talk to the person: the profile is popped without animation because
    // talkToUser brings its own transition.
    if (results == 1) {
        if (navigation) navigation->popViewControllerAnimated(false);
        talkToUser(contact);
        return;
    }
    if (navigation) navigation->popViewControllerAnimated(true);
    std::weak_ptr<ChannelUsersViewController> weak = self();
    // The rows are refreshed 0.3 seconds later, to leave time for the pop to play.
    kit::DispatchQueue::main()->after(0.3, [weak] {
        if (auto screen = weak.lock()) screen->updateData();
    });
}

// Pushes the talk screen inside a flip. The push itself runs with animations switched off, or it
// would slide within the flip, and the earlier setting is restored whatever it was.
void ChannelUsersViewController::talkToUser(const std::shared_ptr<Contact>& user) {
    const auto navigation = navigationController();
    if (!navigation || !user) return;
    auto talk = TalkViewController::initWithContact(user);
    kit::ui::Animation::transitionWithView(
        navigation->view(), 0.5, kit::ui::Animation::TransitionFlipFromRight | kit::ui::Animation::AllowAnimatedContent,
        [navigation, talk] {
            const bool enabled = kit::ui::Animation::areAnimationsEnabled();
            kit::ui::Animation::setAnimationsEnabled(false);
            navigation->pushViewController(talk, false);
            kit::ui::Animation::setAnimationsEnabled(enabled);
        });
}

// Result 1 tells the listener that a trending channel was added and 0 stands for the other
// answers; backPressed tells a return from a choice. If the listener is gone nothing happens.
void ChannelUsersViewController::answerDelegate(const std::shared_ptr<Contact>& contact, int result, bool backPressed) {
    if (auto listener = delegate_.lock()) listener->channelUsersViewController(*this, contact, result, backPressed);
}

void ChannelUsersViewController::talkToChannel() {
    // When opened from a talk screen, that screen is told to go on instead of a second one being
    // pushed on top.
    if (fromTalkScreen) {
        answerDelegate(channel(), 0, false);
        return;
    }
    talkToUser(channel());
}

void ChannelUsersViewController::addTrendingChannel() {
    const auto current = channel();
    if (!current) return;
    Tovik::getClient()->addChannel(current->name().value_or(""));
    answerDelegate(current, 1, false);
}

void ChannelUsersViewController::alertMessage(const std::string& message, const std::string& title,
                                              const std::string& cancelButtonText) {
    kit::ui::AlertView::make(title.empty() ? SystemHelper::localize("alert_information") : title, message, {},
                             cancelButtonText.empty() ? SystemHelper::localize("button_dismiss") : cancelButtonText, {})
        ->show();
}

void ChannelUsersViewController::onBack() { answerDelegate(channel(), 0, true); }

void ChannelUsersViewController::onButtonInviteFriends() {
    auto invite = InviteUsersToChannelViewController::initWithChannel(channel());
    invite->setDelegate(std::static_pointer_cast<InviteUsersToChannelViewControllerDelegate>(self()));
    presentViewController(invite, true);
}

void ChannelUsersViewController::inviteUsersToChannelViewController(InviteUsersToChannelViewController&) {
    dismissViewControllerAnimated(true);
}

void ChannelUsersViewController::onButtonShareChannel() {
    const auto current = channel();
    if (!current || !navigationController()) return;
    const std::string name = current->name().value_or("");
    const auto profile = Tovik::getProfileList()->getChannelProfile(name);
    // Without a known channel profile the share screen gets an empty path.
    auto share = ShareChannelViewController::initWithChannelName(name, profile ? profile->path() : "", false);
    share->setDelegate(std::static_pointer_cast<ShareChannelViewDelegate>(self()));
    navigationController()->presentViewController(share, true);
}

void ChannelUsersViewController::shareChannelViewController(ShareChannelViewController&, bool) {
    // The share screen was presented by the navigation controller, so it is dismissed there; the
    // invite screen belongs to this controller itself.
    if (navigationController()) navigationController()->dismissViewControllerAnimated(true);
}

// ---- Events ---------------------------------------------------------------------------------

void ChannelUsersViewController::onEvent(const std::shared_ptr<const Event>& event) {
    TovikViewController::onEvent(event);
    const auto& client = Tovik::getClient();
    // Events are not handled while the client is in the background; updateView reads the state
    // anew when the screen appears or sign-in completes.
    if (!event || client->background()) return;
    // Read once for all cases. A case that calls setChannel does not change this copy, so code
    // after such a call must use the new object or channel().
    const auto current = channel();
    const std::string name = current ? current->name().value_or("") : std::string();
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED: updateView(); break;
        case EVENT_ERROR: {
            const auto* error = dynamic_cast<const ErrorEvent*>(event.get());
            if (event->errorCode() == kErrorChannelNotFound) {
                // The attempt is over: the wanted state becomes the real one and both waiting
                // flags fall, so neither spinner stays.
                channelConnected_ = current && current->isOnline();
                powerButtonPressed_ = false;
                showRightSpinner_ = false;
                setRightNavigationButton();
            } else if (event->errorCode() == kErrorUserListFailed && error) {
                // The failed list request names its channel: the spinner gives way to
                // the buttons again, so a new press or event can ask once more.
                const std::any data = error->addtionalData();
                // The pointer form of any_cast gives null when the event carries another type,
                // where the value form would throw.
                const auto* failed = std::any_cast<std::shared_ptr<Contact>>(&data);
                if (failed && *failed && isSameChannel((*failed)->name())) {
                    showRightSpinner_ = false;
                    setRightNavigationButton();
                }
            }
            break;
        }
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED:
            // Only the mesh edition exchanges the channel object here, before the buttons and rows
            // are worked out from it.
            if (Version::isMesh()) reloadChannel();
            setRightNavigationButton();
            updateData();
            break;
        case EVENT_CONTACT_ADDED:
        case EVENT_PROFILELIST_UPATED: reloadTable(); break;
        case EVENT_KICKED: stopAnimationReceiving(); break;
        case EVENT_MESSAGE_STATE_CHANGED: onMessageStateChanged(); break;
        case EVENT_CHANNEL_USERS_RECEIVED: {
            const auto* users = dynamic_cast<const ChannelUsersEvent*>(event.get());
            const auto received = users ? users->channel() : nullptr;
            if (!received || !isSameChannel(received->name())) break;
            showRightSpinner_ = false;
            // The event's object carries the new list, so it replaces the held one before
            // updateData starts a pass on it.
            setChannel(received);
            setRightNavigationButton();
            if (received->connectedListValid()) {
                const auto online = received->onlineUsers();
                const auto everyone = online ? online->getArray() : std::vector<std::shared_ptr<ChannelUser>>{};
                // Only the first filled list after an appearance asks for profiles here; refreshes
                // later request the names that are still new.
                if (!everyone.empty() && firstTime_) {
                    if (TovikConfig::get()->showAllPictures() && !Version::isMesh()) {
                        std::vector<std::string> names;
                        for (const auto& user : everyone)
                            if (!user->name().empty() &&
                                !Tovik::getProfileList()->profileWasRequested(user->name(), ContactTypeUser))
                                names.push_back(user->name());
                        if (!names.empty()) client->getProfileMetaData(names, std::nullopt);
                    }
                    firstTime_ = false;
                }
                updateData();
            } else {
                TLOG_ERROR("[CUVC] List not valid channel {} ", received->name().value_or(""));
                // An answer without a valid list is asked for again, or the rows are cleared if
                // the channel has gone offline.
                getChannelUsers();
            }
            break;
        }
        case EVENT_PENDING_MESSAGES_UPDATE:
            Tovik::setHistoryBadge(current, tabBarController());
            if (labelPending_) SystemHelper::showPendingCount(*this, labelPending_);
            break;
        case EVENT_CHANNEL_USER_REPORTED:
            alertMessage(SystemHelper::localize("report_user_sent"), "Tovik", SystemHelper::localize("button_ok"));
            break;
        case EVENT_TOAST: {
            const auto* toast = dynamic_cast<const ToastEvent*>(event.get());
            if (toast && current && sameName(current->name(), toast->subject())) {
                switch (toast->toastType()) {
                    // The talk screen, or the listener that opened this one, takes over when the
                    // user is blocked in this channel.
                    case ToastEvent::TT_BLOCKED_IN_CHANNEL: talkToChannel(); break;
                    case ToastEvent::TT_CHANNEL_FULL:
                        // No list will come from a full channel, so the waiting flags fall and the
                        // rows are cleared.
                        showRightSpinner_ = false;
                        powerButtonPressed_ = false;
                        channelConnected_ = false;
                        showOffline();
                        break;
                    case ToastEvent::TT_TEXT_16:
                        channelConnected_ = current->isOnline();
                        powerButtonPressed_ = false;
                        break;
                    default: break;
                }
            }
            // Redrawn for every toast, including those for other channels, as the flags may have
            // changed above.
            setRightNavigationButton();
            break;
        }
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED:
            // A trending channel keeps its object; a listed one is exchanged for the list's, which
            // is then read for roles.
            if (!trendingChannel_)
                if (auto listed = Tovik::getContactList()->getChannel(name)) setChannel(listed);
            updateData();
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadTable();
            break;
        case EVENT_CHANNEL_USERS_CHANGED: {
            const auto changed = event->eventDataAs<std::string>();
            if (changed.empty() || !isSameChannel(changed)) break;
            const auto fresh = trendingChannel_ ? Tovik::getContactList()->getTrendingChannel(name)
                                                : Tovik::getContactList()->getChannel(name);
            // The fresh object is null when the lists no longer have the channel. getChannelUsers
            // then finds no channel and returns without a request.
            setChannel(fresh);
            if (fresh && fresh->connectedListValid()) {
                updateData();
            } else {
                getChannelUsers();
            }
            break;
        }
        case EVENT_CONTACTS_CHANGED: {
            const auto* changes = dynamic_cast<const ContactChangeEvent*>(event.get());
            if (!changes) break;
            if (current && changes->containsContact(current)) {
                // Clears the rows if the channel went offline; the line after it fetches a new
                // list if the channel's own is not valid any more.
                channelStatusChanged();
                if (!current->connectedListValid()) getChannelUsers();
            }
            const auto shown = getVisibleContacts();
            const auto changed = [&](const auto& user) { return changes->containsContact(user); };
            // The table is reloaded only when a changed contact is on the screen; rows outside it
            // get their state when their cells are made.
            if (std::any_of(shown.begin(), shown.end(), changed)) reloadTable();
            break;
        }
        case EVENT_CONVERSATION_RENAMED: {
            const auto renamed = event->eventDataAs<std::shared_ptr<Contact>>();
            if (std::dynamic_pointer_cast<Conversation>(renamed) && isSameChannel(renamed->name()))
                navigationItem()->title = renamed->displayName();
            break;
        }
        case EVENT_VERIFIED_PHONE_REQUIRED:
            // Connecting has to wait for the phone check, so the wanted state goes back to the
            // real one and the power button returns.
            channelConnected_ = current && current->isOnline();
            setRightNavigationButton();
            if (current) verifyPhoneNumberForChannel(current);
            break;
        default: break;
    }
}

}  // namespace tovik
