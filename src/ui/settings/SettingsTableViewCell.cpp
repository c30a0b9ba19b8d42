/*
 * Builds one reusable row that holds the controls for several kinds of setting, then shows and
 * places the subset a screen asks for. The constructor creates the controls and records their
 * frames for the real screen width; clearText puts those frames back when a cell is reused. A
 * screen dequeues a cell, sets its accessory and texts, calls an operation that picks the kind,
 * and may then call adjustTitle with the row height. cellType remembers the kind so that
 * layoutSubviews can repeat or skip placement, and control events go to the delegate while it is
 * alive.
 */
#include "ui/settings/SettingsTableViewCell.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/TableView.h"

namespace tovik {

namespace {
double screenWidth() { return kit::Screen::bounds().width(); }

template <class T>
std::shared_ptr<T> addTo(kit::ui::View& parent, kit::Rect frame) {
    auto view = std::make_shared<T>();
    view->setFrame(frame);
    parent.addSubview(view);
    return view;
}

// Both helpers return a changed copy; the view moves only when the result is passed to setFrame.
kit::Rect withX(kit::Rect r, double x) { return {x, r.y(), r.width(), r.height()}; }
kit::Rect withY(kit::Rect r, double y) { return {r.x(), y, r.width(), r.height()}; }
}  // namespace

// The order matters: commonSetup reads the frames of the controls, so it has to come after all of
// them are created.
SettingsTableViewCell::SettingsTableViewCell() : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    // The interface file's frames, drawn for a 320-point row of 44.
    setFrame({0, 0, screenWidth(), 44});
    contentView->setFrame(bounds());
    auto& content = *contentView;
    labelTitle = addTo<kit::ui::Label>(content, {15, 11, 200, 22});
    labelTitle->font = kit::Font::boldSystemFont(kTitleFontSize);
    labelButtonStyle = addTo<kit::ui::Label>(content, {25, 11, 270, 22});
    labelButtonStyle->textAlignment = kit::ui::TextAlignment::Center;
    labelRight = addTo<kit::ui::Label>(content, {209, 11, 96, 22});
    labelRight->font = kit::Font::systemFont(15);
    // The caption has the row's width: nothing stands beside it.
    labelSlider = addTo<kit::ui::Label>(content, {15, 8, screenWidth() - 30, 21});
    labelSlider->font = kit::Font::boldSystemFont(kTitleFontSize);
    labelSliderInfo = addTo<kit::ui::Label>(content, {250, 36, 60, 21});
    labelSliderInfo->font = kit::Font::systemFont(15);
    switchEnable = addTo<kit::ui::Switch>(content, {255, 12, 51, 31});
    sliderVolume = addTo<LogarithmicSlider>(content, {15, 36, 236, 23});
    buttonAction = addTo<kit::ui::Button>(content, {230, 7, 80, 30});
    activityView = addTo<kit::ui::ActivityIndicatorView>(content, {280, 12, 20, 20});

    // The actions hold a plain pointer, because no shared pointer to the cell can be had inside
    // its constructor and a strong one would tie cell and controls into a cycle. The controls must
    // therefore not fire after the cell is gone.
    auto* self = this;
    switchEnable->addTarget([self] { self->switchToggle(); }, kit::ui::ControlEvent::ValueChanged);
    sliderVolume->addTarget([self] { self->sliderMove(); }, kit::ui::ControlEvent::ValueChanged);
    // A drag may end with the finger on or off the slider, and both count as done.
    sliderVolume->addTarget([self] { self->onSliderDoneMoving(); }, kit::ui::ControlEvent::TouchUpInside);
    sliderVolume->addTarget([self] { self->onSliderDoneMoving(); }, kit::ui::ControlEvent::TouchUpOutside);
    buttonAction->addTarget([self] { self->onButtonAction(); }, kit::ui::ControlEvent::TouchUpInside);
    commonSetup();
}

void SettingsTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return std::make_shared<SettingsTableViewCell>(); });
}

