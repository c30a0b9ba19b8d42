#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/channels/QrCodeScannerViewController.h"
#include "ui/contacts/AddContactAddressBookViewController.h"
#include "ui/contacts/AddContactViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class Contact;
class SelectContactViewController;

// What the add-contact chooser tells its opener: talk to this user or channel
// (action 1), or this user was just added (action 5). The chooser stays on the
// stack; the opener decides what shows next.
class SelectContactDelegate {
public:
    static constexpr int kActionTalk = 1;
    static constexpr int kActionAdded = 5;
    virtual ~SelectContactDelegate() = default;
    virtual void selectContactViewController(SelectContactViewController& screen,
                                             const std::shared_ptr<Contact>& contact, int action) = 0;
};

// The ways to add a contact: search the service's users, pick people of the
// address book (asking for access first where needed), or scan a user's or
// channel's code. It routes what each way brings back to its delegate. Registers
// for no events. Main thread only.
class SelectContactViewController : public kit::ui::ViewController,
                                    public kit::ui::TableViewDataSource,
                                    public kit::ui::TableViewDelegate,
                                    public AddContactDelegate,
                                    public AddContactAddressBookViewDelegate,
                                    public QrCodeScannerViewControllerDelegate,
                                    public UserProfileViewControllerDelegate,
                                    public ChannelProfileViewControllerDelegate {
public:
    static constexpr int kScreenCode = 58;
    static constexpr double kTextMargin = 120;
    static constexpr double kRowPadding = 24;
    static constexpr int kProfileAdded = 5;
    static constexpr int kProfileTalk = 1;
    static constexpr int kChannelListed = 1;
    static constexpr int kChannelTalk = 4;
    static constexpr int kAddressBookDenied = 2;

    ~SelectContactViewController() override;

    std::weak_ptr<SelectContactDelegate> delegate;

    void selectAddressBook();
    void showContacts();
    void alertMessage(const std::string& message);
    void onBackPressed();

    bool returningToDelegate() const { return returningToDelegate_; }
    double textWidth() const { return textWidth_; }
    const std::vector<std::string>& arraySelections() const { return arraySelections_; }
    // The row titles, for a table that may give two of them the same text.
    void setArraySelections(std::vector<std::string> titles) { arraySelections_ = std::move(titles); }
    const std::shared_ptr<kit::ui::TableView>& tableSelections() const { return tableSelections_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

    void addContactViewController(AddContactViewController& screen, const std::shared_ptr<User>& contact,
                                  int action) override;
    void addContactAddressBookViewController(AddContactAddressBookViewController& screen,
                                             const std::optional<std::vector<std::string>>& emailContacts,
                                             const std::optional<std::vector<std::string>>& textContacts) override;
    void qrCodeScannerViewController(QrCodeScannerViewController& scanner, const std::string& result,
                                     int type) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void channelProfileViewController(ChannelProfileViewController& screen, int result) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    std::shared_ptr<SelectContactViewController> self();
    void push(const std::shared_ptr<kit::ui::ViewController>& screen, bool animated);
    void pop(bool animated);
    void report(const std::shared_ptr<Contact>& contact, int action);
    // Opens access when granted, says it is refused when denied; true when it did either.
    bool showAddressBookIfAllowed();
    void openScannedUser(const std::string& name);
    void openScannedChannel(const std::string& name);

    bool returningToDelegate_ = false;
    double textWidth_ = 0;
    std::vector<std::string> arraySelections_;
    std::vector<std::string> arrayDetails_;
    std::vector<std::string> arrayImages_;
    std::shared_ptr<kit::ui::TableView> tableSelections_;
};

}  // namespace tovik
