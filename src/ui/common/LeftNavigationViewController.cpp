/*
 * Runs the left menu: a profile header, a table in four sections, and the choice of root screen
 * beside it. setTableArray rebuilds the rows under one lock per section, and fillCell writes them
 * into a small pool of cells. Taps and default choices meet in selectControllerAtIndexPath, which
 * reuses or replaces the container's root. Hub events arrive in onEvent and refresh status, rows
 * or profile; a finished sign-out also completes a parked account switch. Rows must exist before a
 * default screen is chosen, because it is found by row type.
 */
#include "ui/account/SignInViewController.h"
#include "ui/common/LeftNavigationViewController.h"

#include <algorithm>

#include "app/TovikAppDelegate.h"
#include "audio/AudioHelperEx.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "ptt/BlueToothLE.h"
#include "ptt/PTTController.h"
#include "signin/AccountManager.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/RootScreenChoice.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {

using kit::ui::IndexPath;

namespace {

// ClientErrorCode values that ask for the credentials again.
constexpr int kErrorBadUsername = 1;
constexpr int kErrorBadPassword = 2;
constexpr int kErrorNoLoginServer = 42;
// BleEvent values after which the find row may come or go.
constexpr int kBleConnected = 7;
constexpr int kBleDisconnected = 9;
// How many cells each section keeps.
constexpr size_t kCellsPerSection[4] = {2, 2, 4, 3};

double screenWidth() { return kit::Screen::bounds().width(); }

bool sameText(const std::string& a, const std::string& b) { return StringHelper::safeCompareIgnoreCase(a, b); }

// Walks the stack in its own order and returns the first match, derived classes included; a null
// stack gives null.
template <class Screen>
std::shared_ptr<Screen> firstOfClass(const std::shared_ptr<kit::ui::NavigationController>& stack) {
    if (!stack) return nullptr;
    for (const auto& screen : stack->viewControllers()) {
        if (auto found = std::dynamic_pointer_cast<Screen>(screen)) return found;
    }
    return nullptr;
}

// Looks through a navigation controller to the screen on its top; any other root, null included,
// is returned as it is.
std::shared_ptr<kit::ui::ViewController> topOf(const std::shared_ptr<kit::ui::ViewController>& root) {
    if (auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(root)) return stack->topViewController();
    return root;
}

}  // namespace

// Covers a menu destroyed while still on screen, when viewDidDisappear has not removed the
// observer.
LeftNavigationViewController::~LeftNavigationViewController() {
    if (audioObserver_) kit::ui::NotificationCenter::defaultCenter().removeObserver(*audioObserver_);
}

// Works just while a shared pointer owns the menu: shared_from_this throws otherwise, so this must
// not be called from the constructor or destructor.
std::shared_ptr<LeftNavigationViewController> LeftNavigationViewController::self() {
    return std::static_pointer_cast<LeftNavigationViewController>(shared_from_this());
}

std::shared_ptr<Slydeck> LeftNavigationViewController::container() {
    return TovikAppDelegate::sharedInstance().menuController();
}

void LeftNavigationViewController::dismissPresented(bool animated) {
    // With nothing presented a dismissal would take the container itself.
    const auto deck = container();
    if (deck->presentedViewController()) deck->dismissViewControllerAnimated(animated);
}

// ---- Views --------------------------------------------------------------------------------

std::shared_ptr<LeftNavigationLayout> LeftNavigationViewController::makeLayout() {
    // Frames are worked out for the screen's width w. With w = 320 the header is 270 wide, the
    // name runs from x 80 to 220, the arrow covers 233 to 257 and the big button covers 75 to 270.
    // viewDidLoad sets the main widths again, as a registered layout can come with others.
    const kit::Rect screen = kit::Screen::bounds();
    const double w = screen.width();
    const double h = screen.height();
    const double headerHeight = 80;
    auto layout = std::make_shared<LeftNavigationLayout>();
    layout->setFrame({0, 0, w, h});
    layout->headerView = std::make_shared<kit::ui::View>();
    layout->headerView->setFrame({0, 0, w - 50, headerHeight});
    layout->imageProfile = std::make_shared<kit::ui::ImageView>();
    layout->imageProfile->setFrame({10, 10, 60, 60});
    layout->labelUser = std::make_shared<kit::ui::Label>();
    layout->labelUser->setFrame({80, 18, w - 180, 21});
    layout->labelUser->font = kit::Font::boldSystemFont(17);
    layout->labelStatus = std::make_shared<kit::ui::Label>();
    layout->labelStatus->setFrame({80, 42, w - 180, 18});
    layout->labelStatus->font = kit::Font::systemFont(13);
    layout->labelMeshNetwork = std::make_shared<kit::ui::Label>();
    layout->labelMeshNetwork->setFrame({80, 60, w - 180, 14});
    layout->labelMeshNetwork->font = kit::Font::systemFont(11);
    layout->spinnerSigninSignout = std::make_shared<kit::ui::ActivityIndicatorView>();
    layout->spinnerSigninSignout->setFrame({w - 82, 30, 20, 20});
    layout->buttonAccounts = std::make_shared<kit::ui::Button>();
    layout->buttonAccounts->setFrame({w - 87, 50, 24, 24});
    layout->buttonAccounts->setImage(ThemeSettings::imageNamed("nav_arrow_down.png"), kit::ui::ControlState::Normal);
    layout->buttonAll = std::make_shared<kit::ui::Button>();
    layout->buttonAll->setFrame({75, 0, w - 125, headerHeight});
    layout->buttonProfile = std::make_shared<kit::ui::Button>();
    layout->buttonProfile->setFrame({10, 10, 60, 60});
    // The order stacks the parts. buttonAll comes after the labels and arrow and so lies over
    // them, which makes a tap in the header right of the picture open the accounts; buttonProfile
    // comes last, over the picture.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             layout->imageProfile, layout->labelUser, layout->labelStatus, layout->labelMeshNetwork,
             layout->spinnerSigninSignout, layout->buttonAccounts, layout->buttonAll, layout->buttonProfile}) {
        layout->headerView->addSubview(part);
    }
    // Two rival placements of the name: 18 points from the top, leaving room for the status, or
    // centred. In an 80 point header a centred 21 point name starts at 29.5. adjustUserDetails
    // decides by priority which one wins.
    layout->constraintTextUserTop = kit::ui::LayoutConstraint::constraintWithItem(
        layout->labelUser, kit::ui::LayoutAttribute::Top, layout->headerView, kit::ui::LayoutAttribute::Top, 1, 18);
    layout->constraintTextUserCenter =
        kit::ui::LayoutConstraint::constraintWithItem(layout->labelUser, kit::ui::LayoutAttribute::CenterY,
                                                      layout->headerView, kit::ui::LayoutAttribute::CenterY, 1, 0);
    layout->headerView->addConstraint(layout->constraintTextUserTop);
    layout->headerView->addConstraint(layout->constraintTextUserCenter);
    // The name keeps its one line's height: held only by the two placements above,
    // it would stretch from the top one to the centre one and run into the status.
    layout->headerView->addConstraint(kit::ui::LayoutConstraint::constraintWithItem(
        layout->labelUser, kit::ui::LayoutAttribute::Height, nullptr, kit::ui::LayoutAttribute::NotAnAttribute, 1,
        layout->labelUser->frame().height()));
    layout->leftNavigation = std::make_shared<kit::ui::TableView>();
    layout->leftNavigation->setFrame({0, headerHeight + 1, w - 45, h - headerHeight - 1});
    layout->transparentView = std::make_shared<kit::ui::View>();
    layout->transparentView->setFrame({0, headerHeight + 1, w - 50, h - headerHeight - 1});
    layout->transparentView->backgroundColor = kit::Color::clearColor();
    layout->transparentView->userInteractionEnabled = false;
    layout->accountsGridView = std::make_shared<AccountsGridView>();
    // Parked a full screen height above its parent, which gridOpen reads as closed. It is not
    // added as a subview here; onButtonAccounts attaches it when it opens.
    layout->accountsGridView->setFrame({0, -h, w - 50, h - 30});
    layout->addSubview(layout->leftNavigation);
    // Added after the table so that the opened grid covers the rows, and before the header so that
    // the header stays on top.
    layout->addSubview(layout->transparentView);
    layout->addSubview(layout->headerView);
    return layout;
}

