/*
 * Lays out a channel row and reworks that layout as its parts come and go. makeCell builds the
 * views and their constraints, awakeFromNib records the constraints' starting values, and
 * commonInit puts the row into its blank state, again at each reuse. showConnectButton and
 * showCrosslinkButton set a hidden flag and call adjustConstraints, which derives widths,
 * distances and priorities from the two buttons' flags and the recorded values. Taps go out
 * through the weak delegate.
 */
#include "ui/channels/ChannelMeshTableViewCell.h"

#include <cstdio>

#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {

using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;
using kit::ui::pin;

constexpr double kButtonSize = 44;
constexpr double kEdgeMargin = 8;
constexpr double kGap = 4;
constexpr double kTextLeft = 44;
constexpr double kUsersWidth = 16;

// A width on its own: with no second item, the value is the width in points. It has to be added to
// a view before it counts, which makeCell does for all its constraints in one loop.
std::shared_ptr<LayoutConstraint> width(const std::shared_ptr<kit::ui::View>& item, double value) {
    return LayoutConstraint::constraintWithItem(item, LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute,
                                                1, value);
}

}  // namespace

// The constraint pointers are still null after this. makeCell fills them, and awakeFromNib and the
// show methods dereference them without a check.
ChannelMeshTableViewCell::ChannelMeshTableViewCell() : ContactTableViewCellBase(kNibName) {
    // The list's type is spelled out because the parts are pointers to different view classes,
    // from which a plain braced list could not deduce one element type.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageUsers, buttonConnect, activityIndicator, buttonCrosslink})
        contentView->addSubview(part);
    buttonCrosslink->addSubview(imageCrosslink);
    // The raw this is enough since the cell holds its buttons. A shared pointer in the lambda
    // would make cell and button keep each other alive.
    buttonConnect->addTarget([this] { onButtonConnect(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonCrosslink->addTarget([this] { onButtonCrosslink(); }, kit::ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ChannelMeshTableViewCell> ChannelMeshTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ChannelMeshTableViewCell>();
    cell->setFrame({0, 0, w, kRowHeight});
    cell->contentView->setFrame(cell->bounds());
    const auto& content = cell->contentView;
    cell->imageStatus->setFrame({10, 14, 24, 24});
    cell->labelTitleText->setFrame({kTextLeft, 7, w - 160, 21});
    cell->labelDetailText->setFrame({kTextLeft + kUsersWidth + kGap, 29, w - 180, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->imageUsers->setFrame({kTextLeft, 31, kUsersWidth, 14});
    cell->levelMeter->setFrame({w - 90, 18, 30, 16});
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);
    cell->buttonConnect->setFrame({w - kEdgeMargin - kButtonSize, (kRowHeight - kButtonSize) / 2, kButtonSize, kButtonSize});
    cell->activityIndicator->setFrame(cell->buttonConnect->frame());
    // 8 + 44 + 4 = 56, so the crosslink button spans from w - 100 to w - 56, one gap before the
    // power button, which starts at w - 52.
    const double crosslinkTrailing = kEdgeMargin + kButtonSize + kGap;
    cell->buttonCrosslink->setFrame(
        {w - crosslinkTrailing - kButtonSize, (kRowHeight - kButtonSize) / 2, kButtonSize, kButtonSize});
    // Relative to the button, its parent: 4 points in on each side, 36 by 36.
    cell->imageCrosslink->setFrame({4, 4, kButtonSize - 8, kButtonSize - 8});

    // The label and meter priorities given here suit a row with the power button and without the
    // crosslink. The constants matter more, as awakeFromNib takes them for the normal sizes and
    // distances.
    cell->constraintImageUsersWidth = width(cell->imageUsers, kUsersWidth);
    cell->constraintConnectButtonWidth = width(cell->buttonConnect, kButtonSize);
    cell->constraintConnectButtonTrailing =
        pin(cell->buttonConnect, LayoutAttribute::Right, content, LayoutAttribute::Right, -kEdgeMargin, kInForce);
    cell->constraintCrosslinkButtonWidth = width(cell->buttonCrosslink, kButtonSize);
    cell->constraintCrosslinkButtonTrailing = pin(cell->buttonCrosslink, LayoutAttribute::Right, content,
                                                  LayoutAttribute::Right, -crosslinkTrailing, kFallback);
    cell->constraintDetailTextTrailingCrosslinkButton = pin(cell->labelDetailText, LayoutAttribute::Right,
                                                            cell->buttonCrosslink, LayoutAttribute::Left, -kGap, kUnused);
    cell->constraintDetailTextTrailingConnectButton =
        pin(cell->labelDetailText, LayoutAttribute::Right, cell->buttonConnect, LayoutAttribute::Left, -kGap, kInForce);
    cell->constraintTitleTextTrailingCrosslinkButton = pin(cell->labelTitleText, LayoutAttribute::Right,
                                                           cell->buttonCrosslink, LayoutAttribute::Left, -kGap, kUnused);
    cell->constraintTitleTextTrailingConnectButton =
        pin(cell->labelTitleText, LayoutAttribute::Right, cell->buttonConnect, LayoutAttribute::Left, -kGap, kFallback);
    cell->constraintTitleTextTrailingLevelMeter =
        pin(cell->labelTitleText, LayoutAttribute::Right, cell->levelMeter, LayoutAttribute::Left, -kGap, kInForce);
    cell->constraintLevelMeterTrailingMargin =
        pin(cell->levelMeter, LayoutAttribute::Right, content, LayoutAttribute::Right, -kEdgeMargin, kFallback);
    cell->constraintLevelMeterTrailingConnectButton =
        pin(cell->levelMeter, LayoutAttribute::Right, cell->buttonConnect, LayoutAttribute::Left, -kGap, kInForce);
    // The competing ends are all attached here for good. Later changes touch only constants and
    // priorities, so no constraint has to be added or removed when a button comes or goes.
    for (const auto& constraint :
         {cell->constraintImageUsersWidth, cell->constraintConnectButtonWidth, cell->constraintConnectButtonTrailing,
          cell->constraintCrosslinkButtonWidth, cell->constraintCrosslinkButtonTrailing,
          cell->constraintDetailTextTrailingCrosslinkButton, cell->constraintDetailTextTrailingConnectButton,
          cell->constraintTitleTextTrailingCrosslinkButton, cell->constraintTitleTextTrailingConnectButton,
          cell->constraintTitleTextTrailingLevelMeter, cell->constraintLevelMeterTrailingMargin,
          cell->constraintLevelMeterTrailingConnectButton})
        content->addConstraint(constraint);
    // The lines start where the nib puts them, whatever their ends do.
    content->addConstraint(pin(cell->labelTitleText, LayoutAttribute::Left, content, LayoutAttribute::Left, kTextLeft));
    // Tied to the icon's right edge, so the status line moves left when the icon collapses: with
    // the icon at 44 it starts at 44 + 16 + 4 = 64, or at 48 when the icon's width is 0.
    content->addConstraint(
        pin(cell->labelDetailText, LayoutAttribute::Left, cell->imageUsers, LayoutAttribute::Right, kGap));
    return cell;
}

void ChannelMeshTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelMeshTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    // Read before commonInit, which sets the users icon and crosslink widths to 0. Read after it,
    // those zeros would become the defaults and the parts could not get their size back.
    defaultWidthImageUsers = constraintImageUsersWidth->constant();
    defaultWidthConnectButton = constraintConnectButtonWidth->constant();
    // Distances are kept with the sign turned: the constant -8 is recorded as 8, and the
    // crosslink's -56 as 56. setTrailing turns them back.
    defaultTrailingConnectButton = trailingOf(*constraintConnectButtonTrailing);
    defaultWidthCrosslinkButton = constraintCrosslinkButtonWidth->constant();
    defaultTrailingCrosslinkButton = trailingOf(*constraintCrosslinkButtonTrailing);
    commonInit();
}

// Resets the row but leaves the recorded defaults alone, since by now the constraints may hold
// collapsed values.
void ChannelMeshTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

void ChannelMeshTableViewCell::commonInit() {
    refresh();
    // Forgets what the last row's busy look recorded, so that its crosslink is not brought back in
    // the next row.
    busySinceReset_ = false;
    showLevelMeter(false);
    showImageUsers(false);
    showCrosslinkButton(false);
}

void ChannelMeshTableViewCell::showImageUsers(bool show) {
    imageUsers->hidden = !show;
    constraintImageUsersWidth->setConstant(show ? defaultWidthImageUsers : 0);
}

// Swaps button and spinner through the hidden flags alone. The constraints stay untouched, so the
// spinner stands in the button's place and nothing beside it moves. A later adjustConstraints does
// read the flag.
void ChannelMeshTableViewCell::showActivityIndicator(bool show) {
    if (show) {
        activityIndicator->startAnimating();
    } else {
        activityIndicator->stopAnimating();
    }
    activityIndicator->hidden = !show;
    buttonConnect->hidden = show;
}

void ChannelMeshTableViewCell::showConnectButton(bool show) {
    // The flag comes first, because adjustConstraints reads it to choose the layout.
    buttonConnect->hidden = !show;
    adjustConstraints();
}

void ChannelMeshTableViewCell::showCrosslinkButton(bool show) {
    buttonCrosslink->hidden = !show;
    imageCrosslink->hidden = !show;
    adjustConstraints();
}

// Sets every constant and priority it governs in either branch, directly or through
// adjustCrosslinkConstraints, so the result depends on the two hidden flags and not on the layout
// before. It can be repeated freely.
void ChannelMeshTableViewCell::adjustConstraints() {
    if (buttonConnect->hidden) {
        constraintConnectButtonWidth->setConstant(0);
        // A distance of -44 becomes a constant of +44, that is, to the right of the row's edge.
        setTrailing(*constraintConnectButtonTrailing, -defaultWidthConnectButton);
        constraintConnectButtonTrailing->setPriority(kUnused);
        // With the button gone the meter's end is led by the row's margin, 8 points in, instead of
        // the button's left side.
        constraintLevelMeterTrailingMargin->setPriority(kInForce);
        constraintLevelMeterTrailingConnectButton->setPriority(kFallback);
    } else {
        constraintConnectButtonWidth->setConstant(defaultWidthConnectButton);
        setTrailing(*constraintConnectButtonTrailing, defaultTrailingConnectButton);
        constraintConnectButtonTrailing->setPriority(kInForce);
        constraintLevelMeterTrailingConnectButton->setPriority(kInForce);
        constraintLevelMeterTrailingMargin->setPriority(kFallback);
    }
    // Has to come last: with the crosslink shown and the power button hidden, it replaces the
    // priority just given to the power button's trailing constraint.
    adjustCrosslinkConstraints();
}

void ChannelMeshTableViewCell::adjustCrosslinkConstraints() {
    if (buttonCrosslink->hidden) {
        constraintCrosslinkButtonWidth->setConstant(0);
        setTrailing(*constraintCrosslinkButtonTrailing, -defaultWidthCrosslinkButton);
        constraintCrosslinkButtonTrailing->setPriority(kUnused);
        // The title stops before the level meter, while the status line, which has no constraint
        // to the meter, runs on to the power button.
        constraintTitleTextTrailingLevelMeter->setPriority(kInForce);
        constraintTitleTextTrailingConnectButton->setPriority(kFallback);
        constraintTitleTextTrailingCrosslinkButton->setPriority(kUnused);
        constraintDetailTextTrailingConnectButton->setPriority(kInForce);
        constraintDetailTextTrailingCrosslinkButton->setPriority(kUnused);
        return;
    }
    constraintCrosslinkButtonWidth->setConstant(defaultWidthCrosslinkButton);
    if (buttonConnect->hidden) {
        // Without the power button the crosslink takes its place at the row's margin.
        setTrailing(*constraintCrosslinkButtonTrailing, defaultTrailingConnectButton);
        constraintCrosslinkButtonTrailing->setPriority(kInForce);
        // Up from the unused priority that adjustConstraints has just set, yet still below the
        // crosslink's own.
        constraintConnectButtonTrailing->setPriority(kFallback);
    } else {
        setTrailing(*constraintCrosslinkButtonTrailing, defaultTrailingCrosslinkButton);
        constraintConnectButtonTrailing->setPriority(kInForce);
        constraintCrosslinkButtonTrailing->setPriority(kFallback);
    }
    // Both lines now stop one gap before the crosslink. By the constants its left side is 56 + 44
    // = 100 points from the row's edge beside a power button, and 8 + 44 = 52 without one.
    constraintTitleTextTrailingCrosslinkButton->setPriority(kInForce);
    constraintDetailTextTrailingCrosslinkButton->setPriority(kInForce);
    constraintTitleTextTrailingConnectButton->setPriority(kFallback);
    constraintTitleTextTrailingLevelMeter->setPriority(kUnused);
    constraintDetailTextTrailingConnectButton->setPriority(kUnused);
}

void ChannelMeshTableViewCell::showOnlineUsage() {
    ContactTableViewCellBase::showOnlineUsage();
    // Added to whatever the base class left in the label. An empty author adds nothing, so no dash
    // is left hanging.
    if (const std::string speaker = author(); !speaker.empty()) labelDetailText->text += " - " + speaker;
}

void ChannelMeshTableViewCell::showBusy(bool busy) {
    if (busy) {
        // Recorded only at the first busy call. A second one would find the button already hidden
        // by the first and record that, and the crosslink would not return afterwards.
        if (!busySinceReset_) crosslinkButtonHidden = buttonCrosslink->hidden;
        busySinceReset_ = true;
        showImageUsers(false);
        showCrosslinkButton(false);
    } else {
        showImageUsers(true);
        // Back as it was when the busy look began; a row not busy since its reset
        // keeps it as it is (hidden), so the list can show it afresh while it
        // configures the row.
        if (busySinceReset_) showCrosslinkButton(!crosslinkButtonHidden);
        busySinceReset_ = false;
    }
    ContactTableViewCellBase::showBusy(busy);
}

void ChannelMeshTableViewCell::onButtonConnect() {
    // The lock keeps the listener alive during the call. With no delegate, or one already gone,
    // the tap does nothing.
    if (auto listener = delegate.lock()) listener->channelMeshCellConnectPressed(*this);
}

void ChannelMeshTableViewCell::onButtonCrosslink() {
    if (auto listener = delegate.lock()) listener->channelMeshCellCrosslinkPressed(*this);
}

}  // namespace tovik