// A cell of another type under the same identifier fails the cast and is treated as absent. The
// last step builds a cell directly, so the result is never null and callers need no check.
std::shared_ptr<SettingsTableViewCell> SettingsTableViewCell::dequeue(kit::ui::TableView& table) {
    auto cell = std::dynamic_pointer_cast<SettingsTableViewCell>(table.dequeueReusableCellWithIdentifier(kNibName));
    if (cell == nullptr && kit::ui::NibRegistry::hasNib(kNibName))
        cell = kit::ui::NibRegistry::load<SettingsTableViewCell>(kNibName);
    return cell != nullptr ? cell : std::make_shared<SettingsTableViewCell>();
}

int SettingsTableViewCell::getLineCount(const std::string& title, double width) {
    double height =
        SystemHelper::sizeWithFont(title, kit::Font::boldSystemFont(kTitleFontSize), {width, kMeasureHeight}).height;
    // Empty or very low text still counts as one line. Otherwise the division is cut down to a
    // whole number: a measured height of 40 gives 40 / 16 = 2.5, so 2 lines.
    if (height < kTitleFontSize) return 1;
    return std::max(1, static_cast<int>(height / kTitleFontSize));
}

// Keeps the right-hand controls at a fixed distance from the right edge. At a width of 320 the
// formulas give back the drawn frames; at 375 the value label starts at 375 - 111 = 264, the
// switch at 375 - 65 = 310 and the button at 375 - 90 = 285, while the slider grows to 291.
void SettingsTableViewCell::commonSetup() {
    const double w = screenWidth();
    frmLabelSliderInfo = labelSliderInfo->frame();
    frmButtonAction = buttonAction->frame();
    frmLabelTitle = labelTitle->frame();
    frmLabelRight = withX(labelRight->frame(), w - 111);
    kit::Rect slider = sliderVolume->frame();
    frmVolumeSlider = {slider.x(), slider.y(), w - 84, slider.height()};
    kit::Rect toggle = switchEnable->frame();
    frmSwitch = {w - (toggle.width() + 14), 12, toggle.width(), toggle.height()};
    frmButtonAction = withX(frmButtonAction, w - (frmButtonAction.width() + 10));
    frmLabelSliderInfo = withX(frmLabelSliderInfo, w - (frmLabelSliderInfo.width() + 10));
    // Has to come last, as it applies the frames recorded above.
    clearText();
}

void SettingsTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    clearText();
    sliderVolume->logarithmic = false;
}

// Returns texts, colours and frames to a neutral state. Apart from the spinner, it leaves the
// hidden flags alone, so a kind operation must follow to decide what is seen.
void SettingsTableViewCell::clearText() {
    cellType = SettingsCellCleared;
    for (auto* label : {labelTitle.get(), labelSlider.get(), labelRight.get(), labelSliderInfo.get(),
                        labelButtonStyle.get()}) {
        label->text.clear();
        label->textColor = ThemeSettings::getTableCellTitleColor();
    }
    // The kind operations and adjustTitle move these controls, and the subtitle kind also aligns
    // the value to the left; without this a reused cell would start from the last row's layout.
    labelRight->setFrame(frmLabelRight);
    labelRight->textAlignment = kit::ui::TextAlignment::Right;
    labelTitle->setFrame(frmLabelTitle);
    buttonAction->setFrame(frmButtonAction);
    sliderVolume->setFrame(frmVolumeSlider);
    switchEnable->setFrame(frmSwitch);
    labelSliderInfo->setFrame(frmLabelSliderInfo);
    backgroundColor = ThemeSettings::getTableGroupBackgroundColor();
    detailTextLabel->textColor = ThemeSettings::getTableCellDetailColor();
    activityView->stopAnimating();
    activityView->hidden = true;
    kit::Rect styled = labelButtonStyle->frame();
    labelButtonStyle->setFrame({styled.x(), styled.y(), screenWidth() - 50, styled.height()});
}

bool SettingsTableViewCell::hasAccessory() const {
    return accessoryType != kit::ui::TableViewCellAccessoryType::None;
}

// Hides whatever is not listed, so a kind operation needs no knowledge of the kind before it. The
// spinner is not covered; showActivity and clearText look after it.
void SettingsTableViewCell::showOnly(std::initializer_list<kit::ui::View*> shown) {
    const std::initializer_list<kit::ui::View*> all = {
        labelTitle.get(), labelButtonStyle.get(), labelRight.get(), labelSlider.get(),
        labelSliderInfo.get(), switchEnable.get(), sliderVolume.get(), buttonAction.get()};
    for (kit::ui::View* control : all) control->hidden = std::find(shown.begin(), shown.end(), control) == shown.end();
}

