/*
 * Builds and drives a row whose optional parts give up their room when they are not shown.
 * makeCell lays out the parts and stores the constraints, awakeFromNib remembers their constants
 * as the shown state, and the show methods then switch each constant between that value and a
 * collapsed one. commonInit collapses the optional parts both after loading and before reuse, so
 * the owner switches on only what a user needs. The idle detail text kept by the base decides
 * where the title stands once a talk ends.
 */
#include "ui/channels/ChannelUserMeshTableViewCell.h"

#include "foundation/Version.h"
#include "contacts/ChannelUser.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {

namespace {

using kit::ui::LayoutAttribute;
using kit::ui::pin;

constexpr double kButtonSize = 44;
constexpr double kEdgeMargin = 8;
constexpr double kTextLeft = 44;
constexpr double kJobTitleWidth = 90;
constexpr double kUsersWidth = 16;
constexpr double kDetailsLeading = 4;

}  // namespace

ChannelUserMeshTableViewCell::ChannelUserMeshTableViewCell() : ContactTableViewCellBase(kNibName) {
    for (const std::shared_ptr<kit::ui::View>& part :
         std::initializer_list<std::shared_ptr<kit::ui::View>>{labelJobTitle, imageUsers, buttonCrosslink})
        contentView->addSubview(part);
    // The logo lies inside the button, so it moves along when the button is pushed out of the row.
    buttonCrosslink->addSubview(imageCrosslink);
    buttonCrosslink->addTarget([this] { onButtonCrosslink(); }, kit::ui::ControlEvent::TouchUpInside);
}

std::shared_ptr<ChannelUserMeshTableViewCell> ChannelUserMeshTableViewCell::makeCell() {
    const double w = kit::Screen::bounds().width();
    auto cell = std::make_shared<ChannelUserMeshTableViewCell>();
    cell->setFrame({0, 0, w, kRowHeight});
    cell->contentView->setFrame(cell->bounds());
    const auto& content = cell->contentView;
    cell->imageStatus->setFrame({10, 14, 24, 24});
    cell->labelTitleText->setFrame({kTextLeft, 7, w - 200, 21});
    cell->labelJobTitle->setFrame({w - 150, 7, kJobTitleWidth, 21});
    cell->labelJobTitle->font = kit::Font::systemFont(12);
    cell->imageUsers->setFrame({kTextLeft, 31, kUsersWidth, 14});
    cell->labelDetailText->setFrame({kTextLeft + kUsersWidth + kDetailsLeading, 29, w - 160, 18});
    cell->labelDetailText->font = kit::Font::systemFont(13);
    cell->levelMeter->setFrame({w - 90, 18, 30, 16});
    cell->constraintLevelMeterWidth = cell->widthOf(cell->levelMeter);
    cell->buttonCrosslink->setFrame({w - kEdgeMargin - kButtonSize, (kRowHeight - kButtonSize) / 2, kButtonSize, kButtonSize});
    cell->imageCrosslink->setFrame({4, 4, kButtonSize - 8, kButtonSize - 8});

    cell->constraintJobTitleWidth = pin(cell->labelJobTitle, LayoutAttribute::Width, nullptr,
                                         LayoutAttribute::NotAnAttribute, kJobTitleWidth);
    cell->constraintUsersImageWidth =
        pin(cell->imageUsers, LayoutAttribute::Width, nullptr, LayoutAttribute::NotAnAttribute, kUsersWidth);
    // The constant is negative because the button's right edge stays 8 points inside the content's
    // right edge; trailingOf turns -8 back into a margin of 8.
    cell->constraintCrosslinkButtonTrailing =
        pin(cell->buttonCrosslink, LayoutAttribute::Right, content, LayoutAttribute::Right, -kEdgeMargin);
    cell->constraintDetailsTextLeading =
        pin(cell->labelDetailText, LayoutAttribute::Left, cell->imageUsers, LayoutAttribute::Right, kDetailsLeading);
    // Two rival vertical positions for the title are both installed at once, and their priorities
    // decide: top at 999 and centre at 500 to begin with.
    cell->constraintTitleCenter =
        pin(cell->labelTitleText, LayoutAttribute::CenterY, content, LayoutAttribute::CenterY, 0, kUnused);
    cell->constraintTitleTop = pin(cell->labelTitleText, LayoutAttribute::Top, content, LayoutAttribute::Top, 7, kInForce);
    for (const auto& constraint : {cell->constraintJobTitleWidth, cell->constraintUsersImageWidth,
                                   cell->constraintCrosslinkButtonTrailing, cell->constraintDetailsTextLeading,
                                   cell->constraintTitleCenter, cell->constraintTitleTop})
        content->addConstraint(constraint);
    // The job title hangs on the button's left edge, so it moves right when the button leaves the
    // row.
    content->addConstraint(
        pin(cell->labelJobTitle, LayoutAttribute::Right, cell->buttonCrosslink, LayoutAttribute::Left, -4));
    return cell;
}

void ChannelUserMeshTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] { return makeCell(); });
}

void ChannelUserMeshTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    // The constants have to be read before commonInit, which collapses the parts; read afterwards,
    // the job title and users widths would be remembered as 0 and the parts could not be shown
    // again.
    defaultWidthJobTitle = constraintJobTitleWidth->constant();
    defaultCrosslinkButtonTrailing = trailingOf(*constraintCrosslinkButtonTrailing);
    defaultWidthUsersImage = constraintUsersImageWidth->constant();
    defaultDetailsTextLeading = constraintDetailsTextLeading->constant();
    commonInit();
}

void ChannelUserMeshTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

void ChannelUserMeshTableViewCell::commonInit() {
    refresh();
    showLevelMeter(false);
    showCrosslinkButton(false);
    showJobTitle(false);
    showUsersImage(false);
    centerTitleText(false);
}

void ChannelUserMeshTableViewCell::showJobTitle(bool show) {
    labelJobTitle->hidden = !show;
    constraintJobTitleWidth->setConstant(show ? defaultWidthJobTitle : 0);
}

// Hiding moves the button out instead of narrowing it. With a width of 44 the trailing margin
// becomes -44 and the constant 44, so the button's left edge lands on the content's right edge and
// the job title ends 4 points before it.
void ChannelUserMeshTableViewCell::showCrosslinkButton(bool show) {
    buttonCrosslink->hidden = !show;
    imageCrosslink->hidden = !show;
    const double trailing =
        show ? defaultCrosslinkButtonTrailing : -buttonCrosslink->frame().width();
    constraintCrosslinkButtonTrailing->setConstant(-trailing);
}

// The gap before the detail text goes together with the icon; otherwise the text would stay
// indented by 4 points.
void ChannelUserMeshTableViewCell::showUsersImage(bool show) {
    imageUsers->hidden = !show;
    constraintUsersImageWidth->setConstant(show ? defaultWidthUsersImage : 0);
    constraintDetailsTextLeading->setConstant(show ? defaultDetailsTextLeading : 0);
}

// Swaps the priorities of the two title constraints. Exactly one of them has to be at kInForce,
// since both at the same priority would leave the title's place undecided.
void ChannelUserMeshTableViewCell::centerTitleText(bool center) {
    constraintTitleTop->setPriority(center ? kUnused : kInForce);
    constraintTitleCenter->setPriority(center ? kInForce : kUnused);
}

// Empty unless the message playing now comes from a crosslinked author with a sender name. The
// sender name is only the condition; the text is built from the display name.
std::string ChannelUserMeshTableViewCell::getCrosslinkSender() {
    const auto message = Tovik::getClient()->getMessageManager()->getActiveMessageIn();
    if (!message) return {};
    const auto crosslinked = std::dynamic_pointer_cast<ChannelUserCrosslink>(message->getAuthor());
    if (!crosslinked) return {};
    const auto sender = crosslinked->getCrosslinkSenderName();
    if (!sender || sender->empty()) return {};
    return " - " + crosslinked->getDisplayName();
}

void ChannelUserMeshTableViewCell::showOnlineUsage() {
    ContactTableViewCellBase::showOnlineUsage();
    if (Version::isMesh()) labelDetailText->text += " " + getCrosslinkSender();
}

// The busy text needs the lower line, so the title goes to the top. When the talk ends the idle
// text returns, and the title is centred again only if that text is empty.
void ChannelUserMeshTableViewCell::showBusy(bool busy) {
    ContactTableViewCellBase::showBusy(busy);
    if (busy) {
        centerTitleText(false);
    } else {
        labelDetailText->text = orginalDetailText();
        centerTitleText(orginalDetailText().empty());
    }
}

void ChannelUserMeshTableViewCell::onButtonCrosslink() {
    if (auto listener = delegate.lock()) listener->channelCellCrosslinkPressed(*this);
}

}  // namespace tovik
