#include "ui/contacts/ContactRequestTableViewCell.h"

#include "config/ThemeSettings.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

ContactRequestTableViewCell::ContactRequestTableViewCell() : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, imageStatus, labelTitleText, labelDetailText, labelPendingCount})
        contentView->addSubview(part);
    // The platform cell's own labels stay empty and out of the way of taps.
    textLabel->userInteractionEnabled = false;
    detailTextLabel->userInteractionEnabled = false;
    labelPendingCount->hidden = true;
    labelPendingCount->font = kit::Font::boldSystemFont(12);
    labelPendingCount->textAlignment = kit::ui::TextAlignment::Center;
}

std::shared_ptr<ContactRequestTableViewCell> ContactRequestTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ContactRequestTableViewCell>();
    cell->setFrame({0, 0, w, 53});
    cell->contentView->setFrame(cell->bounds());
    cell->imageProfile->setFrame({6, 6, 41, 41});
    cell->buttonProfile->setFrame(cell->imageProfile->frame());
    cell->imageStatus->setFrame({52, 10, 12, 12});
    cell->labelTitleText->setFrame({68, 5, w - 150, 21});
    cell->labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    cell->labelDetailText->setFrame({68, 27, w - 150, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    cell->labelPendingCount->setFrame({w - 80, 17, 30, 18});
    return cell;
}

void ContactRequestTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ContactRequestTableViewCell::setPendingCount(int64_t count) {
    labelPendingCount->hidden = count <= 0;
    labelPendingCount->text = count > 0 ? std::to_string(count) : std::string();
}

}  // namespace tovik