void SettingsTableViewCell::setSlider(bool slider) {
    // Both forms share this kind. layoutSubviews tells them apart by whether the slider's value
    // label is visible.
    cellType = SettingsCellSwitchOrSlider;
    if (slider) {
        showOnly({labelSlider.get(), labelSliderInfo.get(), sliderVolume.get()});
    } else {
        showOnly({labelTitle.get(), switchEnable.get()});
    }
    adjustSliderInfo();
    if (!switchEnable->hidden) switchEnable->setFrame(frmSwitch);
}

// Puts the value 5 points right of the slider and on its middle line. With the recorded frames at
// a width of 375, x is 15 + 291 + 5 = 311 and y is 36 + 11.5 - 10.5 = 37.
void SettingsTableViewCell::adjustSliderInfo() {
    kit::Rect slider = sliderVolume->frame();
    double y = slider.y() + slider.height() / 2 - frmLabelSliderInfo.height() / 2;
    labelSliderInfo->setFrame(
        {slider.x() + slider.width() + 5, y, frmLabelSliderInfo.width(), frmLabelSliderInfo.height()});
}

void SettingsTableViewCell::styleSliderInfo() {
    labelSliderInfo->font = kit::Font::systemFont(17);
    labelSliderInfo->textColor = ThemeSettings::getUrlTextColor();
    labelSlider->font = kit::Font::systemFont(17);
}

void SettingsTableViewCell::setSlider2() {
    cellType = SettingsCellSlider2;
    showOnly({labelSlider.get(), labelSliderInfo.get(), sliderVolume.get()});
    const double w = screenWidth();
    // At a width of 375 the slider runs from 10 to 271 and the value from 275 to 355, so they do
    // not meet.
    sliderVolume->setFrame({10, 38, w - 114, 23});
    labelSliderInfo->setFrame({w - 100, 33, 80, 21});
    labelSliderInfo->textAlignment = kit::ui::TextAlignment::Right;
    styleSliderInfo();
}

void SettingsTableViewCell::setSlider3() {
    cellType = SettingsCellSlider3;
    showOnly({labelSlider.get(), labelSliderInfo.get(), sliderVolume.get()});
    // At a width of 375 the slider is 280 wide and ends at 295; the value then starts 10 points
    // further, at 305.
    sliderVolume->setFrame({frmVolumeSlider.x(), 32, screenWidth() - 95, frmVolumeSlider.height()});
    kit::Rect slider = sliderVolume->frame();
    labelSliderInfo->setFrame({slider.x() + slider.width() + 10, 36, 60, labelSliderInfo->frame().height()});
    styleSliderInfo();
}

// Unlike setSlider(false), this leaves the switch where it is; adjustTitle or layoutSubviews
// centres it in the row.
void SettingsTableViewCell::setSwitch() {
    cellType = SettingsCellSwitch;
    showOnly({labelTitle.get(), switchEnable.get()});
}

void SettingsTableViewCell::setCellType1() {
    cellType = SettingsCellTitle;
    showOnly({labelTitle.get(), labelRight.get()});
    // With an accessory the value moves left: at a width of 375 it ends at 255 + 84 = 339, leaving
    // 36 points. The accessory type must be set before this call.
    if (hasAccessory()) {
        labelRight->setFrame({screenWidth() - 120, 13, 84, 22});
        labelRight->textColor = ThemeSettings::getTableCellDetailColor();
    }
}

// Stacks the title over the value, centring the value on three quarters of the height. For a
// height of 50, a width of 375 and an accessory, both labels are 375 - 25 - 40 = 310 wide, the
// title starts near y = 5.2 and the value at 37.5 - 11 = 26.5. The accessory type must be known by
// now.
void SettingsTableViewCell::setCellTypeSubtitle(double height) {
    cellType = SettingsCellSubtitle;
    showOnly({labelTitle.get(), labelRight.get()});
    double width = screenWidth() - (frmLabelTitle.x() + 10) - (hasAccessory() ? 40 : 0);
    kit::Rect title = labelTitle->frame();
    labelTitle->setFrame({title.x(), height / 4 - title.height() / 3, width, title.height()});
    kit::Rect right = labelRight->frame();
    labelRight->setFrame({title.x(), 3 * height / 4 - right.height() / 2, width, right.height()});
    labelRight->textColor = ThemeSettings::getTableCellDetailColor();
    labelRight->textAlignment = kit::ui::TextAlignment::Left;
}

