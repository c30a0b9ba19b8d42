/*
 * Runs the profile screen of one user: it opens in one of four modes, loads the profile, lays out
 * the picture, button bar, about text and two tables in one scroll view, and reports back to its
 * opener. An init function sets the user and the mode flags, viewDidLoad builds the lists and
 * views, and viewWillAppear fills them from aUser_ and aProfile. Events later refresh parts of
 * this or close the screen. The mode flags decide which buttons appear, and returningToDelegate
 * makes closing happen once. The tables' vertical places depend on the texts above them, so
 * setUserDescription has to follow a change of rows.
 */
#include "ui/profile/UserProfileViewController.h"

#include <algorithm>

#include "app/AnalyticsTrackerImpl.h"
#include "app/TovikAppDelegate.h"
#include "config/ThemeSettings.h"
#include "config/UINavigationBarTovik.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ChannelEvents.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NotificationEvents.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/camera/QrCode.h"
#include "kit/graphics/Screen.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/Animation.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/UrlOpener.h"
#include "ptt/AddressbookHelper.h"
#include "ui/common/ScreenCreations.h"
#include "ui/common/SettingCells.h"
#include "ui/common/Slydeck.h"
#include "ui/profile/PictureBarScrim.h"
#include "ui/profile/ReputationViewController.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {
constexpr double kMargin = 5;
constexpr double kMenuHeight = 44;
constexpr double kAboutGap = 10;
// Upper bound for measuring the about text, and so also for its height when expanded.
constexpr double kMaxAboutHeight = 1000;
constexpr double kFadeHeight = 25;
constexpr double kExpandSide = 24;
constexpr double kMenuInSeconds = 0.1;
constexpr double kMenuOutSeconds = 0.3;
constexpr double kStatusSeconds = 3;
constexpr const char* kPlaceholder = "UserPlaceholderLarge.png";
constexpr int kProfileTab = 1;

// Turns a missing contact and a contact without a name into the empty string, so username can be
// set without further checks.
std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("") : std::string();
}
}  // namespace

UserProfileViewController::UserProfileViewController() {
    CustomTableViewCell::registerNib();
    registerSettingCellNibs();
    SettingsTableViewCell::registerNib();
}

UserProfileViewController::~UserProfileViewController() {
    for (const auto& table : {tableActions, tablePublicInfo}) {
        // The tables are null if the view was never loaded.
        if (!table) continue;
        table->dataSource.reset();
        table->setDelegate(nullptr);
    }
    // The player, the download, the timers and the picture load are ended here, since they could
    // otherwise outlast the screen. stopButtonPressed is not used: it would go through the cells.
    if (avPlayer) avPlayer->stop();
    if (greetingDownload) greetingDownload->cancel();
    for (const auto& timer : {avPlayTimer, viewMenuHideTimer})
        if (timer) timer->invalidate();
    if (imageProfile) kit::ui::ImageLoading::cancel(*imageProfile);
}

// Works only while a shared pointer owns the screen, so not in the constructor or the destructor.
// This is why the init functions use make_shared and the views are wired up later, in viewDidLoad.
std::shared_ptr<UserProfileViewController> UserProfileViewController::self() {
    return std::dynamic_pointer_cast<UserProfileViewController>(shared_from_this());
}

// Wraps a method as a button action that holds the screen weakly. A strong pointer would form a
// ring, as the screen owns the buttons and they own their actions; after the screen is gone the
// action does nothing.
std::function<void()> UserProfileViewController::call(void (UserProfileViewController::*action)()) {
    const std::weak_ptr<UserProfileViewController> weak = self();
    return [weak, action] {
        if (auto screen = weak.lock()) ((*screen).*action)();
    };
}

// ---- Opening --------------------------------------------------------------------------------

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithContact(
    const std::shared_ptr<Contact>& user) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->aUser_ = user;
    screen->username = nameOf(user);
    ScreenCreations::add("UserProfileViewController initWithContact: " + ScreenCreations::nameOf(user));
    return screen;
}

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithContactRequest(
    const std::shared_ptr<ContactRequestNotificationEvent>& request) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->contactRequest_ = request;
    screen->isContactRequest_ = true;
    // The person asking gets a User built from the bare name and marked as not authorized. A
    // missing request gives an empty name.
    auto user = User::initWithName(request ? request->contactName() : std::string());
    user->setAuthorized(false);
    screen->aUser_ = user;
    screen->username = nameOf(user);
    ScreenCreations::add("UserProfileViewController initWithContactRequest:");
    return screen;
}

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithAddContact(
    const std::shared_ptr<Contact>& user) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->aUser_ = user;
    screen->isContactAddRequest_ = true;
    // This changes the object that was passed in, so others who hold the same User see it as not
    // authorized too.
    if (const auto asUser = std::dynamic_pointer_cast<User>(user)) asUser->setAuthorized(false);
    screen->username = nameOf(user);
    ScreenCreations::add("UserProfileViewController initWithAddContact: " + ScreenCreations::nameOf(user));
    return screen;
}

