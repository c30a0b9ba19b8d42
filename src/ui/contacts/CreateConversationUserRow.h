#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/ConversationUser.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

namespace kit::ui {
class ViewController;
}

namespace tovik {

class CreateConversationUserRow;
class UserProfileViewControllerDelegate;

// Told when the picture of a row (consumer look) is tapped.
class CreateConversationUserRowDelegate {
public:
    virtual ~CreateConversationUserRowDelegate() = default;
    virtual void contactCellProfilePressed(CreateConversationUserRow& cell) = 0;
};

// A user row of the conversation pick lists: name, status line and icon, picture
// (consumer look) or job title (enterprise look), and the tick as the themed mark
// at its end.
// Stands in for the selectable user rows until the shared contact rows take its
// place. Main thread only.
class CreateConversationUserRow : public kit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CreateConversationUserRow";
    static constexpr double kPictureSide = 40;
    static constexpr double kStatusSide = 16;
    static constexpr double kCheckSide = 24;
    static constexpr double kJobTitleWidth = 100;

    CreateConversationUserRow();
    void prepareForReuse() override;
    // The picture at a fixed size whatever the image's, the status icon and job
    // title at the end of the content, the two text lines between them.
    void layoutSubviews() override;
    // Fills the row from the entry; the enterprise look shows the job title and no
    // picture, and an unsupported entry there shows no check mark.
    void fill(const ConversationUser& entry, bool enterprise);
    // The tick's themed mark at the end of the row and the row's spoken label, from
    // the title set before.
    void check(bool checked);
    void hideCheck();
    bool checked() const { return checked_; }

    std::string contactName;
    std::shared_ptr<kit::ui::ImageView> imageCheck = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelJobTitle = std::make_shared<kit::ui::Label>();
    // Over the picture; hidden in the enterprise look, which has none.
    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::weak_ptr<CreateConversationUserRowDelegate> delegate;

private:
    bool checked_ = false;
};

// The profile of the listed user of that name, pushed on the opener's stack with the
// profile's delegate; nothing when the user is no longer listed.
void pushConversationUserProfile(kit::ui::ViewController& opener,
                                 const std::shared_ptr<UserProfileViewControllerDelegate>& delegate,
                                 const std::string& name);
// The profile reported back: the navigation bar shows again and the profile goes.
void popConversationUserProfile(kit::ui::ViewController& opener);

// The grouped list of user rows the pick lists show, fed and heard by the screen.
std::shared_ptr<kit::ui::TableView> makeConversationUsersTable(
    kit::Rect frame, const std::shared_ptr<kit::ui::TableViewDataSource>& dataSource,
    const std::shared_ptr<kit::ui::TableViewDelegate>& delegate);
// A reused row of the table filled from the entry, its picture taps told to the delegate.
std::shared_ptr<CreateConversationUserRow> dequeueConversationUserRow(
    kit::ui::TableView& table, const ConversationUser& entry, bool enterprise,
    const std::shared_ptr<CreateConversationUserRowDelegate>& delegate);
// The entries in the pick lists' order.
void sortConversationUsers(std::vector<ConversationUser::Pointer>& list);
// Gives the entry's user its profile from the profile list; when there is none and
// it was not asked for, asks for the missing ones of the list from the entry on.
void loadConversationUserProfile(const std::vector<ConversationUser::Pointer>& list,
                                 const ConversationUser::Pointer& entry, size_t limit);

// Asks the hub for the missing profiles of up to `limit` users of the list from the
// entry on (users without one that were not asked for yet).
void requestConversationUserProfiles(const std::vector<ConversationUser::Pointer>& list,
                                     const ConversationUser::Pointer& from, size_t limit);

}  // namespace tovik