// Does not touch cellType. The button form is centred later by adjustTitle, which finds the button
// visible.
void SettingsTableViewCell::setButton(bool button) {
    if (!button) {
        showOnly({switchEnable.get(), labelSlider.get(), sliderVolume.get()});
        return;
    }
    showOnly({labelTitle.get(), buttonAction.get()});
    // The 10-point edges keep their shape while the middle stretches to the button's size.
    kit::ui::StretchableImage background{ThemeSettings::imageNamed("save_button.png"), {10, 10, 10, 10}};
    buttonAction->backgroundImages[kit::ui::ControlState::Normal] = background;
    buttonAction->backgroundImages[kit::ui::ControlState::Highlighted] = background;
    buttonAction->titleColors[kit::ui::ControlState::Normal] = kit::Color::whiteColor();
}

void SettingsTableViewCell::setButtonStyle() { showOnly({labelButtonStyle.get()}); }

// Spinner and button take turns. Passing false makes the button visible, so this is meant for rows
// that have one.
void SettingsTableViewCell::showActivity(bool show) {
    if (show) {
        activityView->startAnimating();
    } else {
        activityView->stopAnimating();
        activityView->hidden = true;
    }
    buttonAction->hidden = show;
}

// Passing false shows all six controls together, whatever the kind. The right-hand value is not
// touched.
void SettingsTableViewCell::hideExtraControls(bool hide) {
    const std::initializer_list<kit::ui::View*> extra = {switchEnable.get(), labelTitle.get(), labelSlider.get(),
                                                         sliderVolume.get(), buttonAction.get(), labelSliderInfo.get()};
    for (kit::ui::View* control : extra) control->hidden = hide;
    labelButtonStyle->hidden = true;
    activityView->hidden = true;
}

void SettingsTableViewCell::setPositionSlider() {
    showOnly({sliderVolume.get(), labelSlider.get(), labelSliderInfo.get()});
    sliderVolume->continuous = true;
    sliderVolume->minimumValue = 0;
    sliderVolume->maximumValue = 2;
}

void SettingsTableViewCell::setSliderArray(const std::optional<std::vector<double>>& values) { arraySlider = values; }

// With a value list the slider runs over list positions, so the current value is first turned into
// its index: in {0.5, 1, 2} the value 2 becomes position 2. A value that is not in the list is
// passed on unchanged.
void SettingsTableViewCell::setSliderMin(float minimum, float maximum, float current) {
    if (arraySlider) {
        const auto& list = *arraySlider;
        for (size_t i = 0; i < list.size(); ++i) {
            // The list holds doubles; narrowing the entry first lets 0.1 match a float 0.1, which
            // a comparison in double would not.
            if (float(list[i]) == current) {
                current = float(i);
                // Needed because current now holds an index, which a later entry could match by
                // chance.
                break;
            }
        }
    }
    setSliderMin(minimum, maximum, current, false);
}

void SettingsTableViewCell::setSliderMin(float minimum, float maximum, float current, bool logarithmic) {
    // The scale and the limits are in place before the value, so that it is set against the new
    // range and not that of the row shown before.
    sliderVolume->logarithmic = logarithmic;
    sliderVolume->setMinimumValue(minimum);
    sliderVolume->setMaximumValue(maximum);
    if (logarithmic) {
        sliderVolume->setSliderValue(current);
    } else {
        sliderVolume->setValue(current);
    }
    sliderVolume->continuous = true;
}

void SettingsTableViewCell::centreVertically(kit::ui::View& view, double height) {
    kit::Rect frame = view.frame();
    view.setFrame(withY(frame, height / 2 - frame.height() / 2));
}

