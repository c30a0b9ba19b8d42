#include "ui/profile/TopUserTableViewCell.h"

#include <initializer_list>

#include "config/ThemeSettings.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

TopUserTableViewCell::TopUserTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, 53});
    contentView->setFrame(bounds());
    imageProfile->setFrame({6, 6, 41, 41});
    buttonProfile->setFrame(imageProfile->frame());
    labelTitle->setFrame({52, 5, w - 150, 21});
    labelDetail->setFrame({52, 27, w - 150, 18});
    labelDetail->font = kit::Font::systemFont(13);
    labelRank->setFrame({w - 90, 5, 85, 21});
    labelRank->textAlignment = kit::ui::TextAlignment::Right;
    imageReputation->setFrame({w - 90, 31, 12, 12});
    labelReputation->setFrame({w - 75, 27, 70, 18});
    labelReputation->textAlignment = kit::ui::TextAlignment::Right;
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, labelTitle, labelDetail, labelRank, imageReputation, labelReputation})
        contentView->addSubview(part);
    labelTitle->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetail->textColor = ThemeSettings::getTableCellDetailColor();
    labelRank->textColor = ThemeSettings::getTableCellDetailColor();
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
}

void TopUserTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<TopUserTableViewCell>(); });
}

void TopUserTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    for (const auto& label : {labelTitle, labelDetail, labelRank, labelReputation}) label->text.clear();
    imageReputation->hidden = false;
    delegate.reset();
}

void TopUserTableViewCell::setReputationColor(int64_t reputation) {
    imageReputation->hidden = reputation == 0;
    if (reputation > 0) {
        labelReputation->textColor = kit::Color::rgb255(130, 190, 55);
        imageReputation->image = ThemeSettings::imageNamed("up_arrow.png");
    } else if (reputation < 0) {
        labelReputation->textColor = kit::Color::rgb255(255, 85, 85);
        imageReputation->image = ThemeSettings::imageNamed("down_arrow.png");
    } else {
        labelReputation->textColor = ThemeSettings::getTableCellDetailColor();
    }
}

void TopUserTableViewCell::onButtonProfile() {
    if (auto listener = delegate.lock()) listener->topUserCellDelegate(*this, kActionProfile);
}

}  // namespace tovik