void LeftNavigationViewController::registerNib() {
    kit::ui::NibRegistry::registerNib("LeftNavigationViewController", [] { return makeLayout(); });
}

void LeftNavigationViewController::loadView() {
    // A registered layout is preferred, but one without a table, header or grid is replaced by the
    // layout built in code, as the later code relies on these three.
    layout_ = kit::ui::NibRegistry::hasNib("LeftNavigationViewController")
                  ? kit::ui::NibRegistry::load<LeftNavigationLayout>("LeftNavigationViewController")
                  : nullptr;
    if (!layout_ || !layout_->leftNavigation || !layout_->headerView || !layout_->accountsGridView) {
        layout_ = makeLayout();
    }
    view_ = layout_;
}

void LeftNavigationViewController::viewDidLoad() {
    kit::ui::ViewController::viewDidLoad();
    auto& l = *layout_;
    const double w = screenWidth();
    firstTime_ = true;
    l.spinnerSigninSignout->hidden = true;
    visible_ = false;
    // Set until viewDidAppear, so that onAudioRouteChanged ignores route changes while the menu is
    // still coming up.
    viewInAppear_ = true;
    l.accountsGridView->setDelegate(std::static_pointer_cast<AccountsGridViewDelegate>(self()));
    // Backdated 100 seconds so that the first unforced setTableArray is not held back, given a
    // rebuild interval of no more than that. The forced call further down does not touch this
    // stamp.
    lastNotificationUpdate_ = kit::Clock::nowSinceReferenceDate() - 100;

    auto header = l.headerView->frame();
    l.headerView->setFrame({header.x(), header.y(), w - 50, header.height()});
    auto spinner = l.spinnerSigninSignout->frame();
    l.spinnerSigninSignout->setFrame({w - 82, spinner.y(), spinner.width(), spinner.height()});
    auto arrow = l.buttonAccounts->frame();
    l.buttonAccounts->setFrame({w - 87, arrow.y(), arrow.width(), arrow.height()});
    auto grid = l.accountsGridView->frame();
    l.accountsGridView->setFrame({grid.x(), grid.y(), w - 50, grid.height()});

    l.imageProfile->clipsToBounds = true;
    l.imageProfile->cornerRadius = 5;
    l.imageProfile->borderWidth = 1.3;
    l.imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    l.imageProfile->contentMode = kit::ui::ContentMode::ScaleAspectFill;
    l.labelMeshNetwork->textColor = ThemeSettings::getInfoHeaderDetailTextColor();
    l.labelMeshNetwork->hidden = true;

    // The 1-point line under the header.
    kit::ui::GradientLayer line;
    // Read again because the header was resized above; the line takes the new width and sits at y
    // = header height, in the one point gap that makeLayout leaves above the table.
    header = l.headerView->frame();
    line.frame = {0, header.height(), header.width(), 1};
    const kit::Color lineColor = ThemeSettings::getNavUserSeparatorColor().value_or(kit::Color::blackColor());
    line.colors = {lineColor, lineColor};
    l.headerView->sublayers.push_back(line);

    // The position in this list doubles as the UiStatus value: onlineStatusTextToUiStatus returns
    // it, and fillCell takes the last entry as offline. The images and detail texts below run in
    // parallel, so a new status has to go into the same place in all three lists.
    for (const char* key : {"status_available", "details_solo", "status_busy", "status_offline"}) {
        statusArray_.push_back(SystemHelper::localize(key));
    }
    statusImages_ = {"online.png", "solo.png", "busy.png", "offline.png"};
    for (const char* key : {"detail_available", "detail_solo", "detail_busy", "detail_offline"}) {
        statusDetail_.push_back(SystemHelper::localize(key));
    }
    for (const char* key : {"button_eye", "title_current", "nav_conversations", "nav_options"}) {
        sectionHeaders_.push_back(SystemHelper::localize(key));
    }

    activeAccount_ = AccountManager::getActiveAccount();
    allEvents_ = true;
    Tovik::getClient()->addListener(self());
    // Needed before the first reload, since adjustUserDetails takes the picture's address from
    // myProfile_.
    refreshProfile();

    l.leftNavigation->dataSource = self();
    l.leftNavigation->setDelegate(self());
    // Watches every touch on the table without taking any, to drop the row
    // selection of a touch beyond the menu's visible width.
    touchFilter_ = std::make_shared<kit::ui::TapGestureRecognizer>();
    touchFilter_->delegate = std::static_pointer_cast<kit::ui::GestureRecognizerDelegate>(self());
    l.leftNavigation->addGestureRecognizer(touchFilter_);

    setTableArray(true);
    {
        // loadCells fills just the sections that are empty, so clearing them here makes it build
        // new cells. It runs a little later; if the table asks for a cell before that,
        // getCachedCell runs it at once.
        std::lock_guard lock(cellsLock_);
        mainCells_.clear();
        currentCells_.clear();
        communicationCells_.clear();
        optionCells_.clear();
    }
    std::weak_ptr<LeftNavigationViewController> weak = self();
    kit::DispatchQueue::main()->after(kLoadCellsDelaySeconds, [weak] {
        if (auto menu = weak.lock()) menu->loadCells();
    });
    // Has to follow setTableArray: the default screen is picked by finding its row, and with no
    // rows nothing would be selected.
    setDefaultView(true);

    auto table = l.leftNavigation->frame();
    l.leftNavigation->setFrame({table.x(), table.y(), w - 45, table.height()});
    l.buttonAll->accessibilityLabel = SystemHelper::localize("accounts_title");
    l.buttonAll->addTarget([weak] {
        if (auto menu = weak.lock()) menu->onButtonAccounts();
    }, kit::ui::ControlEvent::TouchUpInside);
    l.buttonProfile->accessibilityLabel = SystemHelper::localize("title_update_profile");
    l.buttonProfile->addTarget([weak] {
        if (auto menu = weak.lock()) menu->onButtonProfile();
    }, kit::ui::ControlEvent::TouchUpInside);
    l.labelStatus->accessibilityValue = SystemHelper::localize("menu_change_message");
    // The arrow lies under buttonAll, which carries the label for the same action, so
    // accessibility skips the arrow.
    l.buttonAccounts->isAccessibilityElement = false;
    l.buttonAccounts->accessibilityElementsHidden = true;

    auto statusStrip = std::make_shared<kit::ui::View>();
    statusStrip->setFrame({0, 0, w, kit::ui::Window::kStatusBarHeight});
    statusStrip->backgroundColor = kit::Color::blackColor();
    view()->addSubview(statusStrip);
    SystemHelper::adjustForStatusbar(l.headerView.get(), false);
    SystemHelper::adjustForStatusbar(l.leftNavigation.get(), true);
    SystemHelper::adjustForStatusbar(l.transparentView.get(), true);
}

