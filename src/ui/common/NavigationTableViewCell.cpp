/*
 * Lays out the left menu's rows and switches a reused cell between the item and the audio layout.
 * awakeFromNib works out the rectangles from the screen width, and setItemMode and
 * setAudioSelection then place or hide the parts by them. commonInit brings a cell back to a
 * shared starting state on waking and on reuse, after which one of the two layouts has to be
 * applied. A badge has to be set before setItemMode, which takes its width off the text.
 */
#include "ui/common/NavigationTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {

double screenWidth() { return kit::Screen::bounds().width(); }

kit::Color borderGrey() { return kit::Color::rgb255(92, 92, 92, 0.5); }

}  // namespace

NavigationTableViewCell::NavigationTableViewCell() : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageLeft, iconLeft, labelText, labelRight, labelBadge, toggleSwitch, viewContainer, buttonRight}) {
        contentView->addSubview(part);
    }
    // Hidden in both layouts until a count asks for it.
    labelBadge->hidden = true;
    labelBadge->textAlignment = kit::ui::TextAlignment::Center;
    labelBadge->font = kit::Font::boldSystemFont(kBadgeFontSize);
    // The control belongs to the cell, so its action captures a plain this; a shared pointer here
    // would form a cycle.
    toggleSwitch->addTarget([this] { switchToggle(); }, kit::ui::ControlEvent::ValueChanged);
    buttonRight->addTarget([this] { onButtonRight(); }, kit::ui::ControlEvent::TouchUpInside);
}

// The cell comes back without its saved rectangles, which stay at their defaults until
// awakeFromNib runs; both layouts need that first.
std::shared_ptr<NavigationTableViewCell> NavigationTableViewCell::makeCell() {
    const double w = screenWidth();
    auto cell = std::make_shared<NavigationTableViewCell>();
    cell->setFrame({0, 0, w, 44});
    cell->contentView->setFrame(cell->bounds());
    cell->imageLeft->setFrame({8, 6, 32, 32});
    cell->toggleSwitch->setFrame({w - 120, 6, 51, 31});
    cell->viewContainer->setFrame({0, 0, w, 44});
    cell->buttonRight->setFrame({w - 100, 0, 44, 44});
    cell->labelText->font = kit::Font::systemFont(17);
    cell->labelRight->font = kit::Font::systemFont(15);
    return cell;
}

void NavigationTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void NavigationTableViewCell::awakeFromNib() {
    const double w = screenWidth();
    fmIconLeft = {8, 10, 24, 24};
    fmLabelLeft3 = {40, 11, w - 118, 21};
    fmLabelRight = {w - 198, 11, 118, 21};
    fmLabelLeftIcon = {40, 11, 125, 21};
    imageLeft->clipsToBounds = true;
    imageLeft->cornerRadius = 5;
    imageLeft->borderWidth = 1.3;
    imageLeft->borderColor = borderGrey();
    iconLeft->contentMode = kit::ui::ContentMode::Center;
    setItemMode();
    commonInit();
}

void NavigationTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    commonInit();
}

// Drops the volume view, so an audio row reused as an item keeps no slider. The right-hand text
// and the switch stay as the last layout set them.
void NavigationTableViewCell::commonInit() {
    labelBadge->hidden = true;
    viewContainer->hidden = true;
    buttonRight->hidden = true;
    iconLeft->hidden = false;
    if (mpVolume_) {
        mpVolume_->removeFromSuperview();
        mpVolume_.reset();
    }
    viewContainer->backgroundColor = kit::Color::clearColor();
    iconLeft->setFrame(fmIconLeft);
    backgroundColor = ThemeSettings::getNavCellBackgroundColor();
}

void NavigationTableViewCell::setItemMode() {
    imageLeft->hidden = true;
    iconLeft->hidden = false;
    labelRight->hidden = false;
    toggleSwitch->hidden = true;
    labelRight->setFrame(fmLabelRight);
    labelRight->textAlignment = static_cast<kit::ui::TextAlignment>(SystemHelper::NSTextAlignmentRight);
    // Works on a copy, so the saved width is not shortened again on each call. With W = 320 and a
    // badge 20 wide, the width is 202 - 24 = 178, and the text ends at 40 + 178 = 218, where the
    // badge begins.
    kit::Rect text = fmLabelLeft3;
    // The badge sits over the end of the text's room.
    if (!labelBadge->hidden) text.size.width -= labelBadge->frame().width() + 4;
    labelText->setFrame(text);
}

void NavigationTableViewCell::setAudioSelection() {
    // Built once and kept until commonInit removes it, so calling this again adds no second
    // slider. It spans 50 to 94 down the cell, so the row needs that height to show it.
    if (!mpVolume_) {
        mpVolume_ = kit::ui::VolumeView::create();
        mpVolume_->setFrame({10, 50, screenWidth() - 75, 44});
        mpVolume_->tintColor = kit::Color::rgb(1, 0.5, 0);
        // The route button's title reads on the menu's dark rows in the menu's text colour.
        if (const auto text = ThemeSettings::getNavTableTextColor())
            mpVolume_->routeButton()->titleColors[kit::ui::ControlState::Normal] = *text;
        mpVolume_->hidden = false;
        contentView->addSubview(mpVolume_);
    }
    iconLeft->hidden = false;
    iconLeft->setFrame(fmIconLeft);
    imageLeft->hidden = true;
    labelText->hidden = false;
    labelRight->hidden = true;
    labelBadge->hidden = true;
    toggleSwitch->hidden = true;
}

void NavigationTableViewCell::showMpVolumeView() {
    if (!mpVolume_) return;
    for (const auto& sub : mpVolume_->subviews()) {
        if (auto button = std::dynamic_pointer_cast<kit::ui::Button>(sub)) {
            button->sendActionsForControlEvents(kit::ui::ControlEvent::TouchUpInside);
            return;
        }
    }
}

void NavigationTableViewCell::setBadgeText(const std::string& text) {
    const double w = screenWidth();
    const double tw = SystemHelper::sizeWithFont(text, kit::Font::boldSystemFont(kBadgeFontSize),
                                                 {frame().width(), 1e9})
                          .width;
    // With W = 320 and a text 12 wide, x is 320 - 98 - 12 + 8 = 218 and the width 20, so the right
    // edge is 238, or W - 82. A longer text grows to the left.
    labelBadge->setFrame({w - 98 - tw + kBadgePadding, 13, tw + kBadgePadding, kBadgeHeight});
    labelBadge->clipsToBounds = true;
    labelBadge->cornerRadius = 8;
    labelBadge->borderColor = borderGrey();
    labelBadge->hidden = false;
    labelBadge->backgroundColor = SystemHelper::badgeColor();
    labelBadge->textColor = kit::Color::whiteColor();
    labelBadge->text = text;
}

void NavigationTableViewCell::switchToggle() {
    if (auto listener = delegate.lock()) listener->navigationCellSwitchToggle(*this);
}

void NavigationTableViewCell::onButtonRight() { TLOG_DEBUG("[NTVC] onButtonRight"); }

// Keeps a second copy for activeAccessoryType(); writing accessoryType directly would leave that
// copy behind.
void NavigationTableViewCell::setAccessoryType(kit::ui::TableViewCellAccessoryType type) {
    accessoryType = type;
    activeAccessoryType_ = type;
}

}  // namespace tovik
