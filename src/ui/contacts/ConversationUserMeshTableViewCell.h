#pragma once

#include <memory>

#include "ui/contacts/ContactMeshTableViewCell.h"

namespace tovik {

// The enterprise edition's row of the conversation member pickers: a check mark
// that can be hidden for a user whose app cannot take part. Main thread only.
class ConversationUserMeshTableViewCell : public ContactMeshTableViewCell {
public:
    static constexpr const char* kNibName = "ConversationUserMeshTableViewCell";

    ConversationUserMeshTableViewCell();

    // The interface file "ConversationUserMeshTableViewCell".
    static void registerNib();

    // As the consumer row's, and the mark shows again.
    void check(bool checked);
    void hideCheck();

    std::shared_ptr<kit::ui::ImageView> imageCheck = std::make_shared<kit::ui::ImageView>();
};

}  // namespace tovik