void LeftNavigationViewController::viewWillAppear(bool animated) {
    kit::ui::ViewController::viewWillAppear(animated);
    Tovik::setVisibleScreen(kVisibleScreenCode);
    viewInAppear_ = true;
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true, true);
    allEvents_ = true;
    updateThemeDetails();
    refreshProfile();
    if (!myProfile_ && activeAccount_) Tovik::getClient()->getUserProfileMetaData(activeAccount_->username());
    // One observer at a time: a second appearance without a disappearance in between logs the fact
    // and keeps the first, where a second registration would overwrite the token needed to remove
    // it.
    if (audioObserver_) {
        TLOG_ERROR("LeftNavigation: Audio observer already added");
    } else {
        std::weak_ptr<LeftNavigationViewController> weak = self();
        audioObserver_ = kit::ui::NotificationCenter::defaultCenter().addObserver(
            kAudioRouteChanged, [weak](const kit::ui::Notification&) {
                if (auto menu = weak.lock()) menu->onAudioRouteChanged();
            });
        ++iObserverAdded_;
    }
    adjustUserDetails();
    if (animated) loadCells();
    // Unforced, so it may return without doing anything inside the rebuild interval; the reload at
    // the end therefore runs in any case, after updateStatus has set the status text the rows
    // show.
    setTableArray();
    updateStatus();
    layout_->leftNavigation->reloadData();
}

void LeftNavigationViewController::viewDidAppear(bool animated) {
    kit::ui::ViewController::viewDidAppear(animated);
    visible_ = true;
    TovikAppDelegate::sharedInstance().setLeftNavigationVisible(true);
    // Done on the first appearance alone, because setting y to -h later would push an open grid
    // back to its closed place without the closing animation.
    if (firstTime_) {
        const double h = view()->bounds().height();
        auto& l = *layout_;
        const auto area = l.transparentView->frame();
        l.transparentView->setFrame({area.x(), area.y(), screenWidth() - 50, h + 53});
        const auto grid = l.accountsGridView->frame();
        l.accountsGridView->setFrame({grid.x(), -h, grid.width(), h - 30});
        if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(true, false);
        firstTime_ = false;
    }
    viewInAppear_ = false;
}

void LeftNavigationViewController::viewWillDisappear(bool animated) {
    kit::ui::ViewController::viewWillDisappear(animated);
    // From here list, pending message and profile events are ignored by onEvent; viewWillAppear
    // makes up for them by refreshing the profile and asking for the rows anew.
    allEvents_ = false;
    if (!layout_->accountsGridView->keepVisible && gridOpen()) onButtonAccounts();
}

void LeftNavigationViewController::viewDidDisappear(bool animated) {
    kit::ui::ViewController::viewDidDisappear(animated);
    visible_ = false;
    TovikAppDelegate::sharedInstance().setLeftNavigationVisible(false);
    if (Tovik::smartAudioSession()) AudioHelperEx::instance().activateAudio(false, false);
    if (!audioObserver_) {
        TLOG_ERROR("LeftNavigation: Audio observer has not been added");
        return;
    }
    kit::ui::NotificationCenter::defaultCenter().removeObserver(*audioObserver_);
    audioObserver_.reset();
    --iObserverAdded_;
}

void LeftNavigationViewController::didReceiveMemoryWarning() {
    TLOG_ERROR("[LNC] didReceiveMemoryWarning - Freeing resources");
    TovikAppDelegate::sharedInstance().report_memory();
    // Spent by the next setDefaultView, which then moves to another list screen so that the held
    // ones can be released.
    memoryWarning_ = true;
    if (auto profiles = Tovik::getProfileList()) profiles->clearRequestedProfiles();
}

void LeftNavigationViewController::onAudioRouteChanged() {
    // Route changes during appearance are skipped, as viewWillAppear reloads the table itself.
    // Others go through the main queue, and the weak pointer drops the reload if the menu has gone
    // by then.
    if (viewInAppear_.load()) return;
    std::weak_ptr<LeftNavigationViewController> weak = self();
    kit::DispatchQueue::main()->async([weak] {
        if (auto menu = weak.lock()) menu->reloadData();
    });
}

void LeftNavigationViewController::updateThemeDetails() {
    auto& l = *layout_;
    l.accountsGridView->updateThemeDetails();
    l.accountsGridView->backgroundColor = ThemeSettings::getAccountGridBackgroundColor();
    l.leftNavigation->backgroundColor = ThemeSettings::getNavTableColor();
    const kit::Color line = ThemeSettings::getNavUserSeparatorColor().value_or(kit::Color::blackColor());
    // Both colours are the same, so the gradient layer draws a flat line. The loop recolours each
    // sublayer of the header, so a layer added for another purpose would be recoloured as well.
    for (auto& layer : l.headerView->sublayers) layer.colors = {line, line};
    l.headerView->backgroundColor = ThemeSettings::getNavUserBackgroundColor();
    l.labelStatus->textColor = ThemeSettings::getNavAccountTitleColor();
    l.labelUser->textColor = ThemeSettings::getNavAccountTitleColor();
    l.labelMeshNetwork->textColor = ThemeSettings::getInfoHeaderDetailTextColor();
    view()->backgroundColor = ThemeSettings::getNavCellBackgroundColor();
}

void LeftNavigationViewController::refreshProfile() {
    auto profiles = Tovik::getProfileList();
    myProfile_ = profiles ? profiles->getUserProfile(AccountManager::getFullName()) : nullptr;
}

void LeftNavigationViewController::adjustUserDetails() {
    auto& l = *layout_;
    l.imageProfile->hidden = false;
    const std::string text = Tovik::getClient()->getCustomStatusText();
    const bool empty = text.empty();
    // The two values swap which placement of the name wins: near the top when there is a status
    // text under it, centred when there is none. Both stay below Auto Layout's required 1000, so
    // the weaker constraint gives way instead of conflicting.
    l.constraintTextUserTop->setPriority(empty ? 500 : 999);
    l.constraintTextUserCenter->setPriority(empty ? 999 : 500);
    l.labelStatus->hidden = empty;
    const auto placeholder = ThemeSettings::imageNamed("UserPlaceholder.png");
    // Also without an address: a picture of the last account still on its way is
    // called off, or it would land in this account's header.
    kit::ui::ImageLoading::setImageWithURL(l.imageProfile, myProfile_ ? myProfile_->pictureThumbnailUrl() : "",
                                           placeholder);
    l.labelStatus->text = text;
    const auto account = AccountManager::getActiveAccount();
    l.labelUser->text = account ? account->username() : std::string();
    if (account && account->mesh()) {
        l.labelMeshNetwork->text = account->network();
        l.labelMeshNetwork->hidden = false;
    } else {
        l.labelMeshNetwork->hidden = true;
    }
}

// ---- Rows ---------------------------------------------------------------------------------

std::vector<std::shared_ptr<LeftTableEntry>>& LeftNavigationViewController::itemsOf(int section) {
    // Hands out the list itself without locking, so callers hold itemsLockOf for the same section.
    // The default branch takes any other number as options, which is why the range 0 to 3 is
    // checked first where the number comes from outside.
    switch (section) {
        case SectionMain: return mainItems_;
        case SectionCurrent: return currentItems_;
        case SectionCommunications: return communicationItems_;
        default: return optionItems_;
    }
}

