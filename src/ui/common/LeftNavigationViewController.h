#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "kit/ui/ViewController.h"
#include "ui/account/AccountScreens.h"
#include "ui/account/AccountsGridView.h"
#include "ui/common/LeftTableEntry.h"
#include "ui/common/NavigationTableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/history/MediaViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/settings/CustomStatusViewController.h"
#include "ui/settings/SettingsViewController.h"
#include "ui/talk/TalkViewDelegate.h"

namespace tovik {

class ChannelViewController;
class Contact;
class ContactRequestNotificationEvent;
class ContactsViewController;
class RecentsViewController;
class Slydeck;
class UserProfile;
class VisualEvent;

// The rows of the left menu; 6 is not a row, and no row of type 8 (help) is made.
enum LeftRowType {
    LeftRowStatus = 0,
    LeftRowAudio = 1,
    LeftRowCurrent = 2,
    LeftRowRecents = 3,
    LeftRowContacts = 4,
    LeftRowChannels = 5,
    LeftRowOptions = 7,
    LeftRowHelp = 8,
    LeftRowFindButton = 9,
};

// The user's status choices, in the order of the status choice screen.
enum UiStatus { UiStatusAvailable = 0, UiStatusSolo = 1, UiStatusBusy = 2, UiStatusOffline = 3 };

// The root view of the interface file "LeftNavigationViewController": the user
// header over the table of rows, and the area the accounts grid drops into.
class LeftNavigationLayout : public kit::ui::View {
public:
    std::shared_ptr<kit::ui::TableView> leftNavigation;
    std::shared_ptr<kit::ui::View> headerView;
    std::shared_ptr<kit::ui::ImageView> imageProfile;
    std::shared_ptr<kit::ui::Label> labelUser;
    std::shared_ptr<kit::ui::Label> labelStatus;
    std::shared_ptr<kit::ui::Label> labelMeshNetwork;
    std::shared_ptr<kit::ui::ActivityIndicatorView> spinnerSigninSignout;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTextUserTop;
    std::shared_ptr<kit::ui::LayoutConstraint> constraintTextUserCenter;
    std::shared_ptr<kit::ui::Button> buttonAccounts;
    std::shared_ptr<kit::ui::Button> buttonAll;
    std::shared_ptr<kit::ui::Button> buttonProfile;
    std::shared_ptr<kit::ui::View> transparentView;
    std::shared_ptr<AccountsGridView> accountsGridView;
};

// The side menu's left screen: the signed-in user's header, the audio route and
// status rows, the current talk partner, the three list screens with their badges
// and the options. It chooses and installs the root screen (at start, after
// sign-in and sign-out, on the user's pick), offers the status choice, brings up
// the sign-in screen when the credentials fail, switches accounts through the grid
// (LeftNavigationAccounts.cpp) and opens what a tapped status-bar alert is about
// (LeftNavigationVisualEvents.cpp).
//
// Main thread only, except onAudioRouteChanged, which the audio session posts from
// any thread: it reads only the atomic viewInAppear flag and queues the reload.
class LeftNavigationViewController : public kit::ui::ViewController,
                                     public EventListener,
                                     public kit::ui::TableViewDataSource,
                                     public kit::ui::TableViewDelegate,
                                     public kit::ui::GestureRecognizerDelegate,
                                     public NavigationCellDelegate,
                                     public SelectionViewDelegate,
                                     public SettingsViewDelegate,
                                     public CustomStatusViewControllerDelegate,
                                     public AccountScreensDelegate,
                                     public TalkViewDelegate,
                                     public AccountsGridViewDelegate,
                                     public UserProfileViewControllerDelegate,
                                     public ChannelProfileViewControllerDelegate,
                                     public MediaViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 82;
    static constexpr double kRebuildIntervalSeconds = 5;
    static constexpr double kLoadCellsDelaySeconds = 1;
    static constexpr double kRowHeight = 44;
    static constexpr double kAudioRowHeight = 88;
    static constexpr double kSectionBarHeight = 2;
    // A touch this far from the right edge of the screen, or nearer, lies beyond the
    // menu's visible width (W - 50) and drops its row selection.
    static constexpr double kIgnoreTouchFromRight = 40;
    static constexpr double kGridSeconds = 0.2;
    static constexpr double kGridBounceSeconds = 0.1;
    static constexpr const char* kFindButtonName = "Tovik Button";
    static constexpr const char* kAudioRouteChanged = "audioRouteChanged";

