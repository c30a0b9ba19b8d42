#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ptt/AddressBookEntry.h"

namespace tovik {

class TovikContactsViewController;

// What the new address-book users screen tells its opener once the adding is done.
class TovikContactsViewDelegate {
public:
    virtual ~TovikContactsViewDelegate() = default;
    virtual void tovikContactsViewController(TovikContactsViewController& screen) = 0;
};

// The users of the service newly found in the address book, to tick and add. Add
// takes the ticked users from the bottom row up, one at a time (each waits for the
// hub's answer, an error skipping that user); then the record of known address-book
// users is rewritten with the users left unticked. Back writes nothing. Main thread
// only.
class TovikContactsViewController : public kit::ui::ViewController,
                                    public EventListener,
                                    public kit::ui::TableViewDataSource,
                                    public kit::ui::TableViewDelegate {
public:
    static constexpr int kScreenCode = 39;
    static constexpr double kHeaderHeight = 80;
    static constexpr const char* kCellIdentifier = "CellStatus";

    static std::shared_ptr<TovikContactsViewController> initWithUserList(const std::vector<AddressBookEntry>& users);
    ~TovikContactsViewController() override;

    std::weak_ptr<TovikContactsViewDelegate> delegate;

    void onEvent(const std::shared_ptr<const Event>& event) override;

    void setRightNavigationButton();
    bool anySelections();
    void addContacts();
    void addNextTovikUser();
    void setBusy(bool busy);
    void closeWindow();
    void saveTovikUserAddressBookList();
    void onBackPressed();

    bool returningToDelegate() const { return returningToDelegate_; }
    std::vector<AddressBookEntry> arrayTovikUsers();
    const std::vector<AddressBookEntry>& tovikUsersToAdd() const { return tovikUsersToAdd_; }
    const std::shared_ptr<kit::ui::TableView>& tableTovikUsers() const { return tableTovikUsers_; }
    const std::shared_ptr<kit::ui::Label>& labelTableHeader() const { return labelTableHeader_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<TovikContactsViewController> self();

    bool returningToDelegate_ = false;
    // An add went to the hub and its answer has not come.
    bool waitingForAdd_ = false;
    std::mutex usersLock_;
    std::vector<AddressBookEntry> arrayTovikUsers_;
    std::vector<AddressBookEntry> tovikUsersToAdd_;
    std::shared_ptr<kit::ui::TableView> tableTovikUsers_;
    std::shared_ptr<kit::ui::View> tableHeader_;
    std::shared_ptr<kit::ui::Label> labelTableHeader_;
};

}  // namespace tovik
