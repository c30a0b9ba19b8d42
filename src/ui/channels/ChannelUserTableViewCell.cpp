/*
 * Builds a two-line row and closes the gaps that hidden icons would leave. makeCell chains the
 * parts of each line with constraints, awakeFromNib records their constants, and the show methods
 * set a constant to 0 or back to the recorded value. The status and mute icons share the lower
 * line, so each of their methods looks at whether the other is hidden. An owner fills the row
 * first and calls checkLayout last, which decides from the icons and the idle text whether the
 * lower line stays.
 */
#include "ui/channels/ChannelUserTableViewCell.h"

#include "foundation/SystemHelper.h"
#include "foundation/Utils.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {

using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;

constexpr double kLineLeft = 52;
constexpr double kIconSize = 16;
constexpr double kGap = 4;

// first.attribute = second.secondAttribute + constant, held by the holder.
std::shared_ptr<LayoutConstraint> hold(kit::ui::View& holder, const std::shared_ptr<kit::ui::View>& first,
                                       LayoutAttribute attribute, const std::shared_ptr<kit::ui::View>& second,
                                       LayoutAttribute secondAttribute, double constant) {
    // The multiplier is fixed at 1. A null second view with NotAnAttribute makes the constraint a
    // plain size, first = constant.
    auto constraint = LayoutConstraint::constraintWithItem(first, attribute, second, secondAttribute, 1, constant);
    holder.addConstraint(constraint);
    return constraint;
}

// Takes the width from the part's present frame, so the frame has to be set before this is called.
std::shared_ptr<LayoutConstraint> width(kit::ui::View& holder, const std::shared_ptr<kit::ui::View>& part) {
    return hold(holder, part, LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute, part->frame().width());
}

float constantOf(const std::shared_ptr<LayoutConstraint>& constraint) {
    return static_cast<float>(constraint->constant());
}

}  // namespace

ChannelUserTableViewCell::ChannelUserTableViewCell() : ContactTableViewCellBase(kNibName) {
    // The profile button is added after the picture and gets the same frame, so it lies over the
    // picture and takes its taps.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, viewTop, viewBottom})
        contentView->addSubview(part);
    viewTop->addSubview(imageRole);
    viewTop->addSubview(labelTitleText);
    viewBottom->addSubview(imageStatus);
    viewBottom->addSubview(imageMute);
    viewBottom->addSubview(labelDetailText);
    buttonProfile->addTarget([this] { onButtonProfile(); }, kit::ui::ControlEvent::TouchUpInside);
}

// The interface file: each line half the row high, the lower one at the bottom and
// the upper one on top of it; in each line every part starts after the one before.
std::shared_ptr<ChannelUserTableViewCell> ChannelUserTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    const double line = kRowHeight / 2;
    auto cell = std::make_shared<ChannelUserTableViewCell>();
    cell->setFrame({0, 0, w, kRowHeight});
    cell->contentView->setFrame(cell->bounds());
    cell->contentView->autoresizingMask = kit::ui::AutoresizingFlexibleWidth;
    cell->imageProfile->setFrame({6, 6, 40, 40});
    cell->buttonProfile->setFrame(cell->imageProfile->frame());
    // Both lines leave 44 points free at the right. On a screen 320 wide each is 320 - 52 - 44 =
    // 224 wide and, with a row of 52, 26 high.
    cell->viewTop->setFrame({kLineLeft, 0, w - kLineLeft - 44, line});
    cell->viewBottom->setFrame({kLineLeft, line, w - kLineLeft - 44, line});
    cell->imageRole->setFrame({0, 5, kIconSize, kIconSize});
    cell->labelTitleText->setFrame({kIconSize + kGap, 3, cell->viewTop->frame().width() - kIconSize - kGap, 21});
    cell->imageStatus->setFrame({2, 7, 12, 12});
    cell->imageMute->setFrame({18, 5, kIconSize, kIconSize});
    cell->labelDetailText->setFrame({38, 4, cell->viewBottom->frame().width() - 38, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->levelMeter->setFrame({w - 40, 28, 30, 16});
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);

    auto& content = *cell->contentView;
    auto& top = *cell->viewTop;
    auto& bottom = *cell->viewBottom;
    cell->constraintViewBottomBottom = hold(content, cell->viewBottom, LayoutAttribute::Bottom, cell->contentView,
                                            LayoutAttribute::Bottom, 0);
    hold(content, cell->viewBottom, LayoutAttribute::Height, nullptr, LayoutAttribute::NotAnAttribute, line);
    // The upper line hangs on the lower one, so moving constraintViewBottomBottom alone moves
    // both; showViewBottom relies on this.
    hold(content, cell->viewTop, LayoutAttribute::Bottom, cell->viewBottom, LayoutAttribute::Top, 0);
    hold(content, cell->viewTop, LayoutAttribute::Height, nullptr, LayoutAttribute::NotAnAttribute, line);

    cell->constraintImageRoleWidth = width(top, cell->imageRole);
    hold(top, cell->imageRole, LayoutAttribute::Left, cell->viewTop, LayoutAttribute::Left, 0);
    cell->constraintTitleTextLeading =
        hold(top, cell->labelTitleText, LayoutAttribute::Left, cell->imageRole, LayoutAttribute::Right, kGap);
    hold(top, cell->labelTitleText, LayoutAttribute::Right, cell->viewTop, LayoutAttribute::Right, 0);

    // The lower line is a chain of status icon, mute icon and detail text. With both icons shown
    // the constraints give 2 + 12 = 14 for the end of the status icon, 14 + 8 = 22 for the mute
    // icon's start and 22 + 16 + 4 = 42 for the text.
    cell->constraintImageStatusIconWidth = width(bottom, cell->imageStatus);
    cell->constraintImageStatusIconLeading =
        hold(bottom, cell->imageStatus, LayoutAttribute::Left, cell->viewBottom, LayoutAttribute::Left, 2);
    cell->constraintImageMuteWidth = width(bottom, cell->imageMute);
    cell->constraintImageMuteLeading =
        hold(bottom, cell->imageMute, LayoutAttribute::Left, cell->imageStatus, LayoutAttribute::Right, 2 * kGap);
    cell->constraintLine2Leading =
        hold(bottom, cell->labelDetailText, LayoutAttribute::Left, cell->imageMute, LayoutAttribute::Right, kGap);
    hold(bottom, cell->labelDetailText, LayoutAttribute::Right, cell->viewBottom, LayoutAttribute::Right, 0);
    return cell;
}

void ChannelUserTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelUserTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    imageProfile->clipsToBounds = true;
    imageProfile->cornerRadius = 5;
    imageProfile->borderWidth = 1.3;
    imageProfile->borderColor = kit::Color::rgb255(92, 92, 92, 0.5);
    // These have to be recorded before commonInit, which sets several of the same constants to 0.
    defaultWidthStatusIcon = constantOf(constraintImageStatusIconWidth);
    defaultWidthImageRole = constantOf(constraintImageRoleWidth);
    defaultWidthImageMute = constantOf(constraintImageMuteWidth);
    defaultBottomViewBottom = constantOf(constraintViewBottomBottom);
    defaultTitleTextLeading = constantOf(constraintTitleTextLeading);
    defaultLine2Leading = constantOf(constraintLine2Leading);
    defaultImageStatusIconLeading = constantOf(constraintImageStatusIconLeading);
    defaultImageMuteLeading = constantOf(constraintImageMuteLeading);
    buttonProfile->isAccessibilityElement = true;
    commonInit();
}

void ChannelUserTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

// Brings the row to its starting state, on loading and before each reuse. It is also where a lower
// line dropped by checkLayout comes back for the next user.
void ChannelUserTableViewCell::commonInit() {
    refresh();
    imageRole->image = nullptr;
    imageProfile->backgroundColor = kit::Color::clearColor();
    imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    showLevelMeter(false);
    showImageRole(false);
    showImageMute(false);
    showStatusIcon(true);
    showViewBottom(true);
}

// The text keeps its gap as long as either icon stands before it. With only the status icon the
// text starts at 2 + 12 + 4 = 18, with neither icon at 0. A hidden mute icon already has a leading
// of 0 from showImageMute, so that constant is left alone here.
void ChannelUserTableViewCell::showStatusIcon(bool show) {
    imageStatus->hidden = !show;
    constraintImageStatusIconWidth->setConstant(show ? defaultWidthStatusIcon : 0);
    constraintImageStatusIconLeading->setConstant(show ? defaultImageStatusIconLeading : 0);
    constraintLine2Leading->setConstant(show || !imageMute->hidden ? defaultLine2Leading : 0);
    // The mute icon's own gap is there only after a shown status icon.
    if (!imageMute->hidden) constraintImageMuteLeading->setConstant(show ? defaultImageMuteLeading : 0);
}

// The mirror of showStatusIcon. With the status icon hidden the mute icon starts at 0 and the text
// at 16 + 4 = 20.
void ChannelUserTableViewCell::showImageMute(bool show) {
    imageMute->hidden = !show;
    constraintImageMuteWidth->setConstant(show ? defaultWidthImageMute : 0);
    if (show) {
        constraintLine2Leading->setConstant(defaultLine2Leading);
        constraintImageMuteLeading->setConstant(imageStatus->hidden ? 0 : defaultImageMuteLeading);
    } else {
        constraintImageMuteLeading->setConstant(0);
        constraintLine2Leading->setConstant(imageStatus->hidden ? 0 : defaultLine2Leading);
    }
}

void ChannelUserTableViewCell::showImageRole(bool show) {
    imageRole->hidden = !show;
    constraintImageRoleWidth->setConstant(show ? defaultWidthImageRole : 0);
    constraintTitleTextLeading->setConstant(show ? defaultTitleTextLeading : 0);
}

// Hiding pushes the lower line down by half its height. With lines of 26 it moves by 13, the upper
// line follows from 0..26 to 13..39, and its middle is then 26, the middle of a row of 52.
void ChannelUserTableViewCell::showViewBottom(bool show) {
    viewBottom->hidden = !show;
    constraintViewBottomBottom->setConstant(show ? defaultBottomViewBottom : viewBottom->frame().height() / 2);
}

// Drops the lower line only when both icons are hidden and the idle text is empty. It does not
// bring the line back: commonInit and showBusy(true) do that, so a row changed later needs
// showViewBottom(true) first.
void ChannelUserTableViewCell::checkLayout() {
    const std::string idle = orginalDetailText();
    if (imageMute->hidden && imageStatus->hidden && Utils::isNullOrEmpty(idle)) showViewBottom(false);
    labelDetailText->text = idle;
}

// The busy text needs the lower line even in a row that had dropped it; afterwards checkLayout
// restores the idle text and drops the line again if it is empty.
void ChannelUserTableViewCell::showBusy(bool busy) {
    ContactTableViewCellBase::showBusy(busy);
    if (busy) {
        showViewBottom(true);
    } else {
        checkLayout();
    }
}

void ChannelUserTableViewCell::onButtonProfile() {
    if (auto listener = delegate.lock()) listener->channelUserCellProfilePressed(*this);
}

}  // namespace tovik
