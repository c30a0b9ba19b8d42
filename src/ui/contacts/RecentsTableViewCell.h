#pragma once

#include "kit/ui/TableView.h"
#include "ui/contacts/RecentsBaseTableViewCell.h"

namespace tovik {

// The recents row of the consumer edition: the recents row with the contact's
// picture at its left, which is also a button (recentsBaseCellProfilePressed).
// The screen sets the picture; reuse leaves it. Main thread only.
class RecentsTableViewCell : public RecentsBaseTableViewCell {
public:
    static constexpr const char* kIdentifier = "RecentsTableViewCell";

    RecentsTableViewCell();
    void awakeFromNib() override;
    void onButtonProfile();

    std::shared_ptr<kit::ui::Button> buttonProfile = std::make_shared<kit::ui::Button>();
    std::shared_ptr<kit::ui::ImageView> imageProfile = std::make_shared<kit::ui::ImageView>();
};

// Both recents rows, registered on a list that shows either.
void registerRecentsCells(kit::ui::TableView& table);
// A reused row in the edition's look: the plain row in the enterprise edition, the
// row with the picture otherwise.
std::shared_ptr<RecentsBaseTableViewCell> dequeueRecentsCell(kit::ui::TableView& table);

}  // namespace tovik
