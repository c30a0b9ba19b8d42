/*
 * Builds a rating row in code and moves it between its looks. The constructor lays out and wires
 * the subviews, awakeFromNib adds the images that stay for good, and commonInit, run again at each
 * reuse, wipes what belongs to one row. After that the table fills the texts and chooses the vote
 * state through the button setters. A tap goes from its button's handler through send to the
 * weakly held delegate.
 */
#include "ui/history/VoteTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "ui/common/DarkPanelRows.h"
#include "ui/moderation/ToolPanelRowLayout.h"

namespace tovik {

namespace {

using kit::ui::ControlState;

// The grey ring around the profile pictures of the rows.
void styleProfilePicture(kit::ui::ImageView& picture) {
    // Clipping makes the picture itself follow the rounded corners, not just its border.
    picture.clipsToBounds = true;
    picture.cornerRadius = 5;
    picture.borderWidth = 1.3;
    picture.borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    picture.backgroundColor = kit::Color::clearColor();
    picture.contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
}

// Also turns the button back on, so this is what undoes setVoteButtonsDisabled, one button at a
// time.
void showButton(kit::ui::Button& button, const char* image, const char* label) {
    button.setImage(ThemeSettings::imageNamed(image), ControlState::Normal);
    button.accessibilityLabel = SystemHelper::localize(label);
    button.enabled = true;
}

}  // namespace

// The interface file's part: the picture at the left, the title with its icon and
// the detail line beside it, the two buttons at the right edge.
VoteTableViewCell::VoteTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    // Frames come from the screen width. At 320 the title spans 72 to 220, Unlike 224 to 268 and
    // Like 272 to 316, which leaves gaps of 4.
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, kRowHeight});
    contentView->setFrame(bounds());
    contentView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    textLabel->hidden = true;
    detailTextLabel->hidden = true;
    // The order matters: buttonProfile comes after imageProfile and shares its frame, so it lies
    // over the picture and gets the taps.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, imageTitle, labelTitle, labelDetail, buttonUnlike, buttonLike})
        contentView->addSubview(part);
    imageProfile->setFrame({6, 6, 41, 41});
    buttonProfile->setFrame(imageProfile->frame());
    imageTitle->setFrame({54, 8, 14, 14});
    labelTitle->setFrame({72, 5, w - 172, 21});
    labelTitle->font = kit::Font::boldSystemFont(15);
    labelDetail->setFrame({54, 28, w - 154, 18});
    labelDetail->font = kit::Font::systemFont(13);
    buttonUnlike->setFrame({w - 96, 5, 44, 44});
    buttonLike->setFrame({w - 48, 5, 44, 44});
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{buttonUnlike, buttonLike})
        part->autoresizingMask = kit::ui::AutoresizingFlexibleLeftMargin;
    // The handlers hold a plain this, since a shared pointer to the cell, kept in buttons the cell
    // owns, would form a cycle.
    buttonLike->addTarget([this] { onButtonLike(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonUnlike->addTarget([this] { onButtonUnlike(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
}

// The text widths end 4 short of where buttonUnlike stands at the time of the call, so call this
// once the row has its width. commonInit leaves frames alone, so the placement survives reuse.
void VoteTableViewCell::placeAsToolPanelRow() {
    using namespace tool_panel_row;
    imageProfile->setFrame({kPictureLeft, kPictureTop, kPictureSide, kPictureSide});
    buttonProfile->setFrame(imageProfile->frame());
    imageTitle->setFrame({kTextLeft, kIconTop, kIconSide, kIconSide});
    labelTitle->setFrame({kTitleLeft, kTitleTop, buttonUnlike->frame().x() - kTitleLeft - 4, kTitleHeight});
    labelDetail->setFrame({kTextLeft, kDetailTop, buttonUnlike->frame().x() - kTextLeft - 4, 18});
}

void VoteTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<VoteTableViewCell>(); });
}

// Ends in commonInit so that a new row and a reused one start from the same state.
void VoteTableViewCell::awakeFromNib() {
    styleProfilePicture(*imageProfile);
    imageTitle->image = ThemeSettings::imageNamed("vote_arrow.png");
    imageTitle->contentMode = kit::ui::ContentMode::ScaleAspectFit;
    commonInit();
}

void VoteTableViewCell::commonInit() {
    setInsets();
    // Set at each reuse because setDark overwrites both text colours; setDark therefore has to
    // come after commonInit.
    labelTitle->textColor =
        ThemeSettings::getTableCellTitleColor().value_or(ThemeSettings::getDefaultTableCellTitleColor());
    labelDetail->textColor =
        ThemeSettings::getTableCellDetailColor().value_or(ThemeSettings::getDefaultTableCellDetailColor());
    labelTitle->text.clear();
    labelDetail->text.clear();
    imageProfile->image = nullptr;
    // No Profile tap can come from the row until the table shows this button.
    buttonProfile->hidden = true;
    // Drops the arrows of the previous row. Whether the buttons are enabled is not reset here, so
    // each row needs its vote state set anew.
    buttonLike->images.erase(ControlState::Normal);
    buttonUnlike->images.erase(ControlState::Normal);
    buttonLike->setImage(ThemeSettings::imageNamed("up_arrow_disabled.png"), ControlState::Disabled);
    buttonUnlike->setImage(ThemeSettings::imageNamed("down_arrow_disabled.png"), ControlState::Disabled);
    ThemeSettings::buttonThemeWithImage(*buttonUnlike, "button_vote.png");
    ThemeSettings::buttonThemeWithImage(*buttonLike, "button_vote.png");
}

// Touches the like button alone: choosing Like does not deselect Unlike, so the caller sets both.
// A selected button stays enabled and still reports taps.
void VoteTableViewCell::setButtonLikeSelected(bool selected) {
    if (selected) {
        showButton(*buttonLike, "up_arrow.png", "button_like_selected_vo");
    } else {
        showButton(*buttonLike, "up_arrow_unselected.png", "button_like_vo");
    }
}

void VoteTableViewCell::setButtonUnlikeSelected(bool selected) {
    if (selected) {
        showButton(*buttonUnlike, "down_arrow.png", "button_unlike_selected_vo");
    } else {
        showButton(*buttonUnlike, "down_arrow_unselected.png", "button_unlike_vo");
    }
}

void VoteTableViewCell::setVoteButtonsDisabled() {
    buttonLike->accessibilityLabel = SystemHelper::localize("button_like_disabled_vo");
    buttonUnlike->accessibilityLabel = SystemHelper::localize("button_unlike_disabled_vo");
    buttonLike->enabled = false;
    buttonUnlike->enabled = false;
}

void VoteTableViewCell::setDark() {
    labelTitle->textColor = kit::Color::whiteColor();
    labelDetail->textColor = kit::Color::lightGrayColor();
    backgroundColor = darkPanelRowColor();
    contentView->backgroundColor = darkPanelRowColor();
}

// A tap after the delegate has gone is dropped. The object argument is null for all three actions.
void VoteTableViewCell::send(VoteCellAction action) {
    if (auto listener = delegate.lock()) listener->voteTableViewCell(*this, action, nullptr);
}

}  // namespace tovik
