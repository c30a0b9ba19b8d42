/*
 * Builds and runs the user row: it adds a tappable profile picture and a resend button to the base
 * row. layOut creates the constraints, awakeFromNib then styles the parts and records their full
 * widths, and commonInit puts the row in its default state, both at waking and on reuse. Showing
 * or hiding a part changes its width constraint, so its neighbours move, and then the end of the
 * title and detail text is chosen again where the button or meter is concerned. Taps go to the
 * weakly held delegate.
 */
#include "ui/contacts/ContactTableViewCell.h"

#include <algorithm>
#include <cmath>

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactRowLook.h"

namespace tovik {

namespace {
using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;
}  // namespace

ContactTableViewCell::ContactTableViewCell(std::string reuseIdentifier)
    : ContactTableViewCellBase(std::move(reuseIdentifier)) {
    contentView->addSubview(imageProfile);
    // Added after the picture and given the same frame, so the button lies on top and takes the
    // taps.
    contentView->addSubview(buttonProfile);
    contentView->addSubview(buttonResend);
    buttonProfile->addTarget([this] { onButtonProfilePressed(); }, kit::ui::ControlEvent::TouchUpInside);
    buttonResend->addTarget([this] { onButtonResendPressed(); }, kit::ui::ControlEvent::TouchUpInside);
}

void ContactTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<ContactTableViewCell>();
        cell->layOut();
        return cell;
    });
}

// Must run before awakeFromNib, which reads the width constraints made here. Frames are set first
// because widthOf takes its constant from the part's current frame. The 54 agrees with the
// constraints: picture left 5, width 43, gap 6.
void ContactTableViewCell::layOut() {
    layOutBaseParts(54);
    imageProfile->setFrame({5, 5, 43, 43});
    buttonProfile->setFrame(imageProfile->frame());
    buttonResend->setFrame({levelMeter->frame().x() - 4 - 64, 11, 64, 30});
    leftOf(imageProfile, nullptr, 5);
    constraintImageLeftWidth = widthOf(imageProfile);
    leftOf(buttonProfile, nullptr, 5);
    contentView->addConstraint(LayoutConstraint::constraintWithItem(buttonProfile, LayoutAttribute::Width, imageProfile,
                                                                    LayoutAttribute::Width, 1, 0));
    leftOf(imageStatus, imageProfile, 6);
    constraintStatusIconWidth = widthOf(imageStatus);
    leftOf(labelTitleText, imageStatus, 6);
    leftOf(labelDetailText, imageStatus, 6);
    contentView->addConstraint(LayoutConstraint::constraintWithItem(buttonResend, LayoutAttribute::Right, levelMeter,
                                                                    LayoutAttribute::Left, 1, -4));
    constraintButtonResendWidth = widthOf(buttonResend);
    // All the possible ends are installed together; chooseTitleEnd settles by priority which one
    // holds.
    titleAtResend_ = endAt(labelTitleText, buttonResend, 4);
    titleAtMeter_ = endAt(labelTitleText, levelMeter, 4);
    titleAtEdge_ = endAt(labelTitleText, nullptr, 8);
    detailAtResend_ = endAt(labelDetailText, buttonResend, 4);
    detailAtMeter_ = endAt(labelDetailText, levelMeter, 4);
}

void ContactTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    ContactRowLook::framePicture(*imageProfile);
    ThemeSettings::buttonThemeWithImage(*buttonResend, "default_button.png");
    buttonResend->setTitle(SystemHelper::localize("button_resend"), kit::ui::ControlState::Normal);
    if (auto colour = ThemeSettings::getNavbarButtonTextColorNormal())
        buttonResend->titleColors[kit::ui::ControlState::Normal] = *colour;
    // Needs the title set above to measure it, and has to precede the recording of default widths
    // below; otherwise showing the button would bring back the unfitted width.
    fitResendToItsTitle();
    defaultWidthStatusIcon = static_cast<float>(constraintStatusIconWidth->constant());
    defaultWidthImageLeft = static_cast<float>(constraintImageLeftWidth->constant());
    defaultWidthButtonResend = static_cast<float>(constraintButtonResendWidth->constant());
    // Comes last because it hides the resend button and the meter by setting their widths to 0,
    // which would otherwise be recorded as the defaults.
    commonInit();
}

// The nib's width holds "Resend" only edge to edge, over the face's rounded ends:
// the button grows to keep its title, in any language, clear of them.
void ContactTableViewCell::fitResendToItsTitle() {
    const double title = kit::TextLayout::measure(buttonResend->currentTitle(), buttonResend->titleLabel->font, 0,
                                                  kit::TextLayout::Lines::Single)
                             .width;
    // A title 50.3 wide needs 51 + 24 = 75, so a 64 button grows to 75; one 38 wide needs 62 and
    // the button stays at 64.
    const double width = std::max(constraintButtonResendWidth->constant(), std::ceil(title) + 2 * kResendTitleMargin);
    constraintButtonResendWidth->setConstant(width);
    auto frame = buttonResend->frame();
    // Moves the left edge by the growth so that the right edge, next to the meter, stays put.
    buttonResend->setFrame({frame.x() + frame.width() - width, frame.y(), width, frame.height()});
}

void ContactTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

// Leaves the texts, the contact name and the delegate alone, so whoever fills a reused row has to
// set them again.
void ContactTableViewCell::commonInit() {
    refresh();
    showLevelMeter(false);
    showResendButton(false);
    showStatusIcon(true);
    showImageLeft(true);
    imageProfile->backgroundColor = kit::Color::clearColor();
    imageProfile->contentMode = static_cast<kit::ui::ContentMode>(SystemHelper::getContentMode());
    imageProfile->image = ThemeSettings::imageNamed(kPlaceholderImage);
}

void ContactTableViewCell::showStatusIcon(bool show) {
    showPart({imageStatus}, constraintStatusIconWidth, defaultWidthStatusIcon, show);
}

// With the picture's width at 0 the status icon moves from 54 to 5 + 0 + 6 = 11, and the labels
// follow it.
void ContactTableViewCell::showImageLeft(bool show) {
    showPart({imageProfile, buttonProfile}, constraintImageLeftWidth, defaultWidthImageLeft, show);
}

void ContactTableViewCell::showResendButton(bool show) {
    showPart({buttonResend}, constraintButtonResendWidth, defaultWidthButtonResend, show);
    chooseTitleEnd();
}

// The base's showBusy reaches this override through the virtual call, so the title's end also
// follows the meter when a row turns busy or idle.
void ContactTableViewCell::showLevelMeter(bool show) {
    ContactTableViewCellBase::showLevelMeter(show);
    chooseTitleEnd();
}

void ContactTableViewCell::chooseTitleEnd() {
    chooseTrailing({{buttonResend, titleAtResend_}, {levelMeter, titleAtMeter_}, {nullptr, titleAtEdge_}});
    // "Awaiting authorization" is cut before the resend button rather than run under it.
    chooseTrailing({{buttonResend, detailAtResend_}, {nullptr, detailAtMeter_}});
}

void ContactTableViewCell::onButtonProfilePressed() {
    if (auto listener = delegate.lock()) listener->contactCellProfilePressed(*this);
}

void ContactTableViewCell::onButtonResendPressed() {
    if (auto listener = delegate.lock()) listener->contactCellResendPressed(*this);
}

}  // namespace tovik