std::mutex& LeftNavigationViewController::itemsLockOf(int section) const {
    switch (section) {
        case SectionMain: return mainItemsLock_;
        case SectionCurrent: return currentItemsLock_;
        case SectionCommunications: return communicationItemsLock_;
        default: return optionItemsLock_;
    }
}

std::vector<std::shared_ptr<NavigationTableViewCell>>& LeftNavigationViewController::cellsOf(int section) {
    switch (section) {
        case SectionMain: return mainCells_;
        case SectionCurrent: return currentCells_;
        case SectionCommunications: return communicationCells_;
        default: return optionCells_;
    }
}

std::vector<std::shared_ptr<LeftTableEntry>> LeftNavigationViewController::items(int section) const {
    if (section < 0 || section > 3) return {};
    // Copies the list under its lock, so the caller can walk it while setTableArray rebuilds the
    // original. The entries are shared, not copied. The lock is a plain std::mutex, so the caller
    // must not already hold it.
    std::lock_guard lock(itemsLockOf(section));
    return const_cast<LeftNavigationViewController*>(this)->itemsOf(section);
}

std::shared_ptr<NavigationTableViewCell> LeftNavigationViewController::cachedCell(int section, size_t row) const {
    if (section < 0 || section > 3) return nullptr;
    std::lock_guard lock(cellsLock_);
    const auto& cells = const_cast<LeftNavigationViewController*>(this)->cellsOf(section);
    return row < cells.size() ? cells[row] : nullptr;
}

void LeftNavigationViewController::setTableArray(bool force) {
    if (!force) {
        const double now = kit::Clock::nowSinceReferenceDate();
        // An unforced call inside the interval is dropped, not postponed. A forced call skips the
        // check and leaves the stamp alone, so an unforced one right after it can still rebuild.
        if (now - lastNotificationUpdate_ < kRebuildIntervalSeconds) return;
        lastNotificationUpdate_ = now;
    }
    const auto& hub = Tovik::getClient();
    {
        // Each section is rebuilt in its own scope, so its lock is free again before reloadData:
        // the table's callbacks take the same locks, and locking a std::mutex twice on one thread
        // is undefined.
        std::lock_guard lock(mainItemsLock_);
        mainItems_.clear();
        mainItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("details_speaker"), LeftRowAudio,
                                                              "nav_speaker_on.png"));
        mainItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("menu_change_status"),
                                                              LeftRowStatus, "online.png"));
    }
    {
        std::lock_guard lock(currentItemsLock_);
        currentItems_.clear();
        // Without a last contact or a sign-in the section stays empty, and
        // heightForHeaderInSection then gives its bar no height.
        if (AccountManager::getLastContact() && hub->signedIn()) {
            currentItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("title_current"),
                                                                     LeftRowCurrent, "nav_microphone.png"));
        }
    }
    {
        std::lock_guard lock(communicationItemsLock_);
        communicationItems_.clear();
        communicationItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("title_recents"),
                                                                       LeftRowRecents, "nav_recents.png"));
        communicationItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("title_contacts"),
                                                                       LeftRowContacts, "nav_user.png"));
        communicationItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("title_channels"),
                                                                       LeftRowChannels, "nav_channel.png"));
    }
    {
        std::lock_guard lock(optionItemsLock_);
        optionItems_.clear();
        const auto buttons = Tovik::getBlueToothLe();
        const auto peripheral = buttons ? buttons->getConnectedPeripheral() : nullptr;
        // The find row comes first when present, which moves the options row from 0 to 1. Code
        // that needs a certain row therefore looks for its rowType and not its position.
        if (peripheral && BlueToothLE::isPeripheralConnected(peripheral) &&
            sameText(peripheral->name(), kFindButtonName)) {
            optionItems_.push_back(LeftTableEntry::initWithCellName(SystemHelper::localize("options_find_button"),
                                                                    LeftRowFindButton, "nav_find_button.png"));
        }
        optionItems_.push_back(
            LeftTableEntry::initWithCellName(SystemHelper::localize("nav_options"), LeftRowOptions, "nav_settings.png"));
    }
    reloadData();
}

void LeftNavigationViewController::refresh() {
    // First, as the status row is filled from statusSelectionText_, which updateStatus sets.
    updateStatus();
    setTableArray();
}

void LeftNavigationViewController::reloadData() {
    if (!layout_) return;
    adjustUserDetails();
    layout_->leftNavigation->reloadData();
}

void LeftNavigationViewController::loadCells() {
    {
        std::lock_guard lock(cellsLock_);
        for (int section = 0; section < 4; ++section) {
            auto& cells = cellsOf(section);
            // Sections that already have cells keep them, so a repeated call just refills the
            // cells below. The pool holds 2, 2, 4 and 3 cells against at most 2, 1, 3 and 2 rows;
            // a section that grows past its pool would get blank cells for the extra rows.
            if (!cells.empty()) continue;
            for (size_t i = 0; i < kCellsPerSection[section]; ++i) {
                auto cell = kit::ui::NibRegistry::hasNib(NavigationTableViewCell::kNibName)
                                ? kit::ui::NibRegistry::load<NavigationTableViewCell>(NavigationTableViewCell::kNibName)
                                : nullptr;
                if (!cell) {
                    cell = NavigationTableViewCell::makeCell();
                    cell->awakeFromNib();
                }
                cell->delegate = self();
                cells.push_back(cell);
            }
        }
    }
    // Every cell filled before it is first shown.
    auto& table = *layout_->leftNavigation;
    // Calls the data source methods directly; each fills its pooled cell as a side effect and the
    // returned pointer is not needed. At this point mainCells_ is filled, so getCachedCell does
    // not call back into loadCells.
    for (int section = 0; section < 4; ++section) {
        const int64_t rows = numberOfRowsInSection(table, section);
        for (int64_t row = 0; row < rows; ++row) cellForRowAtIndexPath(table, IndexPath{section, row});
    }
}

std::shared_ptr<NavigationTableViewCell> LeftNavigationViewController::getCachedCell(IndexPath indexPath) {
    // When this call finds the pool empty, loadCells and the fills it triggers lock cellsLock_
    // again on the same thread, so the lock has to be a recursive one. selectController, which
    // holds it while selecting, relies on this too.
    std::lock_guard lock(cellsLock_);
    if (mainCells_.empty()) loadCells();
    auto& cells = cellsOf(static_cast<int>(indexPath.section));
    const auto row = static_cast<size_t>(indexPath.row);
    return row < cells.size() ? cells[row] : nullptr;
}

int64_t LeftNavigationViewController::numberOfRowsInSection(kit::ui::TableView&, int64_t section) {
    if (section < 0 || section > 3) return 0;
    std::lock_guard lock(itemsLockOf(static_cast<int>(section)));
    return static_cast<int64_t>(itemsOf(static_cast<int>(section)).size());
}

std::shared_ptr<kit::ui::TableViewCell> LeftNavigationViewController::cellForRowAtIndexPath(kit::ui::TableView&,
                                                                                            IndexPath indexPath) {
    // Cells are fixed to their position and not dequeued, so the same row gets the same object on
    // each reload. A row outside the pool gets a plain empty cell.
    auto cell = getCachedCell(indexPath);
    if (!cell) return std::make_shared<kit::ui::TableViewCell>();
    const auto rows = items(static_cast<int>(indexPath.section));
    const auto row = static_cast<size_t>(indexPath.row);
    // The rows may have been rebuilt since the table counted them, so the index is checked again;
    // a cell whose entry is gone keeps its old content.
    if (row < rows.size() && rows[row]) fillCell(*cell, *rows[row]);
    return cell;
}

