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
#include "ui/contacts/CreateConversationUserRow.h"
#include "ui/profile/UserProfileViewController.h"

namespace tovik {

class Conversation;
class UpdateForConversationsViewController;

// Told once: the user went back, or the conversation was made (nothing after a
// failure or after people were added).
class UpdateForConversationsViewDelegate {
public:
    virtual ~UpdateForConversationsViewDelegate() = default;
    virtual void updateForConversationsViewController(UpdateForConversationsViewController& screen, bool backPressed,
                                                      const std::shared_ptr<Conversation>& conversation) = 0;
};

// The notice between the pick list and a new conversation when picked users run an
// application that takes no part in conversations: it names them, each ticked for a
// text alert asking them to update. Start makes the conversation (or adds the
// people) with every picked user; the alerts go to those still ticked once the hub
// reports the conversation made, or at once when adding.
//
// Main thread only; it hears the hub's events from appearing to disappearing.
class UpdateForConversationsViewController : public kit::ui::ViewController,
                                             public EventListener,
                                             public kit::ui::TableViewDataSource,
                                             public kit::ui::TableViewDelegate,
                                             public CreateConversationUserRowDelegate,
                                             public UserProfileViewControllerDelegate {
public:
    static constexpr int kScreenCode = 79;
    static constexpr double kRowHeight = 52;

    static std::shared_ptr<UpdateForConversationsViewController> initWithContacts(
        std::vector<ConversationUser::Pointer> contacts, std::optional<std::string> conversationId);

    void setDelegate(const std::weak_ptr<UpdateForConversationsViewDelegate>& delegate) { delegate_ = delegate; }
    void onStartPressed();
    void onBackPressed();
    void closeWindow(const std::shared_ptr<Conversation>& conversation, bool sendAlerts);

    void onEvent(const std::shared_ptr<const Event>& event) override;

    int64_t numberOfRowsInSection(kit::ui::TableView&, int64_t) override {
        return static_cast<int64_t>(contactsToAlert_.size());
    }
    std::shared_ptr<kit::ui::TableViewCell> cellForRowAtIndexPath(kit::ui::TableView& table,
                                                                  kit::ui::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(kit::ui::TableView&, kit::ui::IndexPath) override {
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(kit::ui::TableView& table, kit::ui::IndexPath indexPath) override;
    void contactCellProfilePressed(CreateConversationUserRow& cell) override;
    void userProfileViewController(UserProfileViewController& screen, const std::shared_ptr<Contact>& contact,
                                   int results, const nlohmann::json& data) override;

    const std::vector<ConversationUser::Pointer>& contactsToAlert() const { return contactsToAlert_; }
    const std::shared_ptr<kit::ui::Label>& labelInfo() const { return labelInfo_; }
    const std::shared_ptr<kit::ui::TableView>& tableContacts() const { return tableContacts_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<UpdateForConversationsViewController> self();
    void showBusy(bool show);
    void sortContacts();

    std::shared_ptr<kit::ui::Label> labelInfo_;
    std::shared_ptr<kit::ui::TableView> tableContacts_;
    std::weak_ptr<UpdateForConversationsViewDelegate> delegate_;
    std::vector<ConversationUser::Pointer> allContacts_;
    std::vector<ConversationUser::Pointer> contactsToAlert_;
    std::optional<std::string> existingConversationId_;
    bool closed_ = false;
};

}  // namespace tovik
