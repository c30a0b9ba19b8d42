/*
 * Builds the row of a contact request, whose two texts share the width with a pending-count badge
 * that can collapse. The factory in registerNib lays the cell out and creates the badge's width
 * constraint; awakeFromNib saves that width and commonInit then resets the row, as it does again
 * on each reuse. setPendingCount switches the badge by changing the constraint between the saved
 * width and zero. A press on the picture goes to the weakly held delegate.
 */
#include "ui/contacts/ContactRequestTableViewCell.h"

#include "config/ThemeSettings.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/NibRegistry.h"
#include "ui/contacts/ContactRowLook.h"
#include "ui/contacts/ContactTableViewCellBase.h"

namespace tovik {

namespace {
using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;
}  // namespace

ContactRequestTableViewCell::ContactRequestTableViewCell()
    : TableViewCell(kit::ui::TableViewCellStyle::Default, kNibName) {
    // The order matters where parts overlap: the button is added after the picture it covers, so
    // it lies on top and gets the touches.
    for (const std::shared_ptr<kit::ui::View>& part : std::initializer_list<std::shared_ptr<kit::ui::View>>{
             imageProfile, buttonProfile, imageStatus, labelTitleText, labelDetailText, labelCount}) {
        contentView->addSubview(part);
    }
    labelTitleText->font = kit::Font::boldSystemFont(16);
    labelDetailText->font = kit::Font::systemFont(13);
    labelCount->font = kit::Font::boldSystemFont(12);
    ContactRowLook::hideCellParts(*this);
    labelCount->textAlignment = kit::ui::TextAlignment::Right;
    // No shared_ptr to the cell exists yet inside its constructor, so the handler holds plain
    // this; the button is a member of the cell.
    buttonProfile->addTarget([this] { onButtonProfilePressed(); }, kit::ui::ControlEvent::TouchUpInside);
}

void ContactRequestTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<ContactRequestTableViewCell>();
        // The constructor alone leaves constraintLabelCountWidth null, so awakeFromNib and
        // setPendingCount need a cell that has been through layOut.
        cell->layOut();
        return cell;
    });
}

void ContactRequestTableViewCell::layOut() {
    const double w = kit::Screen::bounds().width();
    setFrame({0, 0, w, ContactTableViewCellBase::kRowHeight});
    contentView->setFrame(bounds());
    imageProfile->setFrame({5, 5, 43, 43});
    buttonProfile->setFrame(imageProfile->frame());
    imageStatus->setFrame({54, 18, 16, 16});
    // On a screen 320 wide the badge spans 268 to 312, and the texts, 188 wide, span 76 to 264.
    // The constraints below give the same edges: 54 + 16 + 6 on the left and 268 - 4 on the right.
    labelCount->setFrame({w - 8 - 44, 17, 44, 18});
    labelTitleText->setFrame({76, 7, w - 76 - 56, 21});
    labelDetailText->setFrame({76, 28, w - 76 - 56, 18});
    contentView->addConstraint(LayoutConstraint::constraintWithItem(labelCount, LayoutAttribute::Right, contentView,
                                                                    LayoutAttribute::Right, 1, -8));
    constraintLabelCountWidth = LayoutConstraint::constraintWithItem(labelCount, LayoutAttribute::Width, nullptr,
                                                                     LayoutAttribute::NotAnAttribute, 1, 44);
    contentView->addConstraint(constraintLabelCountWidth);
    // Each text runs from the status icon to the badge, so that it widens when the badge collapses.
    for (const auto& label : {labelTitleText, labelDetailText}) {
        contentView->addConstraint(LayoutConstraint::constraintWithItem(label, LayoutAttribute::Left, imageStatus,
                                                                        LayoutAttribute::Right, 1, 6));
        contentView->addConstraint(LayoutConstraint::constraintWithItem(label, LayoutAttribute::Right, labelCount,
                                                                        LayoutAttribute::Left, 1, -4));
    }
}

void ContactRequestTableViewCell::awakeFromNib() {
    TableViewCell::awakeFromNib();
    ContactRowLook::framePicture(*imageProfile);
    // Must come before commonInit, whose setPendingCount(0) sets the constant to 0; read
    // afterwards, the saved width would be 0 and the badge could not open again.
    defaultWidthLabelCount = static_cast<float>(constraintLabelCountWidth->constant());
    commonInit();
}

void ContactRequestTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    commonInit();
}

void ContactRequestTableViewCell::commonInit() {
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    imageProfile->image = ThemeSettings::imageNamed("UserPlaceholder.png");
    labelTitleText->textColor = ThemeSettings::getTableCellTitleColor();
    labelDetailText->textColor = ThemeSettings::getTableCellDetailColor();
    setPendingCount(0);
}

// Zero and negative counts hide the badge and collapse it, so the texts gain its 44 points; the
// old text stays in the hidden label until a positive count replaces it.
void ContactRequestTableViewCell::setPendingCount(int64_t count) {
    if (count <= 0) {
        labelCount->hidden = true;
        constraintLabelCountWidth->setConstant(0);
        return;
    }
    labelCount->hidden = false;
    constraintLabelCountWidth->setConstant(defaultWidthLabelCount);
    labelCount->text = ContactRowLook::pendingCountText(count);
    // Without clipping, the rounded corners might not cut the badge's background.
    labelCount->clipsToBounds = true;
    labelCount->cornerRadius = 8.0;
    labelCount->backgroundColor = SystemHelper::badgeColor();
    labelCount->textColor = kit::Color::whiteColor();
}

void ContactRequestTableViewCell::onButtonProfilePressed() {
    // The delegate is held weakly, so a press after it has gone does nothing.
    if (auto listener = delegate.lock()) listener->contactRequestCellProfilePressed(*this);
}

std::string ContactRequestTableViewCell::contactName() const {
    // Returns a copy made under the lock, so a later setContactName does not change what the
    // caller holds.
    std::lock_guard lock(mutex_);
    return contactName_;
}

void ContactRequestTableViewCell::setContactName(std::string name) {
    std::lock_guard lock(mutex_);
    contactName_ = std::move(name);
}

}  // namespace tovik
