/*
 * Builds and lays out one menu row in code: pictures, title, detail, right button and a strip of
 * duration buttons. The constructor makes the subviews once, awakeFromNib reads texts and colours
 * and then runs reset, which each reuse repeats. The setters record their choices in flags, and
 * layoutSubviews turns those into frames. Details are measured through labelDetail itself, so
 * measuring changes the label's text.
 */
#include "ui/moderation/ModeratorSelectionTableViewCell.h"

#include <cmath>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/DarkPanelRows.h"
#include "ui/moderation/ModerationDurations.h"
#include "ui/moderation/ToolPanelRowLayout.h"

namespace tovik {

namespace {

using namespace tool_panel_row;

constexpr double kRightButtonWidth = 44;
constexpr double kDetailBottomMargin = 5;
// A detail of more lines than one keeps a little more room under the title.
constexpr double kOneLineDetailLimit = 22;
constexpr double kLongDetailGap = 2;
constexpr double kDurationRowHeight = 34;
constexpr double kDurationsMargin = 8;
constexpr double kDurationsGap = 2;
constexpr double kDurationTitleSize = 11;

}  // namespace

ModeratorSelectionTableViewCell::ModeratorSelectionTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    setFrame({0, 0, kit::Screen::bounds().width(), 40});
    contentView->setFrame(bounds());
    contentView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth | kit::ui::AutoresizingFlexibleHeight;
    // The built-in labels give way to labelTitle and labelDetail, which layoutSubviews places
    // itself.
    textLabel->hidden = true;
    detailTextLabel->hidden = true;
    labelTitle->font = kit::Font::boldSystemFont(15);
    labelDetail->font = kit::Font::systemFont(13);
    imageLeft->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    imageActivity->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageLeft, imageActivity, labelTitle, labelDetail, buttonRight})
        contentView->addSubview(part);
    // One button for each of the first kDurationButtons entries of ModerationDurations; the last
    // entry, -1, has none.
    for (std::size_t i = 0; i < kDurationButtons; ++i) {
        auto button = std::make_shared<kit::ui::Button>();
        button->titleLabel->font = kit::Font::systemFont(kDurationTitleSize);
        contentView->addSubview(button);
        arrayButtons.push_back(button);
    }
}

void ModeratorSelectionTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<ModeratorSelectionTableViewCell>(); });
}

void ModeratorSelectionTableViewCell::awakeFromNib() {
    // The order must match ModerationDurations, since a button's index picks both its title and
    // its seconds: index 0 is 5 minutes and 300, index 3 is 1 day and 86400.
    arrayTimeSelections = {SystemHelper::localize("voice_over_duration_5_minutes"),
                           SystemHelper::localize("voice_over_duration_1_hour"),
                           SystemHelper::localize("voice_over_duration_5 hours"),
                           SystemHelper::localize("voice_over_duration_1_day")};
    const double width = kit::Screen::bounds().width();
    setFrame({0, 0, width, frame().height()});
    contentView->setFrame(bounds());
    labelTitle->textColor =
        ThemeSettings::getTableCellTitleColor().value_or(ThemeSettings::getDefaultTableCellTitleColor());
    labelDetail->textColor =
        ThemeSettings::getTableCellDetailColor().value_or(ThemeSettings::getDefaultTableCellDetailColor());
    // Must follow the filling of arrayTimeSelections, from which reset titles the buttons.
    reset();
}

// Texts, images and the flags behind hideDisclosure and hideActivity stay as they were, so whoever
// fills the cell has to set them each time.
void ModeratorSelectionTableViewCell::reset() {
    profile_ = false;
    // Without this a reused cell would run the previous row's action along with its own.
    buttonRight->removeTargetsForControlEvent(kit::ui::ControlEvent::TouchUpInside);
    hideExtra(true);
    accessoryType = kit::ui::TableViewCellAccessoryType::None;
    accessoryView = nullptr;
    labelDetail->numberOfLines = 0;
    labelDetail->autoresizingMask = kit::ui::AutoresizingNone;
    const auto detailColor =
        ThemeSettings::getTableCellDetailColor().value_or(ThemeSettings::getDefaultTableCellDetailColor());
    for (std::size_t i = 0; i < arrayButtons.size(); ++i) {
        auto& button = *arrayButtons[i];
        // The tag is the duration's index; the panel reads it back when it attaches the button's
        // action.
        button.tag = static_cast<int>(i);
        button.backgroundColor = kit::Color::clearColor();
        button.setImage(ThemeSettings::imageNamed("map_time.png"), kit::ui::ControlState::Normal);
        button.titleColors[kit::ui::ControlState::Normal] = detailColor;
        button.removeTargetsForControlEvent(kit::ui::ControlEvent::TouchUpInside);
        // Skips the titles while arrayTimeSelections is still empty, as it is before awakeFromNib.
        if (i < arrayTimeSelections.size()) {
            button.accessibilityLabel = arrayTimeSelections[i];
            button.setTitle(arrayTimeSelections[i], kit::ui::ControlState::Normal);
        }
    }
    contentView->bringSubviewToFront(buttonRight);
}

void ModeratorSelectionTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = bounds().width();
    contentView->setFrame(bounds());
    // Placed before the detail is measured, because getDetailHeight subtracts this picture's
    // width.
    imageLeft->setFrame({kPictureLeft, kPictureTop, kPictureSide, kPictureSide});
    imageActivity->setFrame({kTextLeft, kIconTop, kIconSide, kIconSide});
    const double titleLeft = titleAfterActivity_ ? kTitleLeft : kTextLeft;
    // In a cell 320 wide the texts end at 276 beside the right button and at 312 when it is
    // hidden.
    const double textRight = detailToContainer_ ? width - 8 : width - kRightButtonWidth;
    labelTitle->setFrame({titleLeft, kTitleTop, textRight - titleLeft, kTitleHeight});
    const double detailHeight = labelDetail->text.empty() ? 0 : getDetailHeight(labelDetail->text);
    // Only the sign of detailBottom_ matters here: negative means a one-line detail, which sits
    // without the extra gap.
    labelDetail->setFrame({kTextLeft, kDetailTop + (detailBottom_ < 0 ? 0 : kLongDetailGap),
                           textRight - kTextLeft, detailHeight});
    buttonRight->setFrame({width - kRightButtonWidth, 0, kRightButtonWidth, 40});
    // The durations take the row's whole width: each title ("5 minutes") shows whole beside
    // its clock.
    const double buttonWidth = (width - 2 * kDurationsMargin) / static_cast<double>(arrayButtons.size());
    // In a row 80 high the buttons start at 42 and end at 76, 4 above the edge. With a width of
    // 320 each of the four gets a slot of 76 and is 74 wide.
    const double buttonsTop = bounds().height() - kDurationRowHeight - 4;
    for (std::size_t i = 0; i < arrayButtons.size(); ++i)
        arrayButtons[i]->setFrame({kDurationsMargin + buttonWidth * static_cast<double>(i), buttonsTop,
                                   buttonWidth - kDurationsGap, kDurationRowHeight});
    if (profile_) styleProfile();
}

void ModeratorSelectionTableViewCell::profileMode() {
    profile_ = true;
    styleProfile();
}

void ModeratorSelectionTableViewCell::styleProfile() {
    // Clipping lets the rounded corners cut the picture as well as the border.
    imageLeft->clipsToBounds = true;
    imageLeft->cornerRadius = 5;
    imageLeft->borderWidth = 1.3;
    imageLeft->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    imageLeft->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
}

void ModeratorSelectionTableViewCell::setDark() {
    labelTitle->textColor = kit::Color::whiteColor();
    labelDetail->textColor = kit::Color::lightGrayColor();
    backgroundColor = darkPanelRowColor();
    contentView->backgroundColor = darkPanelRowColor();
}

void ModeratorSelectionTableViewCell::hideDisclosure(bool hide) {
    buttonRight->hidden = hide;
    // layoutSubviews reads the flag, so the wider text shows at the next layout pass.
    detailToContainer_ = hide;
}

void ModeratorSelectionTableViewCell::hideExtra(bool hide) {
    for (const auto& button : arrayButtons) button->hidden = hide;
}

void ModeratorSelectionTableViewCell::hideActivity() {
    imageActivity->hidden = true;
    titleAfterActivity_ = false;
}

// Sets the text and notes whether it is a one-line detail, which layoutSubviews needs for the gap
// above it.
void ModeratorSelectionTableViewCell::setDetailText(const std::string& text) {
    labelDetail->text = text;
    detailBottom_ = getDetailHeight(text) < kOneLineDetailLimit ? -10 : 5;
}

double ModeratorSelectionTableViewCell::rowHeightForDetail(const std::string& text) {
    // Has to be a copy: the measuring below overwrites the label's text, and this puts it back.
    const std::string shown = labelDetail->text;
    const double detail = getDetailHeight(text);
    labelDetail->text = shown;
    // The same gap rule as in layoutSubviews, so that height and layout agree. A detail measured
    // at 16 gives kDetailTop + 16 + 5, one measured at 32 gives kDetailTop + 2 + 32 + 5.
    const double top = kDetailTop + (detail < kOneLineDetailLimit ? 0 : kLongDetailGap);
    return top + detail + kDetailBottomMargin;
}

double ModeratorSelectionTableViewCell::getDetailHeight(const std::string& text) {
    const double width = kit::Screen::bounds().width() - (imageLeft->frame().width() + 10);
    return getDetailHeight(text, width, 66);
}

// Leaves the measured text in labelDetail; a caller that must keep the shown text saves and
// restores it, as rowHeightForDetail does.
double ModeratorSelectionTableViewCell::getDetailHeight(const std::string& text, double width, double height) {
    labelDetail->text = text;
    // The fraction is dropped, so 21.9 counts as 21 and stays under kOneLineDetailLimit.
    return std::trunc(SystemHelper::sizeWithFont(text, labelDetail->font, {width, height}).height);
}

}  // namespace tovik
