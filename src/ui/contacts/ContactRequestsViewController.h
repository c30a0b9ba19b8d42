#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hub/events/Event.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/common/SelectionViewController.h"
#include "ui/contacts/ContactTableViewCell.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class ContactRequestNotificationEvent;
class ContactRequestsViewController;
class NotificationEvent;

// Told once, when the requests screen closes itself after the last answer (not
// when the user leaves with back); the receiver pops it.
class ContactsRequestsDelegate {
public:
    virtual ~ContactsRequestsDelegate() = default;
    virtual void contactRequestsViewController(ContactRequestsViewController& screen) = 0;
};

// The incoming contact requests: each answered through a small menu (accept,
// decline, block) or from the requester's profile, or all declined or blocked at
// once with the two buttons at the bottom. The list comes from the hub's pending
// notifications, rebuilt after each answer and each return from a profile.
//
// Main thread only; the rows are guarded by their own lock where the Part's steps
// hold it (building, filling a row, the batch profile fetch, answering all).
class ContactRequestsViewController : public kit::ui::ViewController,
                                      public kit::ui::TableViewDataSource,
                                      public kit::ui::TableViewDelegate,
                                      public SelectionViewDelegate,
                                      public UserProfileViewControllerDelegate,
                                      public ContactTableViewCellDelegate,
                                      public EventListener {
public:
    static constexpr int kScreenCode = 15;
    static constexpr double kRowHeight = 53;
    static constexpr std::size_t kProfileBatch = 50;
    enum Choice { kAccept = 0, kDecline = 1, kBlock = 2 };

    ContactRequestsViewController() = default;
    ~ContactRequestsViewController() override;

    std::shared_ptr<ContactsRequestsDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::weak_ptr<ContactsRequestsDelegate>& delegate) { delegate_ = delegate; }

    void getRequests();
    void requestMoreProfiles(std::size_t row);
    void showStatusSelection(std::size_t row);
    static void respondToContactRequest(int choice, const std::shared_ptr<ContactRequestNotificationEvent>& request);
    void onButtonDeclineAll();
    void onButtonBlockAll();
    void onRespondAll(bool block);
    void forgetAllNotifications();
    std::optional<std::size_t> indexOfContact(const std::string& name) const;
    void closeWindow();
    void onBackPressed();
    void onEvent(const std::shared_ptr<const Event>& event) override;

    std::vector<std::shared_ptr<ContactRequestNotificationEvent>> arrayContactRequests() const;
    bool returningToDelegate() const { return returningToDelegate_; }
    const std::shared_ptr<kit::ui::TableView>& tableContactRequests() const { return tableContactRequests_; }
    const std::shared_ptr<kit::ui::Button>& buttonDeclineAll() const { return buttonDeclineAll_; }
    const std::shared_ptr<kit::ui::Button>& buttonBlockAll() const { return buttonBlockAll_; }

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void scrollViewDidScroll(kit::ui::ScrollView& view) override;

    void selectionViewController(SelectionViewController& controller, int statusSelection) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;
    void contactCellProfilePressed(ContactTableViewCell& cell) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    std::shared_ptr<ContactRequestsViewController> self();
    void layOutButtonsAndShades();
    // After an answer: the menu or profile on top goes, animated while requests
    // remain (and the table reloads), else at once and the screen closes.
    void afterAnswer();
    std::string detailText(const ContactRequestNotificationEvent& request) const;

    bool returningToDelegate_ = false;
    std::shared_ptr<kit::ui::TableView> tableContactRequests_;
    std::shared_ptr<kit::ui::Button> buttonBlockAll_;
    std::shared_ptr<kit::ui::Button> buttonDeclineAll_;
    std::weak_ptr<ContactsRequestsDelegate> delegate_;
    std::vector<std::string> arrayActionImages_;
    std::vector<std::string> arrayActions_;
    std::vector<std::shared_ptr<NotificationEvent>> notifications_;
    mutable std::recursive_mutex requestsMutex_;  // arrayContactRequests_
    std::vector<std::shared_ptr<ContactRequestNotificationEvent>> arrayContactRequests_;
    std::shared_ptr<kit::ui::ImageView> transparentFooter_;
    std::shared_ptr<kit::ui::ImageView> transparentHeader_;
};

}  // namespace tovik