std::shared_ptr<UserProfileViewController> UserProfileViewController::initWithChannelUser(
    const std::shared_ptr<ChannelUser>& user, const std::shared_ptr<Channel>& channel) {
    auto screen = std::make_shared<UserProfileViewController>();
    screen->channelUser_ = user;
    screen->channel = channel;
    screen->isChannelEntry_ = true;
    const std::string name = user ? user->name() : std::string();
    const auto list = Tovik::getContactList();
    // The User from the contact list is preferred, because its authorized flag decides in
    // setRightBarButton between the talk and the add button. For someone not listed, a stand-alone
    // User marked as not authorized takes its place.
    std::shared_ptr<User> listed = list ? list->getUser(name) : nullptr;
    if (!listed) {
        listed = User::initWithName(name);
        listed->setAuthorized(false);
    }
    screen->aUser_ = listed;
    screen->username = name;
    ScreenCreations::add("UserProfileViewController initWithChannelUser:withChannel: " +
                         ScreenCreations::nameOf(channel));
    return screen;
}

// Null when the contact is not a User, so callers check it before asking for user details.
std::shared_ptr<User> UserProfileViewController::aUser() const { return std::dynamic_pointer_cast<User>(aUser_); }

bool UserProfileViewController::isEcho() const { return aUser_ && aUser_->isEcho(); }

bool UserProfileViewController::isMyself() const {
    // myself is filled in viewDidLoad. Until then it is empty and the answer is false, which also
    // keeps an empty username from matching an empty account name.
    return !myself.empty() && text::equalsIgnoreCase(username, myself);
}

// ---- Reporting back -------------------------------------------------------------------------

void UserProfileViewController::stopListening() {
    Tovik::getClient()->removeListener(std::static_pointer_cast<EventListener>(self()));
}

void UserProfileViewController::closeWindowWithResult(int results, const nlohmann::json& data) {
    // The flag is set before the opener is called, so a second close from inside that call, or
    // from an event, returns here. An opener that no longer exists is passed over, and nothing is
    // reported.
    if (returningToDelegate) return;
    returningToDelegate = true;
    stopListening();
    if (const auto opener = delegate_.lock()) opener->userProfileViewController(*this, aUser_, results, data);
}

