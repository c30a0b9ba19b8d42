/*
 * Adds a selection mark to the contact cell and keeps its image and the row's spoken label in
 * step, through one static helper that other picker rows call too.
 */
#include "ui/contacts/ConversationUserTableViewCell.h"

#include <fmt/format.h>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

void ConversationCheck::apply(kit::ui::ImageView& mark, kit::ui::View& row, const std::string& title, bool checked) {
    mark.image = ThemeSettings::imageNamed(checked ? "cellSelected32.png" : "cellUnselected32.png");
    // The title is copied into the label at this moment, so a title changed later needs another
    // call. "Ann", checked, gives "Ann, " followed by the localized label_selected text.
    row.accessibilityLabel =
        fmt::format("{}, {}", title, SystemHelper::localize(checked ? "label_selected" : "label_not_selected"));
}

ConversationUserTableViewCell::ConversationUserTableViewCell() : ContactTableViewCell(kNibName) {
    contentView->addSubview(imageCheck);
}

void ConversationUserTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<ConversationUserTableViewCell>();
        // Comes before the mark is placed, because the next step reads the level meter's frame.
        cell->layOut();
        // The mark takes the level meter's place at the end of the row.
        cell->imageCheck->setFrame({cell->levelMeter->frame().x() + cell->levelMeter->frame().width() - 24, 14, 24, 24});
        return cell;
    });
}

void ConversationUserTableViewCell::check(bool checked) {
    ConversationCheck::apply(*imageCheck, *this, titleText(), checked);
}

}  // namespace tovik
