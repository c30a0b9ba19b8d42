#include "ui/channels/ChannelUserTableViewCell.h"

#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
constexpr double kTitleLeft = 68;
constexpr double kIconSize = 16;
}  // namespace

ChannelUserTableViewCell::ChannelUserTableViewCell() : ContactTableViewCellBase(kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{imageProfile, buttonProfile, imageMute, imageRole})
        contentView->addSubview(part);
    buttonProfile->addTarget(
        [this] {
            if (auto listener = delegate.lock()) listener->channelUserCellProfilePressed(*this);
        },
        kit::ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ChannelUserTableViewCell> ChannelUserTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ChannelUserTableViewCell>();
    cell->setFrame({0, 0, w, 52});
    cell->contentView->setFrame(cell->bounds());
    cell->imageProfile->setFrame({6, 6, 40, 40});
    cell->buttonProfile->setFrame(cell->imageProfile->frame());
    cell->imageStatus->setFrame({52, 10, 12, 12});
    cell->labelTitleText->setFrame({kTitleLeft, 5, w - 150, 21});
    cell->labelDetailText->setFrame({kTitleLeft, 27, w - 110, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->imageRole->setFrame({w - 80, 8, kIconSize, kIconSize});
    cell->imageMute->setFrame({w - 60, 8, kIconSize, kIconSize});
    cell->levelMeter->setFrame({w - 40, 28, 30, 16});
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);
    return cell;
}

void ChannelUserTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelUserTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    commonInit();
}

void ChannelUserTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

void ChannelUserTableViewCell::commonInit() {
    refresh();
    showLevelMeter(false);
    showImageMute(false);
    showImageRole(false);
    imageRole->image = nullptr;
    imageMute->image = nullptr;
}

void ChannelUserTableViewCell::checkLayout() {
    const double w = kit::Screen::bounds().width();
    double right = w - 44;
    for (const auto& icon : {imageMute, imageRole}) {
        if (icon->hidden) continue;
        right -= kIconSize + 4;
        icon->setFrame({right, 8, kIconSize, kIconSize});
    }
    kit::Rect title = labelTitleText->frame();
    labelTitleText->setFrame({title.x(), title.y(), right - 4 - title.x(), title.height()});
}

}  // namespace tovik
