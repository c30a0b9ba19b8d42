#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ptt/AddressBookDelegate.h"
#include "ptt/AddressBookEntry.h"

namespace tovik {

class AddressbookHelper;
class AlertPromptView;
class Channel;
class Contact;
class InviteUsersToChannelViewController;

// Told as the screen closes; the opener closes it.
class InviteUsersToChannelViewControllerDelegate {
public:
    virtual ~InviteUsersToChannelViewControllerDelegate() = default;
    virtual void inviteUsersToChannelViewController(InviteUsersToChannelViewController& screen) = 0;
};

// One row of the contacts segment: a user and whether it is picked. Rows are equal
// when their users' names are, ignoring case.
struct InvitedUser {
    std::shared_ptr<Contact> contact;
    bool selected = false;

    bool isEqual(const InvitedUser& other) const;
};

// Invites people to one channel. Segment 0 lists the user's contacts: picked ones
// that are online or busy are invited at once, the others get a stored invitation
// sent when they next come online. Segment 1 lists the address book: people found
// to be users of the service get a contact request and a stored invitation, the
// others an e-mail (first) and a text message with an invitation link whose code
// the invitation endpoint issues, fetched off the main thread behind the busy
// indicator. A protected channel's invitations carry its password-only hash, asked
// for when the stored one does not match. Presented with its own bar; its delegate
// closes it. Main thread only.
class InviteUsersToChannelViewController : public kit::ui::ViewController,
                                           public AddressBookDelegate,
                                           public kit::ui::TableViewDataSource,
                                           public kit::ui::TableViewDelegate,
                                           public kit::ui::AlertViewDelegate,
                                           public kit::ui::MailComposeViewControllerDelegate,
                                           public kit::ui::MessageComposeViewControllerDelegate {
public:
    static constexpr int kVisibleScreenCode = 22;
    static constexpr double kHeaderHeight = 80;
    static constexpr double kStatusBarHeight = 20;
    static constexpr double kBarHeight = 44;
    // Numbers of at least this many digits go to the invitation endpoint as digits.
    static constexpr std::size_t kEndpointDigits = 7;
    static constexpr double kPromptAgainSeconds = 0.5;
    static constexpr double kInviteAfterPasswordSeconds = 0.5;
    static constexpr double kTextAfterMailSeconds = 2.0;
    static constexpr double kCloseAfterMailSeconds = 0.5;
    static constexpr double kCloseAfterTextSeconds = 0.3;
    static constexpr const char* kCellIdentifier = "CellStatus";
    static constexpr const char* kInviteIdentifier = "button_invite";

    InviteUsersToChannelViewController();
    ~InviteUsersToChannelViewController() override;
    static std::shared_ptr<InviteUsersToChannelViewController> initWithChannel(const std::shared_ptr<Channel>& channel);

    const std::shared_ptr<Channel>& channel() const { return channel_; }
    void setDelegate(const std::weak_ptr<InviteUsersToChannelViewControllerDelegate>& delegate) {
        delegate_ = delegate;
    }

    // The bar's buttons and the segments.
    void buttonCancel() { closeWindow(); }
    void buttonInviteFriends() { inviteCurrentContacts(); }
    void segmentSelection();
    void inviteCurrentContacts();
    // Tells the delegate, once.
    void closeWindow();

    bool busy() const { return busy_; }
    bool addressBookSelected() const { return addressBookSelected_; }
    bool anySelections();
    std::vector<InvitedUser> arrayContacts();
    std::vector<std::vector<AddressBookEntry>> phoneContacts();
    std::vector<std::string> sectionTitles() const { return sectionTitles_; }
    const std::vector<AddressBookEntry>& tovikUsers() const { return tovikUsers_; }
    // The user-bound hash of the channel's stored password-only hash matches its own.
    bool verifyPasswordHash() const;
    bool verifyPassword(const std::string& password) const;

    const std::shared_ptr<kit::ui::TableView>& tableContacts() const { return tableContacts_; }
    const std::shared_ptr<kit::ui::SegmentedControl>& segmentInviteType() const { return segmentInviteType_; }
    const std::shared_ptr<kit::ui::View>& segmentView() const { return segmentView_; }
    const std::shared_ptr<kit::ui::NavigationBar>& navBar() const { return navBar_; }
    const std::shared_ptr<kit::ui::NavigationItem>& navTitle() const { return navTitle_; }
    const std::shared_ptr<kit::ui::BarButtonItem>& inviteButton() const { return inviteButton_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }
    const std::shared_ptr<kit::ui::AlertView>& currentAlertView() const { return currentAlertView_; }

    void addressbookHelper(AddressbookHelper& helper, int32_t event, const std::string& message) override;

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(kit::ui::TableView&, int64_t) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::ui::TableView&) override;
    int64_t sectionForSectionIndexTitle(kit::ui::TableView&, const std::string& title, int64_t index) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView& table, int64_t) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void clickedButtonAtIndex(kit::ui::AlertView& alert, int index) override;
    void didDismissWithButtonIndex(kit::ui::AlertView& alert, int index) override;

    void mailComposeControllerDidFinish(kit::ui::MailComposeViewController& controller,
                                        kit::ui::MailComposeResult result, const std::string& error) override;
    void messageComposeViewControllerDidFinish(kit::ui::MessageComposeViewController& controller,
                                               kit::ui::MessageComposeResult result) override;

    bool shouldAutorotateToInterfaceOrientation(kit::ui::InterfaceOrientation orientation) const override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<InviteUsersToChannelViewController> self();
    // Runs the step on the main queue after the delay unless the screen has closed.
    void later(double seconds, void (InviteUsersToChannelViewController::*step)());
    void updateThemeDetails();
    void setRightNavigationButton();
    void showHeader(bool show);
    void showBusy(bool busy);
    void alertMessage(const std::string& message);

    void updateContactList();
    void initAddressBook();
    void takeSections();
    void findTovikUsers();
    void processFindUsers();

    void getChannelPassword();
    void alertFinished(int buttonIndex, AlertPromptView& prompt);
    void processInvitations();
    void saveInvite(const std::string& username);
    void handleContactsNotInContactList();
    void inviteNewUsers();
    void sendEmail();
    void sendSms();
    // The code for the recipients, fetched off the main thread, then the step with
    // it; a failed request tells the user and closes the screen instead.
    void withInvitationCode(std::vector<std::string> recipients,
                            void (InviteUsersToChannelViewController::*step)(const std::string& code));
    void presentMail(const std::string& code);
    void presentSms(const std::string& code);
    std::string getInvitationMessage(const std::string& code, bool forSms) const;
    std::string passwordOnlyHashOrEmpty() const;
    std::string userBoundHash(const std::string& passwordOnlyHash) const;

    std::shared_ptr<Channel> channel_;
    std::weak_ptr<InviteUsersToChannelViewControllerDelegate> delegate_;
    bool addressBookSelected_ = false;
    bool busy_ = false;
    bool closed_ = false;
    // The information alert whose dismissal closes the screen.
    std::shared_ptr<kit::ui::AlertView> closingAlert_;
    std::shared_ptr<AddressbookHelper> addressBookHelper_;
    std::mutex phoneContactsLock_;
    std::vector<std::vector<AddressBookEntry>> phoneContacts_;
    std::vector<std::string> sectionTitles_;
    std::mutex arrayContactsLock_;
    std::vector<InvitedUser> arrayContacts_;
    std::optional<std::vector<std::string>> arrayMailTo_;
    std::optional<std::vector<std::string>> arrayTextTo_;
    std::vector<std::string> invitedUsers_;
    std::vector<std::string> offlineInvitedUsers_;
    std::vector<AddressBookEntry> tovikUsers_;

    std::shared_ptr<kit::ui::TableView> tableContacts_;
    std::shared_ptr<kit::ui::SegmentedControl> segmentInviteType_;
    std::shared_ptr<kit::ui::NavigationBar> navBar_;
    std::shared_ptr<kit::ui::NavigationItem> navTitle_;
    std::shared_ptr<kit::ui::BarButtonItem> inviteButton_;
    std::shared_ptr<kit::ui::BarButtonItem> buttonCancel_;
    std::shared_ptr<kit::ui::View> segmentView_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
    std::shared_ptr<kit::ui::View> statusBarOverlay_;
    std::shared_ptr<kit::ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<kit::ui::MessageComposeViewController> smsViewController_;
    std::shared_ptr<AlertPromptView> alertPrompt_;
    std::shared_ptr<kit::ui::AlertView> currentAlertView_;
};

}  // namespace tovik
