/*
 * Builds a profile row, puts it back to its resting look and turns its button presses into
 * delegate calls. The constructor places the views in contentView and playerView, connects the
 * buttons and runs commonInit, which runs again on reuse. Screens then pick a state through the
 * show and hide operations, and arrangeStrip packs the strip's visible buttons and sizes the time
 * beside them. isPlaying blocks the record controls, and either of isPlaying and isRecording
 * blocks the play and delete buttons, so a screen ends one mode before it asks for the other.
 * layoutSubviews settles the title and value widths last, from the frames those calls left.
 */
#include "ui/common/CustomTableViewCell.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/UrlOpener.h"

namespace tovik {

namespace {
double screenWidth() { return kit::Screen::bounds().width(); }

// Smallest point sizes of the title and the value and of the player's time (beside a
// shown delete button), which shrink to fit their room.
constexpr double kRowTextMinimumFontSize = 11;
constexpr double kPlayTimeMinimumFontSize = 10;
constexpr double kPlayTimeGap = 4;
constexpr double kTitleGap = 8;
// A value in two lines: its size, and its room's distance from the row's edges.
constexpr double kTwoLineValueFontSize = 14;
constexpr double kTwoLineValueInset = 2;
// The strip's rightmost button's x and the step from one button to the next.
constexpr double kStripRightButtonX = 108;
// The strip's buttons are 32 points wide, so this step leaves 12 between neighbours; three shown
// buttons stand at 108, 64 and 20.
constexpr double kStripButtonStep = 44;

// The width the text wants on one line at the font's full size, before a label shrinks it.
double singleLineWidth(const std::string& text, const kit::Font& font) {
    return kit::TextLayout::measure(text, font, 0, kit::TextLayout::Lines::Single).width;
}

// The time reaches up to the first of the player's buttons shown right of it; where
// even that room is short of the text, the font shrinks (Label::minimumFontSize).
void fitBesideButtons(kit::ui::Label& time, std::initializer_list<const kit::ui::View*> buttons) {
    // The room is measured from the strip's width rather than the label's present one, so a time
    // narrowed earlier widens again when a button goes. In a strip 150 wide, a time at x 0 gets
    // 104 points beside a lone button at 108, and 16 when the first of three stands at 20.
    const kit::Rect frame = time.frame();
    double end = time.superview() ? time.superview()->bounds().width() : frame.x() + frame.width();
    // A hidden button keeps its old frame, and one that starts at or left of the time cannot bound
    // it, so both are passed over.
    for (const kit::ui::View* button : buttons)
        if (!button->hidden && button->frame().x() > frame.x()) end = std::min(end, button->frame().x() - kPlayTimeGap);
    // The floor of zero matters when a button starts less than the gap to the right of the time.
    time.setFrame({frame.x(), frame.y(), std::max(0.0, end - frame.x()), frame.height()});
}
}  // namespace

CustomTableViewCell::CustomTableViewCell(kit::ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageLeft, labelLeft, labelDetail, labelBadge, labelLoading, activitySpinner, buttonAction, labelRight,
             buttonUrl, playerView}) {
        contentView->addSubview(part);
    }
    // The strip's views take their frames in playerView's coordinates, so moving or hiding
    // playerView carries them all along and leaves their own hidden flags alone.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             labelTime, labelPlayTime, buttonDelete, buttonRecord, buttonPlay}) {
        playerView->addSubview(part);
    }
    labelRight->setFrame({163, 11, screenWidth() - 180, 21});
    labelPlayTime->minimumFontSize = kPlayTimeMinimumFontSize;
    // The handlers hold a plain this, so no press may reach a button that has outlived its cell.
    buttonPlay->addTarget([this] { onButtonPlay(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonRecord->addTarget([this] { onButtonRecord(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonAction->addTarget([this] { onButtonAction(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonDelete->addTarget([this] { onButtonDelete(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonUrl->addTarget([this] { onButtonUrl(); }, kit::ui::ControlEvent::TouchUpInside);
    commonInit();
}

CustomTableViewCell::~CustomTableViewCell() { delegate.reset(); }

void CustomTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kIdentifier, [] {
        // Read inside the builder, so a cell takes the screen's width at the time it is built, not
        // at registration.
        double w = screenWidth();
        auto cell = std::make_shared<CustomTableViewCell>();
        cell->setFrame({0, 0, w, 44});
        // Follows the cell's own setFrame, since it copies the bounds that call sets.
        cell->contentView->setFrame(cell->bounds());
        cell->labelLoading->setFrame({w - 150, 11, 110, 21});
        cell->activitySpinner->setFrame({w - 40, 12, 20, 20});
        cell->buttonAction->setFrame({w - 110, 7, 100, 30});
        // Same x and width as the value label without an accessory, but the full row height, which
        // gives the link a taller area to press.
        cell->buttonUrl->setFrame({163, 0, w - 180, 44});
        cell->labelBadge->setFrame({w - 70, 12, 30, 20});
        cell->playerView->setFrame({w - 160, 0, 150, 44});
        cell->labelTime->setFrame({0, 11, 50, 21});
        cell->labelPlayTime->setFrame({0, 11, 60, 21});
        // Side by side (arrangeStrip packs the shown ones): an editable greeting's row
        // shows all three at once, and the play glyph's see-through triangle must not
        // show the record dot under it.
        cell->buttonDelete->setFrame({20, 6, 32, 32});
        cell->buttonRecord->setFrame({64, 6, 32, 32});
        cell->buttonPlay->setFrame({108, 6, 32, 32});
        cell->buttonPlay->accessibilityIdentifier = "cell_play";
        cell->buttonRecord->accessibilityIdentifier = "cell_record";
        cell->buttonDelete->accessibilityIdentifier = "cell_delete";
        return cell;
    });
}

// On a screen 375 wide the title spans 40 to 210 and so overlaps the value's frame, which starts
// at 163. A short value stays clear of it because its text is aligned right.
void CustomTableViewCell::initFrameSizes() {
    double sw = screenWidth();
    fmLabelLeft = {40, 11, sw - 205, 21};
    fmLabelDetail = {40, 37, sw - 110, 21};
    fmImageLeft = {8, 10, 24, 24};
    labelLeft->setFrame(fmLabelLeft);
    labelDetail->setFrame(fmLabelDetail);
    imageLeft->setFrame(fmImageLeft);
}

// Also puts back the frames, line count and font that showDetail, hideImage and
// wrapValueBesideTitle change. The label texts stay, so a reused row has to set its own.
void CustomTableViewCell::commonInit() {
    double sw = screenWidth();
    initFrameSizes();
    buttonAction->hidden = true;
    buttonUrl->hidden = true;
    labelLoading->hidden = true;
    activitySpinner->hidden = true;
    labelTime->hidden = true;
    labelPlayTime->hidden = true;
    playerView->hidden = true;
    labelLeft->hidden = false;
    buttonDelete->hidden = true;
    buttonDelete->setImage(ThemeSettings::imageNamed("item_delete.png"), kit::ui::ControlState::Normal);
    buttonRecord->hidden = true;
    buttonPlay->hidden = true;
    labelRight->setFrame({163, 11, sw - 180, 21});
    // Agrees with the delete button hidden above. showPauseButton copies this flag to the button,
    // so a leftover false would bring back the previous row's delete button.
    deleteHiddenState = true;
    labelDetail->hidden = true;
    labelBadge->hidden = true;
    labelRight->numberOfLines = 1;
    labelRight->textAlignment = kit::ui::TextAlignment::Right;
    labelRight->backgroundColor = kit::Color::clearColor();
    labelRight->font = kit::Font::systemFont(17);
    // A value longer than the room left of the accessory ("Anyone can talk") shows
    // whole in a smaller font rather than cut.
    labelRight->minimumFontSize = kRowTextMinimumFontSize;
    labelLeft->minimumFontSize = kRowTextMinimumFontSize;
    backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    labelLeft->textColor = ThemeSettings::getTableCellTitleColor();
    labelRight->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetail->textColor = ThemeSettings::getTableCellDetailColor();
    labelPlayTime->textColor = ThemeSettings::getTableCellDetailColor();
    labelLoading->textColor = ThemeSettings::getTableCellDetailColor();
    // Moves the strip sideways and keeps the height and width that the interface file gave it.
    kit::Rect player = playerView->frame();
    playerView->setFrame({sw - 160, player.y(), player.width(), player.height()});
}

// An accessory takes 30 points from the value: at 375 wide it ends at 328 instead of 358.
// commonInit restores the wider frame, so call this after it.
void CustomTableViewCell::setAccessoryType(kit::ui::TableViewCellAccessoryType type) {
    accessoryType = type;
    double sw = screenWidth();
    bool accessory = type != kit::ui::TableViewCellAccessoryType::None;
    labelRight->setFrame({163, 11, sw - (accessory ? 210 : 180), 21});
}

void CustomTableViewCell::layoutSubviews() {
    kit::ui::TableViewCell::layoutSubviews();
    // The value's frame is mostly empty beside its few letters ("No", "Never"): the
    // title reaches up to the value's text, so that "Require a verified e-mail
    // address" is not cut at the frame's 145 points.
    if (labelLeft->hidden || labelRight->hidden) return;
    // The wrap has already divided the row between both labels; widening the title afterwards
    // would undo that.
    if (wrapValueBesideTitle()) return;
    const kit::Rect value = labelRight->frame();
    const double valueWidth =
        labelRight->text.empty()
            ? 0
            : std::min(value.width(), singleLineWidth(labelRight->text, labelRight->font));
    const kit::Rect title = labelLeft->frame();
    // With a value frame from 163 to 358, a text 30 wide and a title at 40, the room is 358 - 30 -
    // 8 - 40 = 280, so a title of 170 grows to 280. A smaller room leaves the title as it is.
    const double room = value.x() + value.width() - valueWidth - kTitleGap - title.x();
    if (room > title.width()) labelLeft->setFrame({title.x(), title.y(), room, title.height()});
}

// Tests the text at the smallest font, so a value that merely needs shrinking stays on one line
// and both frames are left alone.
bool CustomTableViewCell::wrapValueBesideTitle() {
    const kit::Rect value = labelRight->frame();
    if (labelRight->text.empty() ||
        singleLineWidth(labelRight->text, kit::Font::systemFont(kRowTextMinimumFontSize)) <= value.width())
        return false;
    // A value too long for its room even at the smallest size ("When the channel is
    // connected") takes what the title leaves and shows in two lines, both whole.
    const kit::Rect title = labelLeft->frame();
    const double valueEnd = value.x() + value.width();
    // The value moves left when the title is short, but its start does not move right of where it
    // was. With its end at 358, a title at 40 whose text is 80 wide puts the value at 128, 230
    // wide.
    const double x = std::min(value.x(), title.x() + singleLineWidth(labelLeft->text, labelLeft->font) + kTitleGap);
    labelRight->numberOfLines = 2;
    labelRight->font = kit::Font::systemFont(kTwoLineValueFontSize);
    labelRight->setFrame({x, kTwoLineValueInset, valueEnd - x, bounds().height() - 2 * kTwoLineValueInset});
    // A short title keeps exactly its text's width, 80 in that example. A longer one is cut back
    // to end 8 points before the value and relies on its own smaller font.
    labelLeft->setFrame({title.x(), title.y(), x - kTitleGap - title.x(), title.height()});
    return true;
}

// The title starts 30 points further left and is 30 wider, so its right end stays where
// initFrameSizes put it.
void CustomTableViewCell::hideImage() {
    imageLeft->hidden = true;
    labelLeft->setFrame({10, 11, screenWidth() - 175, 21});
}

// Centres the title at a third of the row's height and the detail at three quarters: 20 and 45 in
// a row of 60. Set the row's height, the icon's visibility and the accessory first, as all three
// are read here.
void CustomTableViewCell::showDetail() {
    double ch = frame().height();
    double lh = labelLeft->frame().height();
    double dh = labelDetail->frame().height();
    double x = imageLeft->hidden ? 10 : 40;
    double w = screenWidth() - x - 10;
    if (accessoryType == kit::ui::TableViewCellAccessoryType::None && accessoryView == nullptr) w -= 30;
    labelLeft->setFrame({x, ch / 3 - lh / 2, w, 21});
    labelDetail->setFrame({x, 3 * ch / 4 - dh / 2, w, 21});
    imageLeft->setFrame({8, 15, 24, 24});
    labelDetail->hidden = false;
}

void CustomTableViewCell::showLoading(const std::string& text) {
    labelRight->hidden = true;
    buttonAction->hidden = true;
    buttonRecord->hidden = true;
    labelLoading->text = text;
    labelLoading->hidden = false;
    activitySpinner->hidden = false;
    activitySpinner->startAnimating();
}

// What showLoading hid stays hidden; the caller shows the value or button it wants next.
void CustomTableViewCell::hideLoading() {
    labelLoading->hidden = true;
    activitySpinner->hidden = true;
    activitySpinner->stopAnimating();
}

void CustomTableViewCell::showGreetingDownload() {
    hidePlayer();
    showLoading(SystemHelper::localize("label_loading"));
}

// showPauseButton hides the time, so updateProgress has to come after it. The flags are not set
// here, and the idle branch leaves the button as it is while isPlaying or isRecording holds.
void CustomTableViewCell::showGreetingPlayer(std::optional<float> secondsLeft) {
    hideLoading();
    showPlayer();
    if (!secondsLeft) return showPlayButton();
    showPauseButton();
    updateProgress(*secondsLeft);
}

bool CustomTableViewCell::isWebLink(const std::string& text) { return SystemHelper::urlInMessage(text).has_value(); }

// The button appears for a plain text too; the colour marks a real link, and onButtonUrl finds
// nothing to open in the rest.
void CustomTableViewCell::showButtonUrl() {
    buttonUrl->hidden = false;
    buttonAction->hidden = true;
    if (isWebLink(labelRight->text)) labelRight->textColor = ThemeSettings::getUrlTextColor();
}

void CustomTableViewCell::hideButtonUrl() {
    labelRight->hidden = false;
    buttonUrl->hidden = true;
    labelRight->textColor = ThemeSettings::getTableCellTitleColor();
}

void CustomTableViewCell::onButtonUrl() {
    if (buttonUrl->hidden) return;
    // Looks the link up again at the press, so it opens what the label holds now.
    if (auto url = SystemHelper::urlInMessage(labelRight->text)) kit::ui::UrlOpener::openURL(*url);
}

// The strip starts 160 points from the screen's right edge, within the value's frame, so the two
// cannot show together.
void CustomTableViewCell::hideValueAndButtons() {
    labelRight->hidden = true;
    buttonAction->hidden = true;
    buttonUrl->hidden = true;
}

// Shows the play button with whatever image it has; showPlayButton or showPauseButton chooses the
// image.
void CustomTableViewCell::showPlayer() {
    isPlayer = true;
    hideValueAndButtons();
    playerView->hidden = false;
    buttonPlay->hidden = false;
    arrangeStrip();
}

void CustomTableViewCell::showRecorder() {
    isRecorder = true;
    hideValueAndButtons();
    playerView->hidden = false;
    showRecordOffButton();
}

// After playback, call setPlaying(false) first, or this returns without a change.
void CustomTableViewCell::showPlayButton() {
    if (isRecording || isPlaying) return;
    playerView->hidden = false;
    buttonPlay->hidden = false;
    hideValueAndButtons();
    labelPlayTime->hidden = true;
    buttonPlay->setImage(ThemeSettings::imageNamed("playbutton.png"), kit::ui::ControlState::Normal);
    arrangeStrip();
}

void CustomTableViewCell::showPauseButton() {
    playerView->hidden = false;
    labelPlayTime->hidden = true;
    // Brings back the delete button's state from before the recording, as showRecordOnButton saved
    // it.
    buttonDelete->hidden = deleteHiddenState;
    buttonPlay->hidden = false;
    hideValueAndButtons();
    buttonPlay->setImage(ThemeSettings::imageNamed("stopbutton.png"), kit::ui::ControlState::Normal);
    buttonPlay->accessibilityLabel = SystemHelper::localize("label_stop");
    arrangeStrip();
}

// Ends the recording state itself, so it needs no setRecording(false) before it. During playback
// it changes nothing.
void CustomTableViewCell::showRecordOffButton() {
    if (isPlaying) return;
    playerView->hidden = false;
    isRecording = false;
    buttonRecord->hidden = false;
    labelPlayTime->hidden = true;
    hideValueAndButtons();
    buttonRecord->setImage(ThemeSettings::imageNamed("recordoff.png"), kit::ui::ControlState::Normal);
    buttonRecord->accessibilityLabel = SystemHelper::localize("label_record");
    arrangeStrip();
}

void CustomTableViewCell::showRecordOnButton() {
    if (isPlaying) return;
    isRecording = true;
    playerView->hidden = false;
    // Saved before the next line hides the button; afterwards the earlier state would be lost.
    deleteHiddenState = buttonDelete->hidden;
    buttonDelete->hidden = true;
    buttonPlay->hidden = true;
    buttonAction->hidden = true;
    buttonUrl->hidden = true;
    labelPlayTime->hidden = false;
    labelRight->hidden = true;
    buttonRecord->setImage(ThemeSettings::imageNamed("recordon.png"), kit::ui::ControlState::Normal);
    buttonRecord->accessibilityLabel = SystemHelper::localize("label_stop_recording");
    arrangeStrip();
}

// Starting hides the delete button even where showPauseButton has just restored it. Stopping
// clears the flag and leaves the stop image, so showPlayButton has to follow.
void CustomTableViewCell::setPlaying(bool playing) {
    if (playing) {
        showPauseButton();
        buttonDelete->hidden = true;
        buttonRecord->hidden = true;
        buttonPlay->hidden = false;
    }
    isPlaying = playing;
    arrangeStrip();
}

// Chooses buttons and sets the flag, but leaves the record image and the time to
// showRecordOnButton and showRecordOffButton.
void CustomTableViewCell::setRecording(bool recording) {
    if (recording) {
        buttonDelete->hidden = true;
        buttonPlay->hidden = true;
        buttonRecord->hidden = false;
    }
    isRecording = recording;
    arrangeStrip();
}

// The button lies in playerView, so it is seen only once another call has shown the strip.
void CustomTableViewCell::showDeleteButton() {
    if (isRecording || isPlaying) return;
    buttonDelete->hidden = false;
    buttonDelete->accessibilityLabel = SystemHelper::localize("button_delete");
    labelRight->hidden = true;
    arrangeStrip();
}

void CustomTableViewCell::hideDeleteButton() {
    buttonDelete->hidden = true;
    arrangeStrip();
}

void CustomTableViewCell::buttonPlayHide(bool hide) {
    buttonPlay->hidden = hide;
    arrangeStrip();
}

// Drops the fraction, so 3.9 seconds reads as 3 and 0.7 as 0. The strip is arranged after the
// label is shown, because a hidden time is not fitted.
void CustomTableViewCell::updateProgress(float seconds) {
    labelPlayTime->text = SystemHelper::durationStringEx(static_cast<int64_t>(std::trunc(seconds)));
    labelPlayTime->hidden = false;
    arrangeStrip();
}

void CustomTableViewCell::arrangeStrip() {
    double x = kStripRightButtonX;
    // Runs from right to left and moves on only past a shown button: with the recorder hidden,
    // play stands at 108 and delete at 64.
    for (const auto& button : {buttonPlay, buttonRecord, buttonDelete}) {
        if (button->hidden) continue;
        const kit::Rect frame = button->frame();
        button->setFrame({x, frame.y(), frame.width(), frame.height()});
        x -= kStripButtonStep;
    }
    // Comes after the loop, since the fit reads the buttons' new positions.
    if (!labelPlayTime->hidden)
        fitBesideButtons(*labelPlayTime, {buttonDelete.get(), buttonPlay.get(), buttonRecord.get()});
}

void CustomTableViewCell::report(int action, bool onlySignedIn) {
    if (onlySignedIn && !Tovik::getClient()->signedIn()) return;
    // The lock keeps the listener alive during the call; once it is gone, the press has no effect.
    if (auto listener = delegate.lock()) listener->customTableViewCell(*this, action, nullptr);
}

void CustomTableViewCell::onButtonAction() { report(CustomCellActionButton, false); }
void CustomTableViewCell::onButtonPlay() { report(CustomCellActionPlay, true); }
void CustomTableViewCell::onButtonRecord() { report(CustomCellActionRecord, true); }
void CustomTableViewCell::onButtonDelete() { report(CustomCellActionDelete, true); }

}  // namespace tovik
