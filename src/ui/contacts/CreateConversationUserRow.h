#pragma once

#include <memory>
#include <string>
#include <vector>

#include "contacts/ConversationUser.h"
#include "kit/ui/TableViewCell.h"

namespace tovik {

// A user row of the conversation pick lists: name, status line and icon, picture
// (consumer look) or job title (enterprise look), and the tick as a check mark.
// Stands in for the selectable user rows until the shared contact rows take its
// place. Main thread only.
class CreateConversationUserRow : public kit::ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "CreateConversationUserRow";
    static constexpr double kPictureSide = 40;
    static constexpr double kStatusSide = 16;
    static constexpr double kJobTitleWidth = 100;

    CreateConversationUserRow();
    void prepareForReuse() override;
    // The picture at a fixed size whatever the image's, the status icon and job
    // title at the end of the content, the two text lines between them.
    void layoutSubviews() override;
    // Fills the row from the entry; the enterprise look shows the job title and no
    // picture, and an unsupported entry there shows no check mark.
    void fill(const ConversationUser& entry, bool enterprise);
    void check(bool checked);
    void hideCheck();
    bool checked() const { return accessoryType == kit::ui::TableViewCellAccessoryType::Checkmark; }

    std::string contactName;
    std::shared_ptr<kit::ui::ImageView> imageStatus = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelJobTitle = std::make_shared<kit::ui::Label>();
};

// Asks the hub for the missing profiles of up to `limit` users of the list from the
// entry on (users without one that were not asked for yet).
void requestConversationUserProfiles(const std::vector<ConversationUser::Pointer>& list,
                                     const ConversationUser::Pointer& from, size_t limit);

}  // namespace tovik
