/*
 * Builds a row at fixed places, remembers them, and at each layout moves the parts to suit the
 * texts they hold. The texts have to be in place before the layout, because the widths are
 * measured from the labels at that moment. Reuse wipes the texts and the delegate and undoes the
 * moves, so a reused row must be filled and given its delegate again. A press on the profile
 * button goes to the delegate held at that time, or nowhere if it is gone.
 */
#include "ui/profile/TopUserTableViewCell.h"

#include <algorithm>
#include <initializer_list>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
// A gain and a loss of reputation: the greens and reds of the votes, (130, 190, 55) and
// (255, 85, 85), read at under 2:1 on the list's light cells; these darker ones at 4.5:1.
const kit::Color kGainColor = kit::Color::rgb255(40, 110, 30);
const kit::Color kLossColor = kit::Color::rgb255(190, 30, 30);
}  // namespace

TopUserTableViewCell::TopUserTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, 53});
    contentView->setFrame(bounds());
    imageProfile->setFrame({6, 6, 41, 41});
    imageProfile->cornerRadius = 5.0;
    imageProfile->clipsToBounds = true;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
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
    // Saved ahead of the closing reset(), which writes these frames back into the parts.
    fmTitle_ = labelTitle->frame();
    fmDetail_ = labelDetail->frame();
    fmRank_ = labelRank->frame();
    fmReputation_ = labelReputation->frame();
    fmImageReputation_ = imageReputation->frame();
    fmImageProfile_ = imageProfile->frame();
    SystemHelper::adjustWidth(contentView.get());
    labelTitle->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetail->textColor = ThemeSettings::getTableCellDetailColor();
    labelRank->textColor = ThemeSettings::getTableCellDetailColor();
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
    reset();
}

// Registers a factory under the same name the constructor hands to the base class; each call of it
// makes a new cell.
void TopUserTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<TopUserTableViewCell>(); });
}

void TopUserTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    reset();
}

// Also ends the constructor, so new and reused cells start alike. Restoring the title's frame
// matters because layoutSubviews may have centred it and reads its y back once there is a display
// name.
void TopUserTableViewCell::reset() {
    labelTitle->setFrame(fmTitle_);
    labelDetail->setFrame(fmDetail_);
    labelRank->setFrame(fmRank_);
    labelReputation->setFrame(fmReputation_);
    imageReputation->setFrame(fmImageReputation_);
    imageProfile->setFrame(fmImageProfile_);
    for (const auto& label : {labelTitle, labelDetail, labelRank, labelReputation}) label->text.clear();
    labelReputation->textColor = kit::Color::rgb255(128, 255, 0);
    imageReputation->hidden = false;
    delegate.reset();
}

// On a 320-wide screen a 40-wide reputation starts at 320 - 5 - 40 = 275 and its 12-wide arrow at
// 275 - 5 - 12 = 258. The picture ends at 47, so the names start at 52; the title gets 275 - 5 -
// 52 = 218 and the detail 258 - 5 - 52 = 201.
void TopUserTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    constexpr double kGap = 5;
    const double right = kit::Screen::bounds().width() - kGap;
    for (const auto& label : {labelRank, labelReputation}) {
        const double width = SystemHelper::getLabelWidth(*label).width;
        const auto frame = label->frame();
        label->setFrame({right - width, frame.y(), width, frame.height()});
    }
    // Read after the loop, since the arrow and the names hang on the reputation's new left edge.
    const auto reputation = labelReputation->frame();
    const auto arrow = imageReputation->frame();
    imageReputation->setFrame({reputation.x() - kGap - arrow.width(), arrow.y(), arrow.width(), arrow.height()});
    const double left = imageProfile->frame().x() + imageProfile->frame().width() + kGap;
    const auto title = labelTitle->frame();
    // Without a display name a 21-high title in a 53-high row goes to (53 - 21) / 2 = 16.
    const double titleTop = labelDetail->text.empty() ? (bounds().height() - title.height()) / 2 : title.y();
    labelTitle->setFrame({left, titleTop, std::max(0.0, reputation.x() - kGap - left), title.height()});
    const auto detail = labelDetail->frame();
    labelDetail->setFrame(
        {left, detail.y(), std::max(0.0, imageReputation->frame().x() - kGap - left), detail.height()});
}

void TopUserTableViewCell::setReputationColor(int64_t reputation) {
    // Written for every value, so an arrow hidden by a zero returns with the next gain or loss. A
    // hidden arrow still keeps its room in the layout.
    imageReputation->hidden = reputation == 0;
    if (reputation > 0) {
        labelReputation->textColor = kGainColor;
        imageReputation->image = ThemeSettings::imageNamed("up_arrow.png");
    } else if (reputation < 0) {
        labelReputation->textColor = kLossColor;
        imageReputation->image = ThemeSettings::imageNamed("down_arrow.png");
    } else {
        labelReputation->textColor = ThemeSettings::getTableCellDetailColor();
    }
}

void TopUserTableViewCell::onButtonProfile() {
    if (auto listener = delegate.lock()) listener->topUserCellDelegate(*this, kActionProfile);
}

}  // namespace tovik