double SettingsTableViewCell::adjustLabelRight(double height) {
    centreVertically(*labelRight, height);
    return labelRight->frame().width();
}

double SettingsTableViewCell::adjustSwitch(double height) {
    centreVertically(*switchEnable, height);
    return switchEnable->frame().width();
}

// Returns the width so that adjustTitle can take it off the title's room, as the two methods above
// do.
double SettingsTableViewCell::adjustButton(double height) {
    centreVertically(*buttonAction, height);
    kit::Rect frame = buttonAction->frame();
    buttonAction->setFrame(withX(frame, screenWidth() - (frame.width() + 15)));
    return frame.width();
}

void SettingsTableViewCell::adjustActivityView(double height) {
    if (activityView->hidden) return;
    kit::Rect frame = activityView->frame();
    activityView->setFrame(
        {screenWidth() - (frame.width() + 20), height / 2 - frame.height() / 2, frame.width(), frame.height()});
}

void SettingsTableViewCell::adjustTitle(double height) {
    // setCellTypeSubtitle has placed both labels, and centring the title would push it onto the
    // value.
    if (cellType == SettingsCellSubtitle) return;
    double width = screenWidth() - 30;
    // The first visible control in this order decides the room left. At a width of 375 the title
    // starts with 345 points: a switch leaves 345 - 51 = 294, so the text ends at 309, just before
    // the switch at 310. A value 96 wide leaves 239. An empty value takes no room.
    if (!labelRight->hidden && !labelRight->text.empty()) {
        width -= adjustLabelRight(height) + 10;
    } else if (!switchEnable->hidden) {
        width -= adjustSwitch(height);
    } else if (!buttonAction->hidden) {
        width -= adjustButton(height);
    }
    // Zero lifts the line limit, so the label can wrap as the measurement below assumes. Rounding
    // the height up keeps a fraction of a point from cutting the last line.
    labelTitle->numberOfLines = 0;
    double fitted = std::ceil(
        kit::TextLayout::measure(labelTitle->text, labelTitle->font, width, kit::TextLayout::Lines::Wrapped).height);
    labelTitle->setFrame({labelTitle->frame().x(), height / 2 - fitted / 2, width, fitted});
    adjustActivityView(height);
}

void SettingsTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double height = contentView->frame().height();
    if (!switchEnable->hidden) {
        // Starts from the recorded frame, so the horizontal place is restored as well as the
        // vertical one.
        double y = height / 2 - frmSwitch.height() / 2;
        switchEnable->setFrame(withY(frmSwitch, y));
    }
    // Every shown title wraps beside its control and sits in the middle of the row,
    // also on the screens that leave it at the file's frame, drawn for a row of 44.
    if (!labelTitle->hidden) adjustTitle(height);
    if (labelSliderInfo->hidden) return;
    // The switch form hides the value label and has returned by now, so the slider form is the one
    // to repeat.
    if (cellType == SettingsCellSwitchOrSlider) setSlider(true);
    if (cellType == SettingsCellSlider2) setSlider2();
    if (cellType == SettingsCellSlider3) setSlider3();
}

// When the screen is already gone the lock fails and the event is dropped; the other actions below
// do the same.
void SettingsTableViewCell::switchToggle() {
    if (auto listener = delegate.lock()) listener->settingsTableViewCellToggle(*this);
}

void SettingsTableViewCell::sliderMove() {
    if (arraySlider) {
        // Positions between two entries count as the lower one: 1.8 becomes 1, which in {0.5, 1,
        // 2} gives the value 1. Outside the list the last value stays. This runs before the
        // delegate is told, so sliderArrayValue() is current inside its callback.
        const double position = std::trunc(sliderVolume->value());
        if (position >= 0 && position < double(arraySlider->size()))
            arraySliderValue = float((*arraySlider)[size_t(position)]);
    }
    if (auto listener = delegate.lock()) listener->settingsTableViewSliderMove(*this);
}

void SettingsTableViewCell::onSliderDoneMoving() {
    if (auto listener = delegate.lock()) listener->settingsTableViewOnSliderDoneMoving(*this);
}

void SettingsTableViewCell::onButtonAction() {
    if (auto listener = delegate.lock()) listener->settingsTableViewonButtonAction(*this);
}

}  // namespace tovik
