/*
 * Builds the enterprise picker row from the shared contact cell by adding a mark at its end, and
 * leaves image and spoken label to ConversationCheck, so both editions read the same.
 */
#include "ui/contacts/ConversationUserMeshTableViewCell.h"

#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ConversationUserTableViewCell.h"

namespace tovik {

ConversationUserMeshTableViewCell::ConversationUserMeshTableViewCell() : ContactMeshTableViewCell(kNibName) {
    contentView->addSubview(imageCheck);
}

void ConversationUserMeshTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<ConversationUserMeshTableViewCell>();
        cell->layOut();
        // Right edges align: a meter at x 250, 50 wide, puts the mark at 276 to 300.
        cell->imageCheck->setFrame({cell->levelMeter->frame().x() + cell->levelMeter->frame().width() - 24, 14, 24, 24});
        return cell;
    });
}

void ConversationUserMeshTableViewCell::check(bool checked) {
    ConversationCheck::apply(*imageCheck, *this, titleText(), checked);
    // Undoes an earlier hideCheck, which would otherwise keep the mark invisible.
    imageCheck->hidden = false;
}

void ConversationUserMeshTableViewCell::hideCheck() { imageCheck->hidden = true; }

}  // namespace tovik