void UserProfileViewController::onBackPressed() {
    if (returningToDelegate) return;
    // The opener is told only if it asked for that with backToDelegate and still exists; it then
    // has to close the screen itself, as nothing is popped here. Otherwise the screen closes
    // itself: a modal one through the menu controller, another one by popping it.
    if (backToDelegate && delegate_.lock()) return closeWindowWithResult(UserProfileResultBack);
    returningToDelegate = true;
    stopListening();
    delegate_.reset();
    if (isModal) {
        if (const auto& menu = TovikAppDelegate::sharedInstance().menuController())
            menu->dismissViewControllerAnimated(true);
    } else if (const auto navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

void UserProfileViewController::onBackArrow() {
    if (returningToDelegate) return;
    // Unlike onBackPressed, this reports to any opener that still exists, whatever backToDelegate
    // says, and does not look at isModal.
    if (delegate_.lock()) return closeWindowWithResult(UserProfileResultBack);
    returningToDelegate = true;
    stopListening();
    if (const auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void UserProfileViewController::talkToUser() {
    // Screens opened from the talk screen, or with backToDelegate, hand the talk request to the
    // opener. Otherwise the conversation is started from here.
    if (fromTalkScreen || backToDelegate) return closeWindowWithResult(UserProfileResultTalk);
    talkToContact(aUser_, false);
}

// ---- Loading --------------------------------------------------------------------------------

void UserProfileViewController::viewDidLoad() {
    TovikViewController::viewDidLoad();
    // The opener's own title stays; the bar shows the user's name.
    if (title.empty()) title = SystemHelper::localize("title_profile");
    // Set before the lists and rows are built, because isMyself depends on it for the volume row,
    // the report button and the bar buttons.
    myself = Tovik::getClient()->username();
    hidesBottomBarWhenPushed = slideMenuButtonHidden || hideBottomBar;
    buildLists();
    buildViews();
    if (const auto& book = TovikAppDelegate::sharedInstance().addressBookHelper()) {
        // A number found in the address book is what later brings up the SMS and call buttons in
        // setMenuButtons.
        if (const auto person = book->getAddressBookEntryForTovikUser(username))
            phone = person->phoneNumber.value_or("");
    }
    // The number is only a sample for testing whether the device can open tel: links at all.
    canCall = kit::ui::UrlOpener::canOpenURL("tel:1234567");
    const auto list = Tovik::getContactList();
    // For someone outside the contact list the profile data is requested from the client. The
    // screen opens with what it has and is refilled by onProfileListUpdated when the profile list
    // changes.
    if (!list || !list->getUser(username)) Tovik::getClient()->getUserProfileMetaData(username);
    loadProfile();
    // Hidden until setUserDescription has measured the text and knows whether there is anything to
    // expand.
    buttonExpand->hidden = imageExpand->hidden = true;
    updateThemeDetails();
    if (!slideMenuButtonHidden && !hideBottomBar) SystemHelper::preloadViews(*this);
    // Only the height of this frame matters later: setUserDescription takes it as the height of
    // the collapsed text.
    orgDescriptionFrame = textAbout->frame();
    orgDescriptionFrame.size.height = kCollapsedAboutHeight;
    buttonQrCode->accessibilityLabel = SystemHelper::localize("scan_qrcode");
}

void UserProfileViewController::buildLists() {
    const double width = kit::Screen::bounds().width();
    arrayPositions.clear();
    // Six slots of 40 by 40, three counted from the left edge and three from the right. On a
    // screen 320 wide the right ones start at 175, 220 and 265; the last ends at 305, 5 points
    // before the edge of the 310-wide bar.
    for (double x : {5.0, 50.0, 95.0, width - 145, width - 100, width - 55}) arrayPositions.push_back({x, 2, 40, 40});
    arrayPublicTableText.clear();
    // Indexed by row type in setTableProfileArray, so these keys cannot be reordered or dropped on
    // their own. Platform and volume are missing because they get their titles there.
    for (const char* key : {"label_display_name", "label_name", "label_location", "label_website", "label_languages",
                            "label_voice_message", "label_member_since"})
        arrayPublicTableText.push_back(SystemHelper::localize(key));
    arrayActions.clear();
    for (const char* key : {"accept", "decline", "block"}) arrayActions.push_back(SystemHelper::localize(key));
    arrayActionsImages = {"accept.png", "decline.png", "block.png"};
    reportUserArray.clear();
    for (const char* key : {"report_insult", "report_profile", "report_spam"})
        reportUserArray.push_back(SystemHelper::localize(key));
    reportChannelUserArray.clear();
    for (const char* key : {"report_insult", "report_profile", "report_channel_blocking"})
        reportChannelUserArray.push_back(SystemHelper::localize(key));
    // The three duration lists go together by index: entry 1 is one hour, with the clock image and
    // 3600 seconds. The last entry, forever, has the value -1, so a reader must not treat it as a
    // length of time. A change to one list has to be made in all three.
    arrayTimeSelectionsVo.clear();
    for (const char* key : {"voice_over_duration_5_minutes", "voice_over_duration_1_hour",
                            "voice_over_duration_5 hours", "voice_over_duration_1_day", "duration_forever"})
        arrayTimeSelectionsVo.push_back(SystemHelper::localize(key));
    arrayTimeImages = {"map_time.png", "map_time.png", "map_time.png", "map_time.png", "block_user.png"};
    arrayReleaseTimeValues = {300, 3600, 18000, 86400, -1};
    arrayValidRows.clear();
    arrayValidActionRows.clear();
}

void UserProfileViewController::buildViews() {
    const double width = kit::Screen::bounds().width();
    // The scroll view takes its frame from these bounds, so a view that has no size yet is first
    // given that of the screen.
    if (view()->bounds().width() <= 0) view()->setFrame(kit::Screen::bounds());
    scrollView = std::make_shared<UIScrollViewEx>();
    scrollView->setFrame(view()->bounds());
    scrollView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    scrollView->clipsToBounds = true;
    view()->addSubview(scrollView);

    // The picture is a square with a margin of 5 on either side: 310 points on a screen 320 wide.
    const double side = width - 2 * kMargin;
    imageProfile = std::make_shared<kit::ui::ImageView>();
    imageProfile->setFrame({kMargin, kMargin, side, side});
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 10;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::white(92.0 / 255, 0.5);
    imageProfile->image = ThemeSettings::imageNamed(kPlaceholder);
    imageProfile->accessibilityLabel = SystemHelper::localize("label_profile_picture");
    scrollView->addSubview(imageProfile);
    buttonProfile = std::make_shared<kit::ui::Button>();
    buttonProfile->setFrame(imageProfile->frame());
    // The button lies over the whole picture to catch taps. It is kept out of accessibility so
    // that the picture's own label is the one read out.
    buttonProfile->isAccessibilityElement = false;
    buttonProfile->addTarget(call(&UserProfileViewController::onButtonProfile), kit::ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(buttonProfile);
    pictureSpinner = std::make_shared<kit::ui::ActivityIndicatorView>();
    // Centres the 20-point spinner: with a side of 310 it starts at 5 + 155 - 10 = 150 in both
    // directions.
    pictureSpinner->setFrame({kMargin + side / 2 - 10, kMargin + side / 2 - 10, 20, 20});
    pictureSpinner->hidden = true;
    scrollView->addSubview(pictureSpinner);

    // The bar's resting place along the picture's lower edge, 271 from the top for a side of 310.
    // hideViewMenu and viewWillDisappear return the bar to this frame, so it should not be changed
    // while the bar is moving.
    fmMenuView = {kMargin, kMargin + side - kMenuHeight, side, kMenuHeight};
    viewMenu = std::make_shared<kit::ui::View>();
    viewMenu->setFrame(fmMenuView);
    viewMenu->clipsToBounds = true;
    viewMenu->cornerRadius = 8;
    scrollView->addSubview(viewMenu);
    // Pairs of pointers to the members, so that one loop can create each button with its icon and
    // store both in the screen.
    const std::pair<std::shared_ptr<kit::ui::Button>*, std::shared_ptr<kit::ui::ImageView>*> controls[] = {
        {&buttonFlag, &imageFlag}, {&buttonSms, &imageSms}, {&buttonCall, &imageCall},
        {&buttonReputation, &imageReputation}, {&buttonQrCode, &imageQrCode}};
    for (const auto& [button, image] : controls) {
        *image = std::make_shared<kit::ui::ImageView>();
        PictureBarScrim::putUnder(**image);
        *button = std::make_shared<kit::ui::Button>();
        // The icon is added first and the button after it, which puts the button on top, where it
        // gets the touches.
        viewMenu->addSubview(*image);
        viewMenu->addSubview(*button);
    }
    buttonFlag->addTarget(call(&UserProfileViewController::onButtonFlag), kit::ui::ControlEvent::TouchUpInside);
    buttonSms->addTarget(call(&UserProfileViewController::onButtonSms), kit::ui::ControlEvent::TouchUpInside);
    buttonCall->addTarget(call(&UserProfileViewController::onButtonCall), kit::ui::ControlEvent::TouchUpInside);
    buttonReputation->addTarget(call(&UserProfileViewController::onButtonReputation),
                                kit::ui::ControlEvent::TouchUpInside);
    buttonQrCode->addTarget(call(&UserProfileViewController::onButtonQrCode), kit::ui::ControlEvent::TouchUpInside);

    // Top of everything below the picture: 5 + 310 + 10 = 325 for a side of 310. The tables begin
    // with no height here and get it once their rows are known.
    tableActionsY = kMargin + side + kAboutGap;
    tableActions = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tableActions->setFrame({0, tableActionsY, width, 0});
    tablePublicInfo = std::make_shared<kit::ui::TableView>(kit::ui::TableViewStyle::Grouped);
    tablePublicInfo->setFrame({0, tableActionsY, width, 0});
    for (const auto& table : {tableActions, tablePublicInfo}) {
        // One screen serves both tables, so the data source methods compare the table's address to
        // find out which one is asking.
        table->dataSource = std::static_pointer_cast<kit::ui::TableViewDataSource>(self());
        table->setDelegate(std::static_pointer_cast<kit::ui::TableViewDelegate>(self()));
        table->registerNib(CustomTableViewCell::kIdentifier, CustomTableViewCell::kIdentifier);
        table->registerNib("EditingTableViewCell", "EditingTableViewCell");
        table->registerNib(SettingsTableViewCell::kNibName, SettingsTableViewCell::kNibName);
        // The tables do not scroll by themselves. They are made as tall as their content, and the
        // outer scroll view moves the page as a whole.
        table->scrollEnabled = false;
        table->backgroundColor = kit::Color::clearColor();
        table->separatorStyle = kit::ui::TableViewCellSeparatorStyle::SingleLine;
        scrollView->addSubview(table);
    }

    textAbout = std::make_shared<kit::ui::TextView>();
    textAbout->setFrame({kMargin, tableActionsY, width - 20, kCollapsedAboutHeight});
    textAbout->editable = false;
    textAbout->scrollEnabled = false;
    // The collapsed text is cut at its frame, under its fade.
    textAbout->clipsToBounds = true;
    textAbout->font = kit::Font::systemFont(15);
    scrollView->addSubview(textAbout);
    transparentFooter = std::make_shared<kit::ui::ImageView>();
    transparentFooter->image = ThemeSettings::imageNamed("footer_trans.png");
    transparentFooter->hidden = true;
    scrollView->addSubview(transparentFooter);
    imageExpand = std::make_shared<kit::ui::ImageView>();
    imageExpand->image = ThemeSettings::imageNamed("expand.png");
    scrollView->addSubview(imageExpand);
    buttonExpand = std::make_shared<kit::ui::Button>();
    buttonExpand->accessibilityLabel = SystemHelper::localize("label_expand");
    // The button is added after the text and later gets the same frame, so a tap anywhere on the
    // about text expands or collapses it.
    buttonExpand->addTarget(call(&UserProfileViewController::expandAbout), kit::ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(buttonExpand);
}

void UserProfileViewController::updateThemeDetails() {
    view()->backgroundColor = ThemeSettings::getBackgroundColor();
    // The text view is created late in buildViews, so a null here means the icons and tables used
    // below cannot be relied on yet.
    if (!textAbout) return;
    textAbout->textColor = ThemeSettings::getTextFieldTextColor();
    textAbout->backgroundColor = kit::Color::clearColor();
    textAbout->borderWidth = 0;
    // Chosen by the current state, so a theme change while the text is expanded keeps the
    // contracting icon.
    imageExpand->image = ThemeSettings::imageNamed(expandDescription ? "contract.png" : "expand.png");
    imageFlag->image = ThemeSettings::imageNamed("flag.png");
    imageSms->image = ThemeSettings::imageNamed("sms.png");
    imageCall->image = ThemeSettings::imageNamed("phone.png");
    imageReputation->image = ThemeSettings::imageNamed("reputation.png");
    imageQrCode->image = ThemeSettings::imageNamed("qrcode.png");
    viewMenu->backgroundColor = ThemeSettings::getProfileMenuColor();
    for (const auto& table : {tableActions, tablePublicInfo}) {
        table->separatorColor = ThemeSettings::getTableGroupSeparatorColor();
        table->separatorInset = {0, 0, 0, 0};
        SystemHelper::adjustGroupTableWidth(table.get());
    }
}

// Looks for the profile in three places: the one attached to the user, the one in the profile
// list, which is then attached so the next call finds it at once, and last a new one made from the
// name alone. The methods that fill the screen read aProfile without a check and depend on this
// having run.
void UserProfileViewController::loadProfile() {
    const auto profiles = Tovik::getProfileList();
    aProfile = aUser_ ? std::dynamic_pointer_cast<UserProfile>(aUser_->profile()) : nullptr;
    if (!aProfile && profiles) {
        aProfile = profiles->getUserProfile(username);
        if (aProfile && aUser_) aUser_->setProfile(aProfile);
    }
    if (!aProfile) aProfile = UserProfile::initWithContactName(username);
    // The text stands in for an empty location when there are coordinates, which is enough to get
    // a location row. cellForRowAtIndexPathPublic recognises it and shows the row without a value.
    // A latitude or longitude of exactly 0 counts as unknown.
    if (aProfile->location().empty() && aUser_ && aUser_->latitude() != 0 && aUser_->longitude() != 0)
        aProfile->setLocation(SystemHelper::localize("show_last"));
}

// ---- Appearing ------------------------------------------------------------------------------

void UserProfileViewController::viewWillAppear(bool animated) {
    TovikViewController::viewWillAppear(animated);
    if (returningToDelegate) stopListening();
    updateThemeDetails();
    // The profile comes first, because the picture, the rows and the about text below are all read
    // from aProfile.
    loadProfile();
    username = nameOf(aUser_);
    const auto client = Tovik::getClient();
    // The answer is not used here. When a matching EVENT_CHANNEL_USER_BLOCKED arrives, onEvent
    // rebuilds the tables.
    if (isChannelEntry_ && channel && channelUser_)
        client->isUserBlockedOnServer(channelUser_->name(), channel->name().value_or(""));
    navigationItem()->title = SystemHelper::getDisplayUserName(username, true);
    navigationItem()->accessibilityLabel.clear();
    if (isChannelEntry_ && channel && channelUser_) {
        // The role is taken from the channel's online entry if there is one, and from the user
        // passed at opening if not.
        const auto online = channel->getOnlineUser(username);
        const std::string role = (online ? online : channelUser_)->stringForRole(channel->isKurat());
        // The member's role is read out with the name.
        if (!role.empty()) navigationItem()->accessibilityLabel = navigationItem()->title + ", " + role;
    }
    // These users are not settled contacts, so their profile data is asked for again each time the
    // screen appears.
    if (isContactRequest_ || isContactAddRequest_) client->getUserProfileMetaData(username);
    setProfilePicture();
    // The rows must be set before setUserDescription, which hides or places the actions table by
    // them and puts the information table beneath the text.
    configureTables();
    adjustTableSize();
    setUserDescription(aProfile->about());
    setMenuButtons();
    if (aUser_) aUser_->setLastActiveTab(kProfileTab);
    if (const auto tabs = tabBarController()) Tovik::setHistoryBadge(aUser_, tabs);
    setRightBarButton();
    setLeftBarButton();
}

void UserProfileViewController::viewDidAppear(bool animated) {
    TovikViewController::viewDidAppear(animated);
    AnalyticsTrackerImpl::get().trackPageView("/UserProfile");
    Tovik::setVisibleScreen(kVisibleScreenCode);
    // Created once and kept, as viewWillDisappear only takes the label off its parent view.
    if (!labelPending) labelPending = SystemHelper::createBadgeLabel();
    if (fromTalkScreen) SystemHelper::showPendingCount(*this, labelPending);
    startViewMenuTimer();
    // Measures the tables once more now that the screen is up; their tops stay where
    // setUserDescription put them.
    adjustTableSize();
}

void UserProfileViewController::viewWillDisappear(bool animated) {
    stopListening();
    // Ends playback and its countdown, so the greeting does not go on behind another screen.
    stopButtonPressed();
    // expandAbout toggles, so it is called only when the text is expanded; the screen then comes
    // back collapsed.
    if (expandDescription) expandAbout();
    if (labelPending) labelPending->removeFromSuperview();
    // The timer goes first, so it cannot hide the bar again after it is put back. The next
    // viewDidAppear finds the bar in full view and starts a new countdown.
    stopViewMenuTimer();
    viewMenu->hidden = false;
    viewMenu->setFrame(fmMenuView);
    TovikViewController::viewWillDisappear(animated);
}

void UserProfileViewController::configureTables() {
    setTableProfileArray();
    setTableActionsArray();
}

void UserProfileViewController::reloadTables() {
    tableActions->reloadData();
    tablePublicInfo->reloadData();
}

void UserProfileViewController::adjustTableSize() {
    const double width = kit::Screen::bounds().width();
    for (const auto& table : {tableActions, tablePublicInfo}) {
        // The reload has to come before contentSize is read, or the height would be that of the
        // old rows. Only the height and width change here; moving the tables is left to
        // setUserDescription.
        table->reloadData();
        const auto frame = table->frame();
        table->setFrame({0, frame.y(), width, table->contentSize.height});
    }
}

// ---- The picture and the QR code ------------------------------------------------------------

void UserProfileViewController::setProfilePicture() {
    // Every redraw of the picture (appearing, a profile reload) takes the QR code away,
    // so the next click on the QR button shows the code again.
    showingPicture = true;
    const auto placeholder = ThemeSettings::imageNamed(kPlaceholder);
    if (isEcho()) {
        imageProfile->image = ThemeSettings::imageNamed("TovikIconRetina.png");
        return;
    }
    // Without a picture address, or when the profile hides its picture, the placeholder is shown
    // and nothing is loaded.
    if (!aProfile || aProfile->pictureUrl().empty() || aProfile->hidePicture()) {
        imageProfile->image = placeholder;
        return;
    }
    // A load already under way is left to finish, so repeated refreshes do not restart it.
    // showQrCode has to clear this flag when it cancels a load.
    if (imageLoading) return;
    imageLoading = true;
    pictureSpinner->hidden = false;
    pictureSpinner->startAnimating();
    const std::weak_ptr<UserProfileViewController> weak = self();
    // The result is ignored on purpose of the spinner: it is taken away after a failure as well as
    // after a success, and the flag is cleared so that a later refresh can load again.
    kit::ui::ImageLoading::setImageWithURL(imageProfile, aProfile->pictureUrl(), placeholder, [weak](bool) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->pictureSpinner->stopAnimating();
        screen->pictureSpinner->hidden = true;
        screen->imageLoading = false;
    });
}

std::string UserProfileViewController::qrCodeText() const {
    // The name is percent-encoded because it becomes part of a URL, so a space or slash in it
    // cannot break the address. If encoding fails, the base address stands alone.
    return Constants::usersBaseUrl() + text::urlEncodeUsingEncoding(username).value_or("");
}

void UserProfileViewController::showQrCode() {
    // Gets the picture's size and the bar's height, as the bar lies over the lower edge of the
    // same area.
    const auto code = kit::QrCode::encodeAbove(qrCodeText(), imageProfile->frame().size, fmMenuView.height());
    if (!code) return setProfilePicture();
    // A download still under way would put the picture over the code.
    kit::ui::ImageLoading::cancel(*imageProfile);
    pictureSpinner->stopAnimating();
    pictureSpinner->hidden = true;
    // Cleared by hand because the cancelled load may not call back. If it stayed set,
    // setProfilePicture would return early and the code could not be replaced by the picture.
    imageLoading = false;
    imageProfile->image = code;
    // Set last, and only when a code is really shown, so that the next press of the QR button
    // brings the picture back.
    showingPicture = false;
}

void UserProfileViewController::onButtonQrCode() {
    if (showingPicture)
        showQrCode();
    else
        setProfilePicture();
}

void UserProfileViewController::onButtonReputation() {
    if (!Tovik::getClient()->signedIn()) return;
    // Stays empty when the profile was not opened from a channel, so the reputation screen is
    // given the user alone.
    std::optional<std::string> channelName;
    if (channel) channelName = channel->name();
    if (const auto navigation = navigationController())
        navigation->pushViewController(ReputationViewController::initWithUser(username, channelName), true);
}

// ---- The button bar -------------------------------------------------------------------------

void UserProfileViewController::setButtonPosition(kit::ui::Button& button, kit::ui::ImageView& icon, int position) {
    // The position is not checked, so it must lie between 0 and 5, the slots made in buildLists.
    // Button and icon get the same frame to stay exactly on top of each other.
    const kit::Rect frame = arrayPositions[static_cast<size_t>(position)];
    button.setFrame(frame);
    icon.setFrame(frame);
}

void UserProfileViewController::setMenuButtons() {
    buttonFlag->accessibilityLabel = SystemHelper::localize("menu_report_user");
    buttonSms->accessibilityLabel = SystemHelper::localize("label_share_sms");
    buttonReputation->accessibilityLabel = SystemHelper::localize("title_reputation");
    buttonCall->accessibilityLabel = SystemHelper::localize("label_call");
    imageProfile->accessibilityLabel = SystemHelper::localize("label_profile_picture");
    scrollView->accessibilityTraits = kit::ui::AccessibilityTraitAdjustable;
    // Messages and calls are offered only for a contact opened in the plain way, not for a
    // request, an add or a channel entry.
    const bool plainContact = !isContactRequest_ && !isChannelEntry_ && !isContactAddRequest_;
    const bool sms = plainContact && !phone.empty();
    // Calling needs all that SMS needs and a device that opens tel: links, so the call button
    // never appears without the SMS button.
    const bool call = sms && canCall;
    const bool report = !isEcho() && !isMyself();
    buttonSms->hidden = imageSms->hidden = !sms;
    buttonCall->hidden = imageCall->hidden = !call;
    buttonReputation->hidden = imageReputation->hidden = false;
    buttonFlag->hidden = imageFlag->hidden = !report;
    buttonQrCode->hidden = imageQrCode->hidden = false;
    // The left slots fill without gaps: with SMS and call shown, reputation lands in slot 2, with
    // SMS alone in slot 1, and with neither in slot 0. The report and QR buttons have fixed places
    // at the right, so a hidden report button leaves slot 4 empty.
    int slot = 0;
    if (sms) setButtonPosition(*buttonSms, *imageSms, slot++);
    if (call) setButtonPosition(*buttonCall, *imageCall, slot++);
    setButtonPosition(*buttonReputation, *imageReputation, slot);
    setButtonPosition(*buttonFlag, *imageFlag, 4);
    setButtonPosition(*buttonQrCode, *imageQrCode, 5);
}

void UserProfileViewController::startViewMenuTimer() {
    // A countdown that is already running is kept and not restarted. onButtonProfile therefore
    // stops it first when a tap should count anew.
    if (viewMenuHideTimer) return;
    viewMenuHideTimer = kit::RunLoopTimer::schedule<UserProfileViewController>(
        kit::RunLoop::main(), kMenuHideSeconds, false, self(), [](UserProfileViewController& screen) {
            // The timer fires once. Its pointer is dropped here, or the check above would block
            // every later start.
            screen.viewMenuHideTimer.reset();
            screen.hideViewMenu(true);
        });
}

void UserProfileViewController::stopViewMenuTimer() {
    if (viewMenuHideTimer) viewMenuHideTimer->invalidate();
    viewMenuHideTimer.reset();
}

// With true the bar is always hidden, as the timer wants it. With false it toggles: a hidden bar
// slides in and a visible one goes away.
void UserProfileViewController::hideViewMenu(bool flag) {
    // With a screen reader running the bar is left as it is, so its buttons do not vanish from
    // under the user.
    if (kit::ScreenReader::isRunning()) return;
    const auto menu = viewMenu;
    const kit::Rect full = fmMenuView;
    if (menu->hidden && !flag) {
        // Shown before the animation starts, as a hidden view would not be seen growing. It grows
        // from the flat frame that hiding left behind.
        menu->hidden = false;
        const std::weak_ptr<UserProfileViewController> weak = self();
        kit::ui::Animation::animateWithDuration(
            kMenuInSeconds, [menu, full] { menu->setFrame(full); },
            [weak](bool) {
                // The countdown begins only when the bar is fully in, so sliding in does not use
                // up part of its time.
                if (auto screen = weak.lock()) screen->startViewMenuTimer();
            });
        return;
    }
    // The bar shrinks onto its lower edge: from top 271 and height 44 to top 315 and height 0. It
    // is marked hidden only afterwards, or the movement would not be seen.
    kit::ui::Animation::animateWithDuration(
        kMenuOutSeconds, [menu, full] { menu->setFrame({full.x(), full.y() + full.height(), full.width(), 0}); },
        [menu](bool) { menu->hidden = true; });
}

void UserProfileViewController::onButtonProfile() {
    // Stops the pending countdown before toggling. Left running, it could hide a bar that this tap
    // has just brought in, and a new one would not start.
    stopViewMenuTimer();
    hideViewMenu(false);
}

// ---- The about text -------------------------------------------------------------------------

void UserProfileViewController::setUserDescription(const std::string& about) {
    const double width = kit::Screen::bounds().width();
    double top = tableActionsY;
    tableActions->hidden = arrayValidActionRows.empty();
    if (!arrayValidActionRows.empty()) {
        tableActions->reloadData();
        const double height = tableActions->contentSize.height;
        tableActions->setFrame({0, tableActionsY, width, height});
        // The text moves up 10 points into the end of the actions table: with its top at 325 and a
        // height of 150, the text starts at 465.
        top = tableActionsY + height - kAboutGap;
    }
    std::string shown = isEcho() ? SystemHelper::localize("label_echo_description") : about;
    // Blanks at the ends and carriage returns are removed before the test for emptiness, so a text
    // made of blanks counts as no text.
    shown = text::replace(text::trimBlanks(shown), "\r", "");
    // Stays equal to top when there is no text, so the information table closes the gap.
    double bottom = top;
    if (shown.empty()) {
        textAbout->hidden = imageExpand->hidden = buttonExpand->hidden = transparentFooter->hidden = true;
    } else {
        textAbout->hidden = false;
        textAbout->text = shown;
        textAbout->placeholder = SystemHelper::localize("label_about");
        // Measured at the same width the text gets on screen; a different width would wrap the
        // lines differently and give a wrong height.
        const double measured =
            SystemHelper::sizeWithFont(shown, textAbout->font, {width - 20, kMaxAboutHeight}).height;
        const double collapsed =
            orgDescriptionFrame.height() > 0 ? orgDescriptionFrame.height() : kCollapsedAboutHeight;
        const bool expandable = measured > collapsed;
        // With a collapsed height of 80, a text measuring 60 gets 60 and no expand button, while
        // one measuring 200 gets 80, and 200 once expanded.
        const double height = expandDescription ? measured : std::min(measured, collapsed);
        const kit::Rect frame{kMargin, top, width - 20, height};
        textAbout->setFrame(frame);
        buttonExpand->hidden = imageExpand->hidden = !expandable;
        buttonExpand->setFrame(frame);
        imageExpand->setFrame({kMargin + frame.width() - kExpandSide, top, kExpandSide, kExpandSide});
        // The fade marks text that is cut off, so it shows only when there is more to read and it
        // is not expanded.
        transparentFooter->hidden = !expandable || expandDescription;
        // Covers the last 25 points of the text: with a top of 325 and a height of 80 it starts at
        // 380.
        transparentFooter->setFrame({kMargin, top + height - kFadeHeight, frame.width(), kFadeHeight});
        scrollView->setContentOffset({0, 0});
        bottom = top + height;
    }
    tablePublicInfo->reloadData();
    // Reloaded first, so the content height is that of the current rows. The extra 20 points leave
    // room below the last row.
    tablePublicInfo->setFrame({0, bottom, width, tablePublicInfo->contentSize.height + 20});
    // The page ends at the lower edge of the information table; a smaller size here would put its
    // last rows out of reach.
    scrollView->contentSize = {scrollView->frame().width(), bottom + tablePublicInfo->frame().height()};
}

void UserProfileViewController::expandAbout() {
    // Flipped before the layout runs, since setUserDescription reads the flag to choose the height
    // and the fade.
    expandDescription = !expandDescription;
    imageExpand->image = ThemeSettings::imageNamed(expandDescription ? "contract.png" : "expand.png");
    setUserDescription(aProfile ? aProfile->about() : std::string());
}

// ---- The navigation bar ---------------------------------------------------------------------

void UserProfileViewController::setLeftBarButton() {
    navigationItem()->setLeftBarButtonItems({UINavigationBarTovik::createButtonItem(
        "back_arrow.png", call(slideMenuButtonHidden ? &UserProfileViewController::onBackPressed
                                                     : &UserProfileViewController::onBackArrow))});
    // The standard back button would leave the screen without passing through the handlers above,
    // so the opener would hear nothing.
    navigationItem()->hidesBackButton = true;
}

void UserProfileViewController::setRightBarButton() {
    const auto client = Tovik::getClient();
    // Signed out, the rows can be seen but not touched. The sign-in and sign-out events call this
    // method again to switch it.
    tableActions->userInteractionEnabled = tablePublicInfo->userInteractionEnabled = client->signedIn();
    if (noAction) return navigationItem()->setRightBarButtonItems({});
    // A contact request leaves the bar's items as they are: neither talking nor adding is offered
    // from there.
    if (isContactRequest_) return;
    const auto list = Tovik::getContactList();
    const auto listed = list ? list->getUser(username) : nullptr;
    const auto user = aUser();
    const auto talk = [this] {
        return UINavigationBarTovik::createButtonItem("microphone_white.png",
                                                      call(&UserProfileViewController::talkToUser));
    };
    const auto add = [this] {
        auto item = UINavigationBarTovik::createNavButton(SystemHelper::localize("button_add"),
                                                          kit::ui::BarButtonItem::Style::Done,
                                                          call(&UserProfileViewController::addContact));
        item->accessibilityIdentifier = "button_add";
        return item;
    };
    std::vector<std::shared_ptr<kit::ui::BarButtonItem>> items;
    if (isChannelEntry_) {
        if (user && user->authorized() && !isMyself()) {
            items.push_back(talk());
        } else if (!isMyself() && !(channel && channel->readOnly()) && (!listed || listed->authorized())) {
            items.push_back(add());
        }
    } else if (isContactAddRequest_) {
        items.push_back(add());
    } else if ((user && user->authorized()) || fromTalkScreen) {
        // The current list entry must be authorized as well, so a contact that has since left the
        // list loses the talk button even if aUser_ still says authorized.
        if (listed && listed->authorized()) items.push_back(talk());
    }
    // Also set when empty, which removes a button that no longer applies.
    navigationItem()->setRightBarButtonItems(items);
}

// ---- Events ---------------------------------------------------------------------------------

void UserProfileViewController::onEvent(const std::shared_ptr<const Event>& event) {
    // Once the result has been handed over, late events must not redraw the screen or close it
    // again.
    if (returningToDelegate) return;
    TovikViewController::onEvent(event);
    switch (event->type()) {
        case EVENT_SIGN_IN_COMPLETED:
        case EVENT_SIGN_OUT_COMPLETED:
            setRightBarButton();
            setLeftBarButton();
            break;
        case EVENT_ERROR: {
            setLeftBarButton();
            const auto error = std::dynamic_pointer_cast<const ErrorEvent>(event);
            // A rename sent from the display name row has failed. Reloading puts the listed name
            // back in place of the typed one.
            if (error && error->errorCode() == CLIENT_ERROR_LIST_EDIT_FAILED &&
                text::equalsIgnoreCase(error->addtionalInfo().value_or(""), TovikProtocol::renameContact()))
                reloadTables();
            setRightBarButton();
            setLeftBarButton();
            break;
        }
        case EVENT_CHANNEL_USER_REPORTED:
        case EVENT_USER_REPORTED:
            TovikAppDelegate::sharedInstance().showStatusBarMessage(SystemHelper::localize("report_user_sent"),
                                                                    kStatusSeconds, "users.png");
            // Closing sets returningToDelegate, so a second report event does not report to the
            // opener again.
            closeWindowWithResult(UserProfileResultDone);
            break;
        case EVENT_PENDING_MESSAGES_UPDATE:
            // In the background neither the pending count nor the history badge is redrawn.
            if (Tovik::getClient()->background()) break;
            if (fromTalkScreen && labelPending) SystemHelper::showPendingCount(*this, labelPending);
            if (const auto tabs = tabBarController()) Tovik::setHistoryBadge(aUser_, tabs);
            break;
        case EVENT_USERINFO_UPDATED:
            setLeftBarButton();
            closeWindowWithResult(UserProfileResultDone);
            break;
        case EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED:
            if (channel && channelUser_) {
                // The channel's online entry replaces the one kept since opening, so the rebuilt
                // rows work with its current details. If the user is not online, the old entry
                // stays.
                if (const auto online = channel->getOnlineUser(channelUser_->name())) channelUser_ = online;
                configureTables();
                adjustTableSize();
            }
            break;
        case EVENT_SEND_LOCATION: reloadTables(); break;
        case EVENT_PROFILELIST_UPATED: onProfileListUpdated(); break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            reloadTables();
            break;
        case EVENT_CHANNEL_USER_BLOCKED: {
            const auto blocked = std::dynamic_pointer_cast<const BlockedChannelUsersEvent>(event);
            // Events about other users are ignored. The channel entry's name is compared when
            // there is one, otherwise username, without regard to case.
            if (blocked && text::equalsIgnoreCase(blocked->user(), channelUser_ ? channelUser_->name() : username)) {
                configureTables();
                adjustTableSize();
            }
            break;
        }
        default: break;
    }
}

void UserProfileViewController::onProfileListUpdated() {
    const auto profiles = Tovik::getProfileList();
    // In these three modes aUser_ may be a User made or marked by an init function, so the profile
    // from the list is attached to it here.
    if ((isContactRequest_ || isChannelEntry_ || isContactAddRequest_) && profiles && aUser_) {
        if (const auto cached = profiles->getUserProfile(username)) aUser_->setProfile(cached);
    }
    const auto attached = aUser_ ? std::dynamic_pointer_cast<UserProfile>(aUser_->profile()) : nullptr;
    // Without an attached profile the old aProfile is kept, so it does not become null and the
    // calls below can read it.
    if (attached) aProfile = attached;
    setProfilePicture();
    configureTables();
    // The updated profile may point to another greeting, so the stored one is dropped and the next
    // play downloads it again.
    receivedMp3.clear();
    adjustTableSize();
    // Comes last, as the new rows may have changed the height of the actions table, on which the
    // place of the text and the information table depends.
    setUserDescription(aProfile->about());
}

}  // namespace tovik
