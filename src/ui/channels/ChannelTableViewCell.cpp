#include "ui/channels/ChannelTableViewCell.h"

#include "config/ThemeSettings.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

ChannelTableViewCell::ChannelTableViewCell() : ContactTableViewCellBase(kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, labelDescription, imageUsers, imageRole, imageOver18, buttonConnect,
             activityIndicator})
        contentView->addSubview(part);
    buttonConnect->addTarget(
        [this] {
            if (auto listener = delegate.lock()) listener->channelCellConnectPressed(*this);
        },
        kit::ui::ControlEvent::TouchUpInside);
    buttonProfile->addTarget(
        [this] {
            if (auto listener = delegate.lock()) listener->channelCellProfilePressed(*this);
        },
        kit::ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ChannelTableViewCell> ChannelTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ChannelTableViewCell>();
    cell->setFrame({0, 0, w, 53});
    cell->contentView->setFrame(cell->bounds());
    cell->imageProfile->setFrame({6, 6, 41, 41});
    cell->buttonProfile->setFrame(cell->imageProfile->frame());
    cell->imageStatus->setFrame({52, 10, 12, 12});
    cell->labelTitleText->setFrame({68, 5, w - 150, 21});
    cell->imageUsers->setFrame({52, 30, 12, 12});
    cell->labelDetailText->setFrame({68, 27, w - 150, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->labelDescription->setFrame({68, 47, w - 90, 38});
    cell->labelDescription->font = kit::Font::systemFont(14);
    cell->labelDescription->numberOfLines = 2;
    cell->imageRole->setFrame({w - 96, 8, 16, 16});
    cell->imageOver18->setFrame({w - 96, 28, 16, 16});
    cell->levelMeter->setFrame({w - 78, 18, 30, 16});
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);
    cell->buttonConnect->setFrame({w - 52, 4, 44, 44});
    cell->activityIndicator->setFrame(cell->buttonConnect->frame());
    // A narrower content view (an accessory, the indent while editing) keeps the
    // marks and the power button at its right edge.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             cell->imageRole, cell->imageOver18, cell->levelMeter, cell->buttonConnect, cell->activityIndicator})
        part->autoresizingMask = kit::ui::AutoresizingFlexibleLeftMargin;
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             cell->labelTitleText, cell->labelDetailText, cell->labelDescription})
        part->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    return cell;
}

void ChannelTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    labelDescription->textColor = ThemeSettings::getTableCellDescriptionColor();
    commonInit();
}

void ChannelTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

void ChannelTableViewCell::commonInit() {
    refresh();
    showLevelMeter(false);
    showDescription(false);
    showActivityIndicator(false);
    showImageUsers(false);
    showImageRole(false);
    showImageOver18(false);
}

void ChannelTableViewCell::showOnlineUsage() {
    ContactTableViewCellBase::showOnlineUsage();
    if (const std::string speaker = author(); !speaker.empty()) labelDetailText->text += " - " + speaker;
}

void ChannelTableViewCell::showActivityIndicator(bool show) {
    if (show) {
        activityIndicator->startAnimating();
    } else {
        activityIndicator->stopAnimating();
    }
    activityIndicator->hidden = !show;
    if (show) buttonConnect->hidden = true;
}

}  // namespace tovik
