#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/ScrollViewKeyboardInset.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class AddContactViewController;
class User;

// What the user search tells its opener, once: action 1 with a user (talk to that
// user), or action 0 with nullptr (done: a user was added, an invitation went out
// or was given up).
class AddContactDelegate {
public:
    static constexpr int kActionDone = 0;
    static constexpr int kActionTalk = 1;
    virtual ~AddContactDelegate() = default;
    virtual void addContactViewController(AddContactViewController& screen, const std::shared_ptr<User>& contact,
                                          int action) = 0;
};

// Finds users of the service by user name, e-mail address or phone number. The
// trimmed text is searched as a phone number (its digits alone, answered by the
// find-users event of this screen's own request) when it holds ten or more digits,
// else as a name (the contact-search event). A row opens the user's profile; when
// nobody is found the screen offers to invite the person by e-mail or SMS with an
// invitation code, fetched off the main thread while the screen shows busy.
// Main thread only.
class AddContactViewController : public kit::ui::ViewController,
                                 public EventListener,
                                 public kit::ui::TableViewDataSource,
                                 public kit::ui::TableViewDelegate,
                                 public kit::ui::SearchBarDelegate,
                                 public ContactTableViewCellDelegate,
                                 public UserProfileViewControllerDelegate,
                                 public SelectionViewDelegate,
                                 public kit::ui::MessageComposeViewControllerDelegate,
                                 public kit::ui::MailComposeViewControllerDelegate {
public:
    static constexpr int kScreenCode = 6;
    static constexpr double kRowHeight = 53;
    static constexpr double kHeaderHeight = 80;
    static constexpr std::size_t kPhoneDigits = 10;
    static constexpr double kSendDelaySeconds = 0.1;
    static constexpr int kInviteEmail = 0;
    static constexpr int kInviteSms = 1;
    static constexpr int kProfileAdded = 5;
    static constexpr int kProfileTalk = 1;

    ~AddContactViewController() override;

    std::weak_ptr<AddContactDelegate> delegate;

    void onEvent(const std::shared_ptr<const Event>& event) override;

    void getContactsWithSearchText(const std::string& text);
    void getContactsWithPhoneNumber(const std::string& digits);
    void processFindUsers(const nlohmann::json& results);
    void getProfiles();
    void updateContactsWithProfiles();
    void showSearching();
    void showSearchResults();
    void resetResults();
    void showNormal();
    void inviteNewUser();
    void sendEmail(const std::vector<std::string>& recipients);
    void sendSms(const std::vector<std::string>& recipients);
    void closeWindow();
    void onBackPressed();
    // The row whose user name is exactly the name; nullopt for none.
    std::optional<std::size_t> indexOfContact(const std::string& name);

    bool busy() const { return busy_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    bool searchCompleted() const { return searchCompleted_; }
    int inviteEmailCount() const { return inviteEmailCount_; }
    int inviteSmsCount() const { return inviteSmsCount_; }
    const std::string& invitationCode() const { return invitationCode_; }
    std::vector<std::shared_ptr<User>> contacts();
    const std::shared_ptr<kit::ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::ui::TableView>& tableSearchResults() const { return tableSearchResults_; }
    const std::shared_ptr<kit::ui::ActivityIndicatorView>& activity() const { return activity_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<kit::ui::View>& tableHeader() const { return tableHeader_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void searchBarSearchButtonClicked(kit::ui::SearchBar& bar) override;
    void textDidChange(kit::ui::SearchBar& bar, const std::string& text) override;
    void searchBarTextDidBeginEditing(kit::ui::SearchBar& bar) override;
    void searchBarTextDidEndEditing(kit::ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(kit::ui::SearchBar& bar) override;

    void contactCellProfilePressed(ContactTableViewCell& cell) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                               kit::ui::MessageComposeResult result) override;
    void mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                        kit::ui::MailComposeResult result, const std::string& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<AddContactViewController> self();
    std::shared_ptr<User> contactAt(int64_t row);
    void setContacts(std::vector<std::shared_ptr<User>> users);
    void openProfile(const std::string& name);
    void showHeader(const std::string& key);
    void removeHeader();
    // The invitation of the kind goes out once the code is there.
    void invite(int kind);
    void composerFinished(int& count, bool counted);

    std::mutex contactsLock_;
    std::optional<std::vector<std::shared_ptr<User>>> contacts_;
    bool busy_ = false;
    bool returningToDelegate_ = false;
    bool searchCompleted_ = false;
    int inviteEmailCount_ = 0;
    int inviteSmsCount_ = 0;
    // The find-users request whose answer the screen waits for.
    int64_t findUsersRequest_ = -1;
    std::vector<std::string> arrayInviteImages_;
    std::vector<std::string> arrayInviteText_;
    std::string invitationCode_;
    std::shared_ptr<kit::ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<kit::ui::MessageComposeViewController> smsViewController_;
    std::shared_ptr<kit::ui::SearchBar> searchBar_;
    std::shared_ptr<kit::ui::TableView> tableSearchResults_;
    // The last results stay within reach above the keyboard.
    std::unique_ptr<kit::ui::ScrollViewKeyboardInset> keyboardInset_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activity_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
};

}  // namespace tovik
