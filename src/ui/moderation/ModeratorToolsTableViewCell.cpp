/*
 * Draws a row with a tappable picture, a small status image, and a title above a wrapping detail.
 * Whoever builds the row fills the public labels and images; the cell supplies the frames, the
 * theme colours and the tap, which goes to a weakly held delegate. Colours are set in commonInit,
 * run from awakeFromNib and again from prepareForReuse, while layoutSubviews works out the frames
 * from the current bounds.
 */
#include "ui/moderation/ModeratorToolsTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "config/ThemeSettings.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/NibRegistry.h"
#include "ui/moderation/ToolPanelRowLayout.h"

namespace tovik {

using namespace tool_panel_row;

ModeratorToolsTableViewCell::ModeratorToolsTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    setFrame({0, 0, kit::Screen::bounds().width(), 36});
    contentView->setFrame(bounds());
    textLabel->hidden = true;
    detailTextLabel->hidden = true;
    labelTitleText->font = kit::Font::boldSystemFont(15);
    labelDetailText->font = kit::Font::systemFont(14);
    labelDetailText->numberOfLines = 0;
    imageStatus->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, imageStatus, labelTitleText, labelDetailText})
        contentView->addSubview(part);
    // The button has the same frame as the picture and is added after it, so a tap on the picture
    // lands on the button. Once the delegate is gone the tap does nothing.
    buttonProfile->addTarget(
        [this] {
            if (const auto told = delegate.lock()) told->moderatorToolsCellProfilePressed(*this);
        },
        kit::ui::ControlEvent::TouchUpInside);
}

void ModeratorToolsTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<ModeratorToolsTableViewCell>(); });
}

void ModeratorToolsTableViewCell::awakeFromNib() {
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 5;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    commonInit();
}

// Sets colours alone. A reused cell keeps the texts, images and contactName of its last row, so
// the code that fills it has to set them all.
void ModeratorToolsTableViewCell::commonInit() {
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    labelTitleText->textColor =
        ThemeSettings::getTableCellTitleColor().value_or(ThemeSettings::getDefaultTableCellTitleColor());
    labelDetailText->textColor =
        ThemeSettings::getTableCellDetailColor().value_or(ThemeSettings::getDefaultTableCellDetailColor());
}

void ModeratorToolsTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().width();
    contentView->setFrame(bounds());
    imageProfile->setFrame({kPictureLeft, kPictureTop, kPictureSide, kPictureSide});
    buttonProfile->setFrame(imageProfile->frame());
    imageStatus->setFrame({kTextLeft, kIconTop, kIconSide, kIconSide});
    labelTitleText->setFrame({kTitleLeft, kTitleTop, width - kTitleLeft - 8, kTitleHeight});
    // As tall as its lines, right under the title, as in the panel's other rows.
    const double detailWidth = width - kTextLeft - 8;
    const double detailHeight =
        labelDetailText->text.empty()
            ? 0
            : std::ceil(kit::TextLayout::measure(labelDetailText->text, labelDetailText->font, detailWidth,
                                                 kit::TextLayout::Lines::Wrapped)
                            .height);
    // A long detail is cut to the space left below kDetailTop. In a row shorter than kDetailTop
    // the inner max gives 0 instead of a negative height.
    labelDetailText->setFrame(
        {kTextLeft, kDetailTop, detailWidth, std::min(detailHeight, std::max(0.0, bounds().height() - kDetailTop))});
}

}  // namespace tovik