void LeftNavigationViewController::fillCell(NavigationTableViewCell& cell, const LeftTableEntry& entry) {
    const auto& hub = Tovik::getClient();
    auto* config = TovikConfig::get();
    cell.labelText->text = entry.cellName();
    cell.iconLeft->image = ThemeSettings::imageNamed(entry.imageName());
    // A cell can change its row type between reloads, as the first options cell does when the find
    // button connects, so text, colours and accessory are set to their defaults before the switch
    // adjusts them.
    cell.labelRight->text.clear();
    cell.labelText->textColor = ThemeSettings::getNavTableTextColor();
    cell.labelRight->textColor = ThemeSettings::getNavTableTextColor();
    cell.selectionStyle = kit::ui::TableViewCellSelectionStyle::Default;
    cell.setAccessoryType(kit::ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell.tintColor = ThemeSettings::getNavTableAccessoryColor();
    auto badge = [&cell](int64_t count) {
        if (count > 0) {
            cell.setBadgeText(SystemHelper::stringCountForBadge(count));
        } else {
            cell.labelBadge->hidden = true;
        }
    };
    switch (entry.rowType) {
        case LeftRowAudio: {
            cell.iconLeft->image = ThemeSettings::imageNamed(AudioHelperEx::instance().speakerActive()
                                                                  ? "nav_speaker_on.png"
                                                                  : "nav_speaker_off.png");
            cell.setAccessoryType(kit::ui::TableViewCellAccessoryType::None);
            cell.setAudioSelection();
            const std::string route = AudioHelperEx::instance().getOutputRoute();
            if (!route.empty()) cell.labelText->text = route;
            cell.accessibilityIdentifier = "speaker";
            break;
        }
        case LeftRowStatus: {
            const bool signedIn = hub->signedIn();
            // Signed out, the last list entry, offline, is shown whatever the stored text says.
            // Signed in, the text is turned back into an index: busy gives 2, and with it
            // busy.png.
            const size_t status = signedIn ? static_cast<size_t>(onlineStatusTextToUiStatus(statusSelectionText_))
                                           : statusArray_.size() - 1;
            cell.labelRight->text = statusArray_[status];
            cell.iconLeft->image = ThemeSettings::imageNamed(statusImages_[status]);
            cell.setItemMode();
            cell.accessibilityIdentifier = "status";
            break;
        }
        case LeftRowCurrent: {
            const auto last = AccountManager::getLastContact();
            cell.labelText->text = last ? last->displayName() : std::string();
            cell.setItemMode();
            cell.accessibilityIdentifier = "current";
            break;
        }
        case LeftRowRecents: {
            const auto list = hub->getContactList();
            badge(list ? list->getPendingMessagesCount() : 0);
            cell.setItemMode();
            cell.accessibilityIdentifier = "recents";
            break;
        }
        case LeftRowContacts:
            badge(config && config->allowIncomingContacts() ? Tovik::getContactRequestCount() : 0);
            cell.setItemMode();
            cell.accessibilityIdentifier = "contacts";
            break;
        case LeftRowChannels:
            badge(config && config->allowIncomingChannels() ? hub->channelInviteCount() : 0);
            cell.setItemMode();
            cell.accessibilityIdentifier = "channels";
            break;
        case LeftRowOptions:
            cell.setItemMode();
            cell.accessibilityIdentifier = "options";
            break;
        case LeftRowFindButton:
            cell.setAccessoryType(kit::ui::TableViewCellAccessoryType::None);
            cell.setItemMode();
            cell.accessibilityIdentifier = "find_button";
            break;
        default: break;
    }
}

// ---- Table layout -------------------------------------------------------------------------

std::optional<std::string> LeftNavigationViewController::titleForHeaderInSection(kit::ui::TableView&,
                                                                                int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= sectionHeaders_.size()) return std::nullopt;
    return sectionHeaders_[static_cast<size_t>(section)];
}

std::optional<double> LeftNavigationViewController::heightForRowAtIndexPath(kit::ui::TableView&,
                                                                           IndexPath indexPath) {
    const auto rows = items(static_cast<int>(indexPath.section));
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < rows.size() && rows[row]->rowType == LeftRowAudio) return kAudioRowHeight;
    return kRowHeight;
}

std::shared_ptr<kit::ui::View> LeftNavigationViewController::viewForHeaderInSection(kit::ui::TableView& table,
                                                                                   int64_t) {
    auto bar = std::make_shared<kit::ui::View>();
    bar->setFrame({0, 0, table.bounds().width(), kSectionBarHeight});
    bar->borderColor = kit::Color::clearColor();
    bar->borderWidth = 1;
    const kit::Color color = ThemeSettings::getNavTableHeaderColor().value_or(kit::Color::blackColor());
    auto gradient = SystemHelper::createGradient(color, color);
    gradient.frame = bar->bounds();
    gradient.startPoint = {0, 0.5};
    gradient.endPoint = {1, 0.5};
    bar->sublayers.push_back(gradient);
    return bar;
}

std::optional<double> LeftNavigationViewController::heightForHeaderInSection(kit::ui::TableView& table,
                                                                            int64_t section) {
    // An empty current section loses its bar, or two bars would stand one above the other.
    if (section == SectionCurrent && numberOfRowsInSection(table, section) == 0) return 0.0;
    return kSectionBarHeight;
}

std::shared_ptr<kit::ui::View> LeftNavigationViewController::viewForFooterInSection(kit::ui::TableView&, int64_t) {
    return std::make_shared<kit::ui::View>();
}

std::optional<double> LeftNavigationViewController::heightForFooterInSection(kit::ui::TableView&, int64_t section) {
    return section == SectionOptions ? 1.0 : 0.0;
}

void LeftNavigationViewController::willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell,
                                                   IndexPath indexPath) {
    const auto rows = items(static_cast<int>(indexPath.section));
    const auto row = static_cast<size_t>(indexPath.row);
    const bool audio = row < rows.size() && rows[row]->rowType == LeftRowAudio;
    cell.backgroundColor = audio ? ThemeSettings::getNavTableColor() : ThemeSettings::getNavCellBackgroundColor();
}

bool LeftNavigationViewController::shouldReceiveTouch(kit::ui::GestureRecognizer&, const kit::ui::Touch& touch) {
    // The menu shows W - 50 points; the Part's fixed 280 would swallow taps on the
    // right of the rows on wider screens, so the limit follows the width.
    const auto landed = touch.view.lock();
    const double x = landed ? landed->locationOfTouch(touch).x : touch.location.x;
    // Notes whether the touch fell too far right, for didSelectRowAtIndexPath to read. Returning
    // false keeps the recognizer out of the touch, so the table handles it as usual.
    ignoreRowSelect_ = x > screenWidth() - kIgnoreTouchFromRight;
    return false;
}

void LeftNavigationViewController::didSelectRowAtIndexPath(kit::ui::TableView& table, IndexPath indexPath) {
    if (ignoreRowSelect_) {
        table.deselectRowAtIndexPath(indexPath, false);
        return;
    }
    selectControllerAtIndexPath(indexPath);
}

