#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/MailComposeViewController.h"
#include "kit/ui/MessageComposeViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ptt/AddressBookDelegate.h"
#include "ptt/AddressBookEntry.h"

namespace tovik {

class AddContactAddressBookViewController;
class AddressbookHelper;

// What the address-book screen tells its opener once, at its end.
class AddContactAddressBookViewDelegate {
public:
    virtual ~AddContactAddressBookViewDelegate() = default;
    virtual void addContactAddressBookViewController(AddContactAddressBookViewController& screen,
                                                     const std::optional<std::vector<std::string>>& emailContacts,
                                                     const std::optional<std::vector<std::string>>& textContacts) = 0;
};

// The people of the address book in one multi-select list: the users of the
// service found among them who are not contacts yet first (section 0, by user
// name), then everybody by initial. Done adds the picked users one at a time (each
// waits for the hub's answer) and then invites the other picked people, by SMS when
// they have a phone number, else by e-mail, mail first, with an invitation code
// fetched off the main thread while the screen shows busy. Main thread only.
class AddContactAddressBookViewController : public kit::ui::ViewController,
                                            public EventListener,
                                            public AddressBookDelegate,
                                            public kit::ui::TableViewDataSource,
                                            public kit::ui::TableViewDelegate,
                                            public kit::ui::MessageComposeViewControllerDelegate,
                                            public kit::ui::MailComposeViewControllerDelegate {
public:
    static constexpr int kScreenCode = 6;
    static constexpr int kErrorDuplicateContact = 4;
    // Numbers of at least this many digits go to the invitation endpoint as digits.
    static constexpr std::size_t kEndpointDigits = 7;
    static constexpr const char* kCellIdentifier = "CellContacts";

    ~AddContactAddressBookViewController() override;

    std::weak_ptr<AddContactAddressBookViewDelegate> delegate;

    void onEvent(const std::shared_ptr<const Event>& event) override;
    void addressbookHelper(AddressbookHelper& helper, int32_t event, const std::string& message) override;

    void showBusy(bool busy);
    void processFindUsers();
    void addContacts();
    void addNextTovikUser();
    void processResults();
    void sendEmail(const std::vector<std::string>& recipients);
    void sendSms(const std::vector<std::string>& recipients);
    void returnToDelegate();
    void onBackPressed();

    bool busy() const { return busy_; }
    bool returningToDelegate() const { return returningToDelegate_; }
    bool processingResults() const { return processingResults_; }
    int inviteEmailCount() const { return inviteEmailCount_; }
    int inviteSmsCount() const { return inviteSmsCount_; }
    const std::vector<std::string>& tovikUsersToAdd() const { return tovikUsersToAdd_; }
    const std::vector<AddressBookEntry>& tovikUsers() const { return tovikUsers_; }
    std::vector<std::string> sectionTitles() const { return sectionTitles_; }
    // The person at the row (section, row); nullopt outside the list.
    std::optional<AddressBookEntry> entryAt(kit::ui::IndexPath indexPath);
    const std::shared_ptr<AddressbookHelper>& addressBookHelper() const { return addressBookHelper_; }
    const std::shared_ptr<kit::ui::TableView>& tableAddressBook() const { return tableAddressBook_; }
    const std::shared_ptr<kit::ui::BarButtonItem>& doneButton() const { return doneButton_; }

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override;
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::ui::TableView&) override;
    int64_t sectionForSectionIndexTitle(kit::ui::TableView&, const std::string& title, int64_t index) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView& table, int64_t section) override;
    std::optional<double> heightForHeaderInSection(kit::ui::TableView& table, int64_t) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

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
    std::shared_ptr<AddContactAddressBookViewController> self();
    void findTovikUsers();
    void takeSections();
    void AddContactEntryFromContacts();
    // The found users matching the person by e-mail address or phone number.
    std::vector<const AddressBookEntry*> entryIsTovikUser(const AddressBookEntry& person) const;
    // Steps 5 to 7 of the invitations, once the code is there.
    void sendInvitations();
    void processInvitations();

    bool busy_ = false;
    bool returningToDelegate_ = false;
    bool processingResults_ = false;
    // An add went to the hub and its answer has not come.
    bool waitingForAdd_ = false;
    int inviteEmailCount_ = 0;
    int inviteSmsCount_ = 0;
    std::shared_ptr<AddressbookHelper> addressBookHelper_;
    std::optional<std::vector<std::string>> emaiList_;
    std::mutex phoneContactsLock_;
    std::vector<std::vector<AddressBookEntry>> phoneContacts_;
    std::vector<std::string> sectionTitles_;
    std::optional<std::vector<std::string>> smsList_;
    std::optional<std::vector<std::string>> arrayMailTo_;
    std::optional<std::vector<std::string>> arrayTextTo_;
    std::vector<AddressBookEntry> tovikUsers_;
    std::vector<std::string> tovikUsersToAdd_;
    std::vector<std::string> codeRecipients_;
    std::string invitationCode_;
    std::shared_ptr<kit::ui::MailComposeViewController> mailComposer_;
    std::shared_ptr<kit::ui::MessageComposeViewController> smsViewController_;
    std::shared_ptr<kit::ui::ActivityIndicatorView> activity_;
    std::shared_ptr<kit::ui::TableView> tableAddressBook_;
    std::shared_ptr<kit::ui::BarButtonItem> doneButton_;
};

}  // namespace tovik
