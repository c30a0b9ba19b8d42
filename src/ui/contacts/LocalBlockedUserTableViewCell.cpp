/*
 * Builds a table row from a mark, a picture and a name, and places them on fixed frames. Loading
 * and reuse both pass through commonInit, which restores the look and empties the name, so the row
 * has to be filled after it is dequeued.
 */
#include "ui/contacts/LocalBlockedUserTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactRowLook.h"

namespace tovik {

LocalBlockedUserTableViewCell::LocalBlockedUserTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    contentView->addSubview(imageSelection);
    contentView->addSubview(imageProfile);
    contentView->addSubview(labelName);
    labelName->font = kit::Font::systemFont(15);
}

void LocalBlockedUserTableViewCell::registerNib() {
    // The factory gives the cell its 52-point height, on which the vertical offsets in
    // adjustFrames depend.
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<LocalBlockedUserTableViewCell>();
        cell->setFrame({0, 0, kit::Screen::bounds().width(), 52});
        cell->contentView->setFrame(cell->bounds());
        return cell;
    });
}

void LocalBlockedUserTableViewCell::awakeFromNib() {
    TableViewCell::awakeFromNib();
    commonInit();
}

void LocalBlockedUserTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    commonInit();
}

void LocalBlockedUserTableViewCell::commonInit() {
    SystemHelper::adjustWidth(contentView.get());
    ContactRowLook::framePicture(*imageProfile);
    imageProfile->backgroundColor = kit::Color::clearColor();
    imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    labelName->text.clear();
    labelName->textColor = ThemeSettings::getTableCellTitleColor();
    backgroundColor = kit::Color::clearColor();
    adjustFrames();
}

void LocalBlockedUserTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Runs after the base class, so these frames have the last word on each layout pass.
    adjustFrames();
}

// Each part starts 10 points after the previous one: the picture at 8 + 24 + 10 = 42, the name at
// 42 + 46 + 10 = 98. On a 320-point screen the name is 212 wide and ends at 310, leaving a margin
// of 10.
void LocalBlockedUserTableViewCell::adjustFrames() {
    const auto mark = kit::Rect{8, 14, 24, 24};
    imageSelection->setFrame(mark);
    const auto picture = kit::Rect{mark.x() + mark.width() + 10, 3, 46, 46};
    imageProfile->setFrame(picture);
    labelName->setFrame({picture.x() + picture.width() + 10, 16, kit::Screen::bounds().width() - 108, 16});
}

}  // namespace tovik