// ---- Status -------------------------------------------------------------------------------

void LeftNavigationViewController::updateStatus() {
    const auto& hub = Tovik::getClient();
    if (layout_) {
        std::lock_guard lock(spinnerLock_);
        auto& spinner = *layout_->spinnerSigninSignout;
        // The spinner's hidden flag serves as its state, so repeated events during one sign-in do
        // not start it twice, nor stop it twice afterwards.
        if (hub->signingOut() || hub->signingIn()) {
            if (spinner.hidden) {
                spinner.hidden = false;
                spinner.startAnimating();
            }
        } else if (!spinner.hidden) {
            spinner.hidden = true;
            spinner.stopAnimating();
        }
    }
    // The status is kept as localized text and turned back into an index by comparison; it must be
    // set before the rows are filled.
    statusSelectionText_ = onlineToUiStatusText(hub->getOnlineStatus(), hub->solo());
    if (const auto& button = navigationItem()->rightBarButtonItem()) button->enabled = hub->signedIn();
}

std::string LeftNavigationViewController::onlineToUiStatusText(int contactStatus, bool soloConfigured) {
    // 2 and 3 both read as busy, and solo matters just for 1: status 1 with solo on gives the solo
    // text, while status 2 with solo on stays busy. An unknown value reads as available.
    switch (contactStatus) {
        case 2:
        case 3: return SystemHelper::localize("status_busy");
        case 0: return SystemHelper::localize("status_offline");
        case 1: return SystemHelper::localize(soloConfigured ? "details_solo" : "status_available");
        default: return SystemHelper::localize("status_available");
    }
}

int LeftNavigationViewController::onlineStatusTextToUiStatus(const std::string& text) const {
    // The first match wins, so the four texts have to differ in each language by more than case. A
    // text that matches none of them counts as available.
    for (size_t i = 0; i < statusArray_.size(); ++i) {
        if (sameText(text, statusArray_[i])) return static_cast<int>(i);
    }
    return UiStatusAvailable;
}

// Solo has no contact status of its own: it goes out as 1 and is told apart by the solo flag.
// Picking solo thus sets 1 and solo, and onlineToUiStatusText turns that pair back into the solo
// text.
int LeftNavigationViewController::uiStatusToContactStatus(int uiStatus) {
    switch (uiStatus) {
        case UiStatusBusy: return 2;
        case UiStatusOffline: return 0;
        default: return 1;
    }
}

void LeftNavigationViewController::showStatusSelection() {
    auto screen = SelectionViewController::init();
    screen->selection = Tovik::getClient()->signedIn() ? onlineStatusTextToUiStatus(statusSelectionText_)
                                                       : UiStatusOffline;
    screen->delegate = std::static_pointer_cast<SelectionViewDelegate>(self());
    screen->arraySelections = statusArray_;
    screen->arrayImages = statusImages_;
    screen->arrayDetailText = statusDetail_;
    screen->title = SystemHelper::localize("menu_change_status");
    screen->showCancel = true;
    presentInNavigation(screen);
}

void LeftNavigationViewController::presentInNavigation(const std::shared_ptr<kit::ui::ViewController>& screen) {
    container()->presentViewController(SafeNavigationController::initWithRootViewController(screen), true);
}

void LeftNavigationViewController::selectionViewController(SelectionViewController& screen, int statusSelection) {
    dismissPresented(true);
    processStatusSelection(statusSelection);
    screen.delegate.reset();
}

void LeftNavigationViewController::signOut() { Tovik::getClient()->signOut(); }

void LeftNavigationViewController::processStatusSelection(int index) {
    const auto& hub = Tovik::getClient();
    // A cancelled choice changes no status; it just stores activeAccount_ as the active account
    // again and reloads.
    if (index != SelectionViewDelegate::kCancelled) {
        activeAccount_ = AccountManager::getActiveAccount();
        // Cleared first and set again below just for solo, so leaving solo for another status,
        // offline included, does not leave the old mode behind.
        if (activeAccount_) activeAccount_->setSoloMode(false);
        const bool known = index >= 0 && static_cast<size_t>(index) < statusArray_.size();
        if (known) statusSelectionText_ = statusArray_[static_cast<size_t>(index)];
        const int u = known ? onlineStatusTextToUiStatus(statusSelectionText_) : index;
        const int s = uiStatusToContactStatus(u);
        if (u == UiStatusOffline) {
            if (hub->signedIn()) signOut();
            hub->setOnlineStatus(0);
            // The stored 0 also tells activateAccount later to keep this account signed out when
            // it is switched to.
            if (activeAccount_) activeAccount_->setOnlineStatus(0);
        } else {
            if (u == UiStatusAvailable || u == UiStatusSolo || u == UiStatusBusy) {
                hub->setOnlineStatus(s);
                if (activeAccount_) {
                    activeAccount_->setOnlineStatus(s);
                    if (u == UiStatusSolo) activeAccount_->setSoloMode(true);
                }
            } else {
                TLOG_ERROR("[LNC] invalid status");
            }
            // Choosing an online status while signed out also signs in. The status has been stored
            // by now, so it is in place when autoSignIn runs.
            if (!hub->signedIn() && !hub->signingIn()) {
                TovikAppDelegate::sharedInstance().autoSignIn();
                showRootController();
            }
            // Runs for each choice but offline, so picking available or busy also switches the
            // hub's solo mode off.
            setSolo(index == UiStatusSolo);
        }
    }
    if (activeAccount_) AccountManager::setActiveAccount(activeAccount_);
    reloadData();
}

void LeftNavigationViewController::setSolo(bool solo) {
    const auto& hub = Tovik::getClient();
    hub->setSolo(solo);
    if (!solo) return;
    if (auto last = AccountManager::getLastContact()) hub->setActiveContact(last);
}

// ---- Selecting a row ----------------------------------------------------------------------

void LeftNavigationViewController::selectController(int rowType, int section) {
    std::lock_guard lock(cellsLock_);
    // Finds the row by type, since positions shift with the rows present. When no row has the type
    // nothing is selected; the current row, for one, is absent while signed out.
    const auto rows = items(section);
    for (size_t row = 0; row < rows.size(); ++row) {
        if (rows[row]->rowType == rowType) {
            selectControllerAtIndexPath(IndexPath{section, static_cast<int64_t>(row)});
            return;
        }
    }
}

