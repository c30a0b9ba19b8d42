#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/QueueRunner.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NotificationCenter.h"
#include "kit/ui/ScrollViewKeyboardInset.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/BarButtonItem.h"
#include "ptt/AddressBookEntry.h"
#include "ui/account/AccountScreens.h"
#include "ui/common/HeaderView.h"
#include "ui/common/SelectionViewController.h"
#include "ui/common/StatusHeaderSlide.h"
#include "ui/common/TovikViewController.h"
#include "ui/contacts/ContactRequestTableViewCell.h"
#include "ui/contacts/ContactRequestsViewController.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/contacts/ContactUi.h"
#include "ui/contacts/QuickDialViewController.h"
#include "ui/contacts/SelectContactViewController.h"
#include "ui/contacts/TovikContactsViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class ContactMeshTableViewCell;
class StatusHeaderView;
class ContactChangeEvent;
class ContactRequestNotificationEvent;
class User;

// The contacts tab: the account's users as one sorted table (live statuses first,
// then standby, offline, and those who have not authorized the account, each by
// display name ignoring case), at most one row of pending contact requests on top,
// and a search field that filters the users by name or display name.
//
// The rows are rebuilt from a copy of the contact list on the screen's own serial
// queue and handed to the main thread, which alone changes them. One build runs at
// a time and at most one more waits: a request while one waits is taken up by it,
// since a build reads the model and the filter when it starts.
//
// Main thread, except the build step on runner(); the search filter is the one
// value both read, behind a lock of its own.
class ContactsViewController : public TovikViewController,
                               public kit::ui::TableViewDataSource,
                               public kit::ui::TableViewDelegate,
                               public kit::ui::SearchBarDelegate,
                               public ContactRequestTableViewCellDelegate,
                               public ContactTableViewCellDelegate,
                               public ContactsRequestsDelegate,
                               public QuickDialViewDelegate,
                               public SelectionViewDelegate,
                               public UserProfileViewControllerDelegate,
                               public PromptViewHeaderDelegate,
                               public AccountScreensDelegate,
                               public SelectContactDelegate,
                               public TovikContactsViewDelegate {
public:
    static constexpr int kScreenCode = 16;
    static constexpr int kSummaryRowTag = 222;
    static constexpr int kRequestRowTag = 223;
    static constexpr std::size_t kProfileBatch = 50;
    static constexpr double kTableHeaderHeight = 80;
    static constexpr double kPromptHeaderHeight = 70;
    static constexpr double kHeaderInSeconds = 0.5;
    static constexpr double kHeaderOutSeconds = 0.7;
    static constexpr double kNewContactsPromptDelaySeconds = 0.5;
    // The band under the list that holds the add-contact button.
    static constexpr double kAddContactButtonRoom = 55;
    static constexpr int kBadgeIgnoresContactRequests = 2;
    enum PromptType { kPromptNewContacts = 0, kPromptProfileReminder = 1 };

    // A row: a request row (only ever at index 0) or a user.
    using Row = std::variant<std::shared_ptr<ContactRequestNotificationEvent>, std::shared_ptr<ContactUi>>;

    ContactsViewController();
    ~ContactsViewController() override;

    void onEvent(const std::shared_ptr<const Event>& event) override;

    // ---- The list ----
    void updateContactList();
    void updateContactListFinish();
    void updateNotificationList();
    void updateNotificationsFinish();
    bool updateContactOrder(const std::shared_ptr<Contact>& contact);
    void updateContactsOrder(const std::vector<std::shared_ptr<Contact>>& contacts);
    void removeContactRequests();
    void reloadData();
    void showTableHeader();
    void createTableHeader();
    void requestMoreProfilesStartingWithUser(const std::shared_ptr<User>& user);
    // The first user row whose name is exactly the name; nullopt for none.
    std::optional<std::size_t> indexOfContact(const std::string& name) const;
    void setTitle();
    // The row of the user being heard shows busy, any other row that did stops.
    void onMessageStateChanged();
    void startAnimationReceiving(const std::shared_ptr<Contact>& contact, int32_t seconds);
    void stopAnimationReceiving();

    const std::vector<Row>& tovikUsers() const { return tovikUsers_; }
    QueueRunner& runner() { return *runner_; }
    int contactListQueueEntries() const { return build_->contactListQueueEntries; }
    // Builds begun since the screen was made (inline ones too).
    int buildsStarted() const { return buildsStarted_; }
    bool searching() const { return searching_; }
    std::optional<std::string> searchFilter() const;
    bool tableInEditingMode() const { return tableInEditingMode_; }
    void setTableInEditingMode(bool editing) { tableInEditingMode_ = editing; }
    bool singleCellEdit() const { return singleCellEdit_; }
    float initialTableOffset() const { return initialTableOffset_; }
    float lastTableContentOffset() const { return lastTableContentOffset_; }
    bool scrolling() const { return scrolling_; }
    const std::shared_ptr<kit::ui::TableView>& myTableView() const { return myTableView_; }
    const std::shared_ptr<kit::ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::ui::View>& tableHeader() const { return tableHeader_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }

    // ---- Table ----
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForContactRequest(
        kit::ui::TableView& table, const std::shared_ptr<ContactRequestNotificationEvent>& request);
    std::shared_ptr<kit::ui::TableViewCell> cellForUser(kit::ui::TableView& table, const std::shared_ptr<User>& user);
    std::shared_ptr<kit::ui::TableViewCell> cellForMeshUser(kit::ui::TableView& table,
                                                            const std::shared_ptr<User>& user);

    // ---- Search ----
    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;
    void textDidChange(kit::ui::SearchBar& bar, const std::string& text) override;
    void searchBarCancelButtonClicked(kit::ui::SearchBar& bar) override;
    bool searchBarShouldBeginEditing(kit::ui::SearchBar& bar) override;
    bool searchBarShouldEndEditing(kit::ui::SearchBar&) override { return true; }
    void hideTheKeyboard();
    void adjustSearchBarPosition();
    bool firstRowIsVisable() const;

    // ---- Scrolling ----
    void scrollViewDidScroll(kit::ui::ScrollView& view) override;
    void scrollViewWillBeginDragging(kit::ui::ScrollView& view) override;
    void scrollViewDidEndDragging(kit::ui::ScrollView& view, bool willDecelerate) override;

    // ---- Editing ----
    void editButtonPressed();
    void stopEditing();
    bool canEditRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    kit::ui::CellEditingStyle editingStyleForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void willBeginEditingRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override;
    void didEndEditingRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath) override;
    void commitEditingStyle(kit::ui::TableView& table, kit::ui::CellEditingStyle style,
                            kit::ui::IndexPath indexPath) override;
    void showEditButton();
    void showDoneButton();

    // ---- Row actions ----
    void accessoryButtonTappedForRowWithIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void willDisplayCell(kit::ui::TableView&, kit::ui::TableViewCell& cell, kit::ui::IndexPath indexPath) override;
    void contactRequestCellProfilePressed(ContactRequestTableViewCell& cell) override;
    void contactCellProfilePressed(ContactTableViewCell& cell) override;
    void contactCellResendPressed(ContactTableViewCell& cell) override;
    // Answers a request (ContactRequestsViewController::Choice); an accepted sender
    // gets the talk screen once the contact list holds it.
    void respondToContactRequest(int choice, const std::shared_ptr<ContactRequestNotificationEvent>& request);
    void handleAcceptContact();
    void showUserProfile(const std::shared_ptr<User>& user);
    void onButtonAddContact();
    void quickDial();
    const std::string& acceptContact() const { return acceptContact_; }
    const std::vector<std::string>& arrayActions() const { return arrayActions_; }

    // ---- Headers, navigation bar, add-contact button ----
    void showStatusHeader();
    void showPromptHeader();
    void showNewContactsAvailable();
    void showProfileReminder();
    void promptViewHeader(PromptViewHeader& header, int buttonPressed) override;
    void setNavigationButtons();
    void showDialButton();
    void hideAddContactButton(bool hide);
    void updateThemeDetails();
    bool statusHeaderBusy() const { return statusSlide_.busy(); }
    bool promptHeaderForcedClosed() const { return promptHeaderForcedClosed_; }
    bool showNewContacts() const { return showNewContacts_; }
    const std::optional<std::vector<AddressBookEntry>>& arrayTovikUsersFromAddressBook() const {
        return arrayTovikUsersFromAddressBook_;
    }
    const std::string& currentUser() const { return currentUser_; }
    const std::shared_ptr<StatusHeaderView>& statusHeader() const { return statusSlide_.header(); }
    const std::shared_ptr<PromptViewHeader>& promptHeader() const { return promptHeader_; }
    const std::shared_ptr<kit::ui::Button>& buttonAddContact() const { return buttonAddContact_; }
    const std::shared_ptr<kit::ui::Label>& labelPending() const { return labelPending_; }

    // ---- Screens it opens ----
    void contactRequestsViewController(ContactRequestsViewController& screen) override;
    void quickDialViewController(QuickDialViewController& screen, const std::shared_ptr<Contact>& contact) override;
    void selectionViewController(SelectionViewController& screen, int statusSelection) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void updateUserInfoViewController(UpdateUserInfoViewController& screen, bool accountDeleted) override;
    void selectContactViewController(SelectContactViewController& screen, const std::shared_ptr<Contact>& contact,
                                     int action) override;
    void tovikContactsViewController(TovikContactsViewController& screen) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<ContactsViewController> self();
    // The sorted user rows of the contact list under the filter; on runner (or inline).
    static std::vector<std::shared_ptr<ContactUi>> buildRows(const std::string& filter);
    void startBuild();
    void finishBuild(std::vector<std::shared_ptr<ContactUi>> rows);
    // Where a row belongs among the user rows (from the first index at or after
    // `from` that holds a user row).
    std::size_t insertionIndex(const ContactUi& row, std::size_t from) const;
    bool firstRowIsRequest() const;
    std::optional<std::size_t> indexOfUser(const std::shared_ptr<Contact>& contact) const;
    void setSearchFilter(std::optional<std::string> filter);
    // The receiving look on a row's cell; a cell that showed it before stops.
    void markReceiving(ContactTableViewCellBase& cell, int32_t seconds);
    bool editing() const { return tableInEditingMode_ || singleCellEdit_; }
    // The status and prompt headers, the add-contact button, the new address-book users.
    void loadHeadersAndButton();
    // The screen shows and the application is in front.
    bool active() const;
    void handleEvent(const Event& event, bool active);
    void handleContactChange(const ContactChangeEvent& change);
    void accountSwitchNotification();
    void updateBadge();
    double viewHeight() const;
    // Slides the view to the frame over the seconds, then runs done on the screen.
    void slide(double seconds, const std::function<void()>& frames, std::function<void(ContactsViewController&)> done);
    void setRightButton(const std::string& titleKey, kit::ui::BarButtonItem::Style style,
                        void (ContactsViewController::*action)());

    // What a build step on the runner reads and changes; shared with the step, which
    // may still be queued when the screen goes.
    struct BuildState {
        std::mutex filterMutex;
        std::optional<std::string> searchFilter;
        std::atomic<int> contactListQueueEntries{0};
        // The filter in upper case, empty for none.
        std::string upperFilter();
    };

    std::vector<Row> tovikUsers_;
    std::unique_ptr<QueueRunner> runner_;
    const std::shared_ptr<BuildState> build_ = std::make_shared<BuildState>();
    int buildsStarted_ = 0;
    // A build is under way (queued or running, its finishing step not yet run) and
    // whether another was asked for meanwhile. Main thread.
    bool buildUnderWay_ = false;
    bool buildWaiting_ = false;
    bool searching_ = false;
    bool tableInEditingMode_ = false;
    bool singleCellEdit_ = false;
    float initialTableOffset_ = 0;
    float lastTableContentOffset_ = 0;
    bool scrolling_ = false;
    std::weak_ptr<ContactTableViewCellBase> busyCell_;
    std::string acceptContact_;
    std::vector<std::string> arrayActions_;
    std::vector<std::string> arrayActionImages_;

    std::shared_ptr<kit::ui::TableView> myTableView_;
    // The search's last matches stay within reach above the keyboard.
    std::unique_ptr<kit::ui::ScrollViewKeyboardInset> keyboardInset_;
    std::shared_ptr<kit::ui::SearchBar> searchBar_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
    StatusHeaderSlide statusSlide_;
    std::shared_ptr<PromptViewHeader> promptHeader_;
    std::shared_ptr<kit::ui::Button> buttonAddContact_;
    std::shared_ptr<kit::ui::Label> labelPending_;
    bool promptHeaderForcedClosed_ = false;
    bool showNewContacts_ = true;
    std::optional<std::vector<AddressBookEntry>> arrayTovikUsersFromAddressBook_;
    std::string currentUser_;
    kit::ui::NotificationCenter::ObserverId accountSwitchObserver_{};
};

}  // namespace tovik
