/*
 * Builds the recents row with a picture button and decides which kind of row a table gets.
 * registerRecentsCells must have run on a table before dequeueRecentsCell is used on it. A press
 * on the picture goes through the button to the cell's delegate.
 */
#include "ui/contacts/RecentsTableViewCell.h"

#include "foundation/Version.h"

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
    // The text starts at 8 + 46 + 6 = 60, six points right of the picture.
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
    // The delegate is held weakly; once it is gone, a press does nothing.
    if (auto receiver = delegate.lock()) receiver->recentsBaseCellProfilePressed(*this);
}

void registerRecentsCells(kit::ui::TableView& table) {
    table.registerCell(RecentsBaseTableViewCell::kIdentifier, [] {
        auto cell = std::make_shared<RecentsBaseTableViewCell>();
        // These cells are built in code, so the setup in awakeFromNib is called by hand.
        cell->awakeFromNib();
        return cell;
    });
    table.registerCell(RecentsTableViewCell::kIdentifier, [] {
        auto cell = std::make_shared<RecentsTableViewCell>();
        cell->awakeFromNib();
        return cell;
    });
}

std::shared_ptr<RecentsBaseTableViewCell> dequeueRecentsCell(kit::ui::TableView& table) {
    return std::dynamic_pointer_cast<RecentsBaseTableViewCell>(table.dequeueReusableCellWithIdentifier(
        Version::isMesh() ? RecentsBaseTableViewCell::kIdentifier : RecentsTableViewCell::kIdentifier));
}

}  // namespace tovik