    enum Section { SectionMain = 0, SectionCurrent = 1, SectionCommunications = 2, SectionOptions = 3 };

    LeftNavigationViewController() = default;
    ~LeftNavigationViewController() override;

    // The interface file "LeftNavigationViewController".
    static void registerNib();
    static std::shared_ptr<LeftNavigationLayout> makeLayout();

    bool isVisible() const { return visible_; }
    void refresh();
    void setTableArray() { setTableArray(false); }
    // Rebuilds the rows; unless forced at most once every kRebuildIntervalSeconds.
    void setTableArray(bool force);
    void reloadData();
    void updateStatus();
    // Chooses and installs the default root screen; see the .cpp.
    bool setDefaultView(bool force);
    // As if the user had tapped the first row of the type in the section.
    void selectController(int rowType, int section);
    void talkToContact(const std::shared_ptr<Contact>& contact);
    void showRootController();
    void saveTableViewOffsets();
    void displayLogin(const std::shared_ptr<const ErrorEvent>& error);
    // "audioRouteChanged": any thread.
    void onAudioRouteChanged();
    void updateThemeDetails();
    void onEvent(const std::shared_ptr<const Event>& event) override;

    // The status choice screen's texts.
    static std::string onlineToUiStatusText(int contactStatus, bool soloConfigured);
    int onlineStatusTextToUiStatus(const std::string& text) const;
    static int uiStatusToContactStatus(int uiStatus);
    void processStatusSelection(int index);

    // Accounts (LeftNavigationAccounts.cpp).
    void onButtonAccounts();
    bool gridOpen() const;
    void accountsGridView(AccountsGridView& grid, int action, const std::shared_ptr<AccountEntry>& account) override;
    void newAccountCreated(const std::shared_ptr<AccountEntry>& account);
    void showUpdateNewUserProfile() { updateNewProfile_ = true; }
    bool updateNewProfile() const { return updateNewProfile_; }
    void switchAccount(const std::shared_ptr<AccountEntry>& account);
    void handleDeletedAccount(const std::shared_ptr<AccountEntry>& account);
    void onButtonProfile();
    void showProfileReminder();
    void updateUserInfoViewController(UpdateUserInfoViewController& editor, bool accountDeleted) override;
    void customStatusViewController(CustomStatusViewController& screen) override;
    const std::shared_ptr<AccountEntry>& pendingSwitchAccount() const { return switchAccount_; }
    const std::shared_ptr<AccountEntry>& nextActiveAccount() const { return nextActiveAccount_; }
    const std::shared_ptr<AccountEntry>& previousAccount() const { return previousAccount_; }
    const std::shared_ptr<AccountEntry>& activeAccount() const { return activeAccount_; }

