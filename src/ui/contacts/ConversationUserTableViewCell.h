#pragma once

#include <memory>

#include "ui/contacts/ContactTableViewCell.h"

namespace tovik {

// A user row with a check mark, in the consumer edition's member pickers of group
// conversations. Main thread only.
class ConversationUserTableViewCell : public ContactTableViewCell {
public:
    static constexpr const char* kNibName = "ConversationUserTableViewCell";

    ConversationUserTableViewCell();

    // The interface file "ConversationUserTableViewCell".
    static void registerNib();

    // The mark and the row's spoken label "title, (not) selected"; the screen sets
    // the title first.
    void check(bool checked);

    std::shared_ptr<kit::ui::ImageView> imageCheck = std::make_shared<kit::ui::ImageView>();
};

// The mark's image and the row's spoken label, shared by both picker rows.
struct ConversationCheck {
    static void apply(kit::ui::ImageView& mark, kit::ui::View& row, const std::string& title, bool checked);
};

}  // namespace tovik
