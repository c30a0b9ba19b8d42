#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contacts/ConversationUser.h"
#include "hub/events/Event.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "ui/contacts/UpdateForConversationsViewController.h"

namespace tovik {

class Conversation;
class CreateConversationViewController;

// Told once as the pick list is done: the new conversation, or nothing after a
// failed creation or after people were added to a conversation. Not told when the
// user goes back.
class CreateConversationViewDelegate {
public:
    virtual ~CreateConversationViewDelegate() = default;
    virtual void createConversationViewController(CreateConversationViewController& screen,
                                                  const std::shared_ptr<Conversation>& conversation) = 0;
};

// The pick list for a new group conversation, or for the people to add to one:
// the account's online, authorized users other than the account itself and the echo
// user (and the members, when adding). Users whose application takes no part in
// conversations are picked through the update notice in the consumer edition; in
// the enterprise edition they are listed apart and cannot be picked. Waiting for the
// members of an existing conversation shows the busy indicator only after 0.5 s,
// and then for at least 0.5 s.
//
// Main thread only; it hears the hub's events from appearing to disappearing.
class CreateConversationViewController : public kit::ui::ViewController,
                                         public EventListener,
                                         public kit::ui::TableViewDataSource,
                                         public kit::ui::TableViewDelegate,
                                         public UpdateForConversationsViewDelegate,
                                         public CreateConversationUserRowDelegate,
                                         public UserProfileViewControllerDelegate {
public:
    static constexpr int kScreenCode = 78;
    static constexpr double kBusyDelaySeconds = 0.5;
    static constexpr double kBusyMinimumSeconds = 0.5;
    static constexpr double kRowHeight = 52;
    static constexpr double kHeaderHeight = 26;
    static constexpr size_t kProfileBatch = 50;
    static constexpr int kMembersUnavailableError = 26;

    CreateConversationViewController();
    static std::shared_ptr<CreateConversationViewController> initWithUsername(const std::string& username);
    static std::shared_ptr<CreateConversationViewController> initWithConversationId(const std::string& conversationId);

    void setDelegate(const std::weak_ptr<CreateConversationViewDelegate>& delegate) { delegate_ = delegate; }

    void updateContacts(bool reload);
    void setRightButton();
    void onStartPressed();
    void onBackPressed();
    void closeWindow(const std::shared_ptr<Conversation>& conversation);
    void showBusyIfStillWorking();
    void hideBusy();

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfSectionsInTableView(kit::ui::TableView&) override { return separator_ < 0 ? 1 : 2; }
    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    std::optional<double> heightForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    std::shared_ptr<kit::ui::View> viewForHeaderInSection(kit::ui::TableView&, int64_t section) override;
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void contactCellProfilePressed(CreateConversationUserRow& cell) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;

    void updateForConversationsViewController(UpdateForConversationsViewController& screen, bool backPressed,
                                              const std::shared_ptr<Conversation>& conversation) override;

    const std::vector<ConversationUser::Pointer>& contacts() const { return contacts_; }
    int32_t separator() const { return separator_; }
    bool unsupportedSelected() const { return unsupportedSelected_; }
    bool loadingUsers() const { return loadingUsers_; }
    const std::shared_ptr<kit::ui::TableView>& tableContacts() const { return tableContacts_; }
    const std::shared_ptr<kit::ui::Label>& noContactsLabel() const { return noContactsLabel_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<CreateConversationViewController> self();
    void buildContacts();
    void sortContacts();
    // The entry of a row; nullptr outside the list.
    ConversationUser::Pointer entryAt(kit::ui::IndexPath indexPath) const;
    std::vector<std::string> tickedNames() const;

    bool returningToDelegate_ = false;
    bool unsupportedSelected_ = false;
    bool loadingUsers_ = false;
    bool contactsBuilt_ = false;
    std::weak_ptr<CreateConversationViewDelegate> delegate_;
    std::shared_ptr<kit::ui::TableView> tableContacts_;
    std::shared_ptr<kit::ui::Label> noContactsLabel_;
    std::vector<ConversationUser::Pointer> contacts_;
    std::optional<std::string> preSelectedContact_;
    std::optional<std::string> existingConversationId_;
    int32_t separator_ = -1;
    double busyIndicatorTime_ = 0;
};

}  // namespace tovik
