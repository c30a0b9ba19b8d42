#include "ui/contacts/RecentsTableViewCell.h"

namespace tovik {

namespace {
constexpr double kPictureSize = 46;
}

RecentsTableViewCell::RecentsTableViewCell() : RecentsBaseTableViewCell(kIdentifier) {
    imageProfile->setFrame({8, 8, kPictureSize, kPictureSize});
    buttonProfile->setFrame(imageProfile->frame());
    buttonProfile->accessibilityIdentifier = "recents_profile";
    contentView->addSubview(imageProfile);
    contentView->addSubview(buttonProfile);
    moveTextLeft(8 + kPictureSize + 6);
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
}

void RecentsTableViewCell::awakeFromNib() {
    RecentsBaseTableViewCell::awakeFromNib();
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 5.0;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
}

void RecentsTableViewCell::onButtonProfile() {
    if (auto receiver = delegate.lock()) receiver->recentsBaseCellProfilePressed(*this);
}

}  // namespace tovik