void LeftNavigationViewController::selectControllerAtIndexPath(IndexPath indexPath) {
    // A call that comes in while a selection is still running is logged and dropped. No path below
    // may leave without clearing the flag, or the menu would stop reacting to its rows.
    if (inSelectController_) {
        TLOG_INFO("[LVNV] already selecting VC");
        return;
    }
    inSelectController_ = true;
    const auto deck = container();
    const auto root = deck->getRootController();
    const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(root);
    const auto top = topOf(root);
    // Taken before anything changes: the branches below judge the root, its top screen and its
    // depth as they were when the row was selected. A root that is no navigation controller has
    // depth 0.
    const size_t depth = stack ? stack->viewControllers().size() : 0;
    const auto rows = items(static_cast<int>(indexPath.section));
    const auto row = static_cast<size_t>(indexPath.row);
    std::shared_ptr<kit::ui::ViewController> newRoot;
    bool reuse = false;
    bool keepTop = false;

    // A list screen: the one in the root stack, else the held one, else a new one.
    auto listScreen = [&](auto& slot) {
        using Screen = typename std::remove_reference_t<decltype(slot)>::element_type;
        if (auto found = firstOfClass<Screen>(stack)) {
            reuse = true;
            if (!slot) {
                slot = found;
                // Trace with the root stack holding contacts and a talk screen, and contactsView_
                // empty: tapping Contacts adopts the list found, and as the top is a talk at depth
                // 2, it stays. Tapping again finds contactsView_ set, so keepTop stays false and
                // the stack is popped to the list.
                keepTop = std::dynamic_pointer_cast<TalkViewController>(top) != nullptr && depth == 2;
            }
        } else {
            if (!slot) slot = std::make_shared<Screen>();
            newRoot = SafeNavigationController::initWithRootViewController(slot);
        }
        // Must come before the resets: it reads the offsets from the held screens, and the two let
        // go below could no longer give theirs. Afterwards one list screen at most is held.
        saveTableViewOffsets();
        if constexpr (!std::is_same_v<Screen, RecentsViewController>) recentsView_.reset();
        if constexpr (!std::is_same_v<Screen, ContactsViewController>) contactsView_.reset();
        if constexpr (!std::is_same_v<Screen, ChannelViewController>) channelsView_.reset();
    };

    if (row < rows.size() && rows[row]) {
        switch (rows[row]->rowType) {
            case LeftRowAudio:
                if (auto cell = getCachedCell(indexPath)) cell->showMpVolumeView();
                break;
            case LeftRowStatus: showStatusSelection(); break;
            case LeftRowFindButton:
                if (auto buttons = Tovik::getBlueToothLe()) buttons->alertTovikButton();
                break;
            case LeftRowOptions: {
                auto settings = std::make_shared<SettingsViewController>();
                settings->delegate = std::static_pointer_cast<SettingsViewDelegate>(self());
                presentInNavigation(settings);
                break;
            }
            case LeftRowRecents: listScreen(recentsView_); break;
            case LeftRowContacts: listScreen(contactsView_); break;
            case LeftRowChannels: listScreen(channelsView_); break;
            case LeftRowCurrent:
                // A talk screen alone in the stack is kept as it is. With a list below it the
                // depth is 2, and a fresh talk with the last contact becomes the new root. Without
                // a last contact the root does not change.
                if (std::dynamic_pointer_cast<TalkViewController>(top) && depth == 1) {
                    reuse = true;
                    keepTop = true;
                } else if (auto last = AccountManager::getLastContact()) {
                    auto talk = TalkViewController::initWithContact(last);
                    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
                    talk->setShowSlideMenuButton(true);
                    newRoot = SafeNavigationController::initWithRootViewController(talk);
                }
                break;
            default: break;
        }
    }
    // A new root or a pop leaves the talk screen behind and so also leaves the subchannel; with
    // keepTop the talk goes on and the subchannel is kept. Rows that presented a screen set
    // neither newRoot nor reuse and skip both branches.
    if (newRoot) {
        PTTController::instance().exitSubchannel();
        deck->setRootController(newRoot, true);
    } else if (reuse && stack) {
        if (!keepTop) {
            stack->popToRootViewControllerAnimated(false);
            PTTController::instance().exitSubchannel();
        }
        deck->showRootController(true);
    }
    if (layout_) layout_->leftNavigation->deselectRowAtIndexPath(indexPath, false);
    inSelectController_ = false;
}

void LeftNavigationViewController::talkToContact(const std::shared_ptr<Contact>& contact) {
    // Makes the talk the whole stack, as the current row does, but without touching the held list
    // screens or the saved offsets.
    auto talk = TalkViewController::initWithContact(contact);
    talk->setDelegate(std::static_pointer_cast<TalkViewDelegate>(self()));
    talk->setShowSlideMenuButton(true);
    container()->setRootController(SafeNavigationController::initWithRootViewController(talk), true);
}

void LeftNavigationViewController::showRootController() {
    const auto deck = container();
    if (std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->getRootController())) {
        deck->showRootController(false);
    }
}

void LeftNavigationViewController::saveTableViewOffsets() {
    auto* config = TovikConfig::get();
    if (!config) return;
    if (contactsView_) config->setContactTableOffset(contactsView_->lastTableContentOffset());
    if (channelsView_) config->setChannelTableOffset(channelsView_->lastTableContentOffset());
    if (recentsView_) config->setRecentTableOffset(recentsView_->lastTableContentOffset());
}

// ---- The default root screen --------------------------------------------------------------

bool LeftNavigationViewController::setDefaultView(bool force) {
    // The result is true when the matter is settled here and false when a real screen is already
    // showing and was left alone; signInCompleted then brings that screen forward. The memory
    // warning comes first and holds even for an unforced call.
    if (memoryWarning_) {
        handleLowMemoryView();
        memoryWarning_ = false;
        return true;
    }
    auto& app = TovikAppDelegate::sharedInstance();
    if (AccountManager::getAccountList().empty()) {
        app.showWelcomeScreen();
        return true;
    }
    if (!force) {
        // Unforced, just the empty placeholder is replaced. If the hub is signed out the
        // placeholder stays, yet the answer is true, so signInCompleted would not bring it
        // forward.
        if (!std::dynamic_pointer_cast<EmptyViewController>(topOf(container()->getRootController()))) return false;
        if (!Tovik::getClient()->signedIn()) return true;
    }
    int rowType = LeftRowContacts;
    // The remembered screen's code is turned into a row type, contacts being the fallback. It is
    // cleared after use, so it decides one default at most.
    switch (defaultRootScreen(app.lastActiveScreen())) {
        case ChannelViewController::kScreenCode: rowType = LeftRowChannels; break;
        case RecentsViewController::kScreenCode: rowType = LeftRowRecents; break;
        default: break;
    }
    selectController(rowType, SectionCommunications);
    app.setLastActiveScreen(0);
    return true;
}

void LeftNavigationViewController::handleLowMemoryView() {
    // Chooses a list other than the one showing, so that the selection lets go of the held screens
    // of the other types. Recents goes to channels, channels and contacts go to recents, and
    // anything else to contacts.
    const auto top = topOf(container()->getRootController());
    int rowType = LeftRowContacts;
    if (std::dynamic_pointer_cast<RecentsViewController>(top)) {
        rowType = LeftRowChannels;
    } else if (std::dynamic_pointer_cast<ChannelViewController>(top) ||
               std::dynamic_pointer_cast<ContactsViewController>(top)) {
        rowType = LeftRowRecents;
    }
    selectController(rowType, SectionCommunications);
}

void LeftNavigationViewController::forceNewScreen() {
    // Leads to a different list from the top one after a theme change. From contacts, a talk or a
    // tab screen it goes to recents, but with no recents to show it goes to channels.
    const auto top = topOf(container()->getRootController());
    int rowType = LeftRowContacts;
    if (std::dynamic_pointer_cast<kit::ui::TabBarController>(top) || std::dynamic_pointer_cast<TalkViewController>(top) ||
        std::dynamic_pointer_cast<ContactsViewController>(top)) {
        rowType = Recents::getRecents().empty() ? LeftRowChannels : LeftRowRecents;
    } else if (std::dynamic_pointer_cast<ChannelViewController>(top)) {
        rowType = LeftRowRecents;
    } else if (std::dynamic_pointer_cast<RecentsViewController>(top)) {
        rowType = LeftRowChannels;
    }
    selectController(rowType, SectionCommunications);
}

// ---- Presented screens --------------------------------------------------------------------