    // Alert hand-off (LeftNavigationVisualEvents.cpp).
    void onVisualEvent(const VisualEvent& event);
    void displayContactRequest(const std::string& name);
    std::shared_ptr<ContactRequestNotificationEvent> getContactRequest(const std::string& name) const;
    void displayChannelInvite(const std::string& channelName);
    void displayImageMessage(const std::shared_ptr<Contact>& contact, const std::string& guid);
    void displayLocationMessage(const std::shared_ptr<Contact>& contact, const std::string& serverId);
    void popAllToRoot();
    void mediaViewController(MediaViewController& screen, const std::shared_ptr<Contact>& user, int result,
                             bool backPressed) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int result, const nlohmann::json& data) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;

    // Table.
    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override { return 4; }
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForFooterInSection(kit::ui::TableView&, int64_t) override;
    std::optional<double> heightForFooterInSection(kit::ui::TableView&, int64_t section) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    bool shouldReceiveTouch(kit::ui::GestureRecognizer& recognizer, const kit::ui::Touch& touch) override;

    // Answers of the screens the menu presents.
    void selectionViewController(SelectionViewController& screen, int statusSelection) override;
    void settingsViewController(SettingsViewController& screen) override;
    void signInViewController(SignInViewController& screen, bool result,
                              const std::shared_ptr<AccountEntry>& account) override;
    void talkViewController(TalkViewController& screen) override;
    void navigationCellSwitchToggle(NavigationTableViewCell& cell) override;

    // What the menu holds, for the shell and tests.
    const std::shared_ptr<LeftNavigationLayout>& layout() const { return layout_; }
    std::vector<std::shared_ptr<LeftTableEntry>> items(int section) const;
    // The cached cell of the row, or nullptr before the cells are made.
    std::shared_ptr<NavigationTableViewCell> cachedCell(int section, size_t row) const;
    const std::shared_ptr<RecentsViewController>& recentsView() const { return recentsView_; }
    const std::shared_ptr<ContactsViewController>& contactsView() const { return contactsView_; }
    const std::shared_ptr<ChannelViewController>& channelsView() const { return channelsView_; }
    const std::string& statusSelectionText() const { return statusSelectionText_; }
    double lastNotificationUpdate() const { return lastNotificationUpdate_; }
    bool viewInAppear() const { return viewInAppear_.load(); }
    bool ignoreRowSelect() const { return ignoreRowSelect_; }
    int audioObserverCount() const { return iObserverAdded_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

public:
    void didReceiveMemoryWarning();

private:
    // switchAccount and handleDeletedAccount: the account becomes the active one unless
    // another is signed in or signing in, and signs in when signsIn, else stays offline;
    // the pending switch is done.
    void activateAccount(const std::shared_ptr<AccountEntry>& account, bool signsIn);
    std::shared_ptr<LeftNavigationViewController> self();
    static std::shared_ptr<Slydeck> container();
    static void dismissPresented(bool animated);
    std::vector<std::shared_ptr<LeftTableEntry>>& itemsOf(int section);
    std::vector<std::shared_ptr<NavigationTableViewCell>>& cellsOf(int section);
    std::mutex& itemsLockOf(int section) const;
    void loadCells();
    std::shared_ptr<NavigationTableViewCell> getCachedCell(kit::ui::IndexPath indexPath);
    void fillCell(NavigationTableViewCell& cell, const LeftTableEntry& entry);
    void selectControllerAtIndexPath(kit::ui::IndexPath indexPath);
    void showStatusSelection();
    void presentInNavigation(const std::shared_ptr<kit::ui::ViewController>& screen);
    void adjustUserDetails();
    void refreshProfile();
    void handleLowMemoryView();
    void forceNewScreen();
    void signInCompleted();
    void signOutCompleted();
    void selectContactEvent();
    void setSolo(bool solo);
    static void signOut();
    void animateGrid(double targetY, bool interaction, bool opening);
    void gridBounce();

    std::shared_ptr<LeftNavigationLayout> layout_;
    std::shared_ptr<kit::ui::TapGestureRecognizer> touchFilter_;
    std::vector<std::shared_ptr<LeftTableEntry>> mainItems_, currentItems_, communicationItems_, optionItems_;
    mutable std::mutex mainItemsLock_, currentItemsLock_, communicationItemsLock_, optionItemsLock_;
    std::vector<std::shared_ptr<NavigationTableViewCell>> mainCells_, currentCells_, communicationCells_, optionCells_;
    // Recursive: filling the cells asks for each cell, which may first fill them.
    mutable std::recursive_mutex cellsLock_;
    std::mutex spinnerLock_;
    std::vector<std::string> statusArray_, statusImages_, statusDetail_, sectionHeaders_;
    std::string statusSelectionText_;
    std::shared_ptr<AccountEntry> activeAccount_, previousAccount_, switchAccount_, nextActiveAccount_;
    std::shared_ptr<UserProfile> myProfile_;
    std::shared_ptr<RecentsViewController> recentsView_;
    std::shared_ptr<ContactsViewController> contactsView_;
    std::shared_ptr<ChannelViewController> channelsView_;
    std::optional<kit::ui::NotificationCenter::ObserverId> audioObserver_;
    bool allEvents_ = false;
    bool visible_ = false;
    // Written on the main thread, read by the route handler on any thread.
    std::atomic<bool> viewInAppear_{false};
    bool firstTime_ = true;
    bool inSelectController_ = false;
    bool ignoreRowSelect_ = false;
    bool memoryWarning_ = false;
    bool updateNewProfile_ = false;
    int iObserverAdded_ = 0;
    double lastNotificationUpdate_ = 0;
};

}  // namespace tovik