void LeftNavigationViewController::settingsViewController(SettingsViewController&) {
    const auto deck = container();
    dismissPresented(true);
    auto* config = TovikConfig::get();
    // A tab bar screen in the root stack is replaced by the default screen when the config does
    // not allow image messages; with no config or with images allowed the root stays as it is.
    if (!config || config->allowImageMessage()) return;
    const auto stack = deck->rootViewController();
    if (stack && firstOfClass<kit::ui::TabBarController>(stack)) setDefaultView(true);
}

void LeftNavigationViewController::displayLogin(const std::shared_ptr<const ErrorEvent>& error) {
    const auto deck = container();
    // Repeated errors must not pile up sign-in screens, so one that is already presented stays,
    // with the error it was opened with.
    if (auto presented = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController())) {
        if (std::dynamic_pointer_cast<SignInViewController>(presented->topViewController())) return;
    }
    auto screen = SignInViewController::initWithAccount(activeAccount_, error);
    screen->delegate = std::static_pointer_cast<AccountScreensDelegate>(self());
    presentInNavigation(screen);
}

void LeftNavigationViewController::signInViewController(SignInViewController&, bool result,
                                                        const std::shared_ptr<AccountEntry>&) {
    const auto deck = container();
    dismissPresented(false);
    if (result) {
        showRootController();
        return;
    }
    // A sign-in that did not succeed ends back at the menu, with the hub told it is offline.
    deck->showLeftController(true);
    Tovik::getClient()->wentOffline();
}

void LeftNavigationViewController::talkViewController(TalkViewController& screen) {
    if (auto stack = navigationController()) stack->popViewControllerAnimated(true);
    screen.setDelegate({});
}

void LeftNavigationViewController::navigationCellSwitchToggle(NavigationTableViewCell& cell) {
    if (cell.tag != 1) return;
    AudioHelperEx::instance().activateSpeaker(cell.toggleSwitch->isOn());
    // The audio row's icon is chosen from speakerActive while the cell is filled, so it needs a
    // reload to show the change.
    reloadData();
}

// ---- Hub events ---------------------------------------------------------------------------

void LeftNavigationViewController::onEvent(const std::shared_ptr<const Event>& event) {
    if (!event) return;
    const auto& hub = Tovik::getClient();
    // List, message and notification events use the unforced setTableArray and may be dropped by
    // its interval. Completed sign-ins and sign-outs and status changes force a rebuild, as a
    // dropped one could leave, for example, the current row in place while signed out.
    switch (event->type()) {
        case EVENT_SIGN_IN_STARTED:
        case EVENT_SIGN_OUT_STARTED: updateStatus(); break;
        case EVENT_SIGN_IN_COMPLETED: signInCompleted(); break;
        case EVENT_ERROR: {
            updateStatus();
            const int code = event->errorCode();
            // These three codes open the sign-in screen; other errors just update the spinner and
            // status.
            if (code == kErrorBadUsername || code == kErrorBadPassword || code == kErrorNoLoginServer) {
                displayLogin(std::dynamic_pointer_cast<const ErrorEvent>(event));
            }
            break;
        }
        case EVENT_CONTACT_LIST_CHANGED:
        case EVENT_PENDING_MESSAGES_UPDATE:
            if (allEvents_) setTableArray();
            break;
        case EVENT_SIGN_OUT_COMPLETED:
        case EVENT_KICKED: signOutCompleted(); break;
        case EVENT_ONLINE_STATUS_CHANGED:
            updateStatus();
            // After updateStatus, so that the rebuilt status row shows the new text.
            setTableArray(true);
            adjustUserDetails();
            if (!hub->signedIn()) setDefaultView(false);
            break;
        case EVENT_NOTIFICATION:
            if (hub->signedIn()) setTableArray();
            break;
        case EVENT_SELECT_CONTACT: selectContactEvent(); break;
        case EVENT_VISUAL:
            if (auto visual = std::dynamic_pointer_cast<const VisualEvent>(event)) onVisualEvent(*visual);
            break;
        case EVENT_PROFILELIST_UPATED:
            if (allEvents_) refreshProfile();
            break;
        case EVENT_THEME_CHANGE:
            updateThemeDetails();
            forceNewScreen();
            layout_->leftNavigation->reloadData();
            break;
        case EVENT_BLUETOOTHLE_EVENT:
            if (auto ble = std::dynamic_pointer_cast<const BlueToothLeEvent>(event)) {
                const int kind = ble->bluetoothLeEventType();
                if (kind == kBleConnected || kind == kBleDisconnected) setTableArray();
            }
            break;
        default: break;
    }
}

void LeftNavigationViewController::signInCompleted() {
    if (auto* config = TovikConfig::get()) config->clearTableOffsets();
    activeAccount_ = AccountManager::getActiveAccount();
    refreshProfile();
    Tovik::getClient()->getUserInfo();
    updateStatus();
    setTableArray(true);
    TLOG_INFO("[LNC] currentAccount: {} previousAccount: {}",
              activeAccount_ ? activeAccount_->usernameAndNetwork() : "(null)",
              previousAccount_ ? previousAccount_->usernameAndNetwork() : "(null)");
    const auto deck = container();
    // The previous account was noted at sign-out. For a different account, or the first sign-in,
    // an open menu forces the default screen. When the same account comes back, a real screen
    // stays and is brought forward, and the default is used just in place of the empty
    // placeholder.
    if (!previousAccount_ || !activeAccount_ ||
        !sameText(previousAccount_->usernameAndNetwork(), activeAccount_->usernameAndNetwork())) {
        setDefaultView(deck->leftVisible());
    } else if (!setDefaultView(false)) {
        deck->showRootController(true);
    }
    // When this opens the profile editor, onButtonProfile clears the flag, so the next sign-in
    // does not open it again.
    if (updateNewProfile_) onButtonProfile();
}

void LeftNavigationViewController::signOutCompleted() {
    if (auto* config = TovikConfig::get()) config->clearTableOffsets();
    updateStatus();
    setTableArray(true);
    setDefaultView(false);
    // Has to be read before the switch below makes another account active, or signInCompleted
    // would compare the new account with itself and treat the switch as a return.
    previousAccount_ = AccountManager::getActiveAccount();
    TLOG_INFO("[LNC] previousAccount: {}", previousAccount_ ? previousAccount_->username() : "(null)");
    // A parked switch goes before the account that follows a removal; activateAccount clears both.
    // A plain sign-out has neither and returns, so the notification is posted just for a change of
    // account.
    if (switchAccount_) {
        switchAccount(switchAccount_);
    } else if (nextActiveAccount_) {
        handleDeletedAccount(nextActiveAccount_);
    } else {
        return;
    }
    kit::ui::NotificationCenter::defaultCenter().post(Tovik::accountSwitchNotifyName(),
                                                      std::static_pointer_cast<kit::ui::ViewController>(self()));
}

void LeftNavigationViewController::selectContactEvent() {
    // In the background the screens are left as they are. Otherwise both a screen presented over
    // the top of the stack and one presented over the container are dismissed, as either would
    // hide the root that is shown last.
    if (Tovik::getClient()->background()) return;
    const auto deck = container();
    if (auto stack = deck->rootViewController()) {
        if (auto top = stack->topViewController(); top && top->presentedViewController()) {
            top->dismissViewControllerAnimated(false);
        }
    }
    dismissPresented(false);
    deck->showRootController(true);
}

}  // namespace tovik
