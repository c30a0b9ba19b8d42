/*
 * Builds a contact row without a picture, whose title makes room for an optional job title and
 * level meter. The factory in registerNib lays the row out, awakeFromNib keeps the laid-out job
 * title width, and commonInit puts a new or reused row into its plain state with both parts off.
 * Showing or hiding either part ends in chooseTitleEnd, which settles again where the title stops.
 */
#include "ui/contacts/ContactMeshTableViewCell.h"

#include "kit/ui/NibRegistry.h"

namespace tovik {

namespace {
using kit::ui::LayoutAttribute;
using kit::ui::LayoutConstraint;
}  // namespace

ContactMeshTableViewCell::ContactMeshTableViewCell(std::string reuseIdentifier)
    : ContactTableViewCellBase(std::move(reuseIdentifier)) {
    contentView->addSubview(labelJobTitle);
    labelJobTitle->font = kit::Font::systemFont(12);
    labelJobTitle->textAlignment = kit::ui::TextAlignment::Right;
}

void ContactMeshTableViewCell::registerNib() {
    kit::ui::NibRegistry::registerNib(kNibName, [] {
        auto cell = std::make_shared<ContactMeshTableViewCell>();
        cell->layOut();
        return cell;
    });
}

void ContactMeshTableViewCell::layOut() {
    layOutBaseParts(8);
    // Ends 4 points before the meter, as the constraint below does: with the meter at x 280 the
    // label starts at 180 and ends at 276.
    labelJobTitle->setFrame({levelMeter->frame().x() - 4 - 96, 7, 96, 21});
    leftOf(imageStatus, nullptr, 8);
    leftOf(labelTitleText, imageStatus, 6);
    leftOf(labelDetailText, imageStatus, 6);
    contentView->addConstraint(LayoutConstraint::constraintWithItem(labelJobTitle, LayoutAttribute::Right, levelMeter,
                                                                    LayoutAttribute::Left, 1, -4));
    constraintJobTitleWidth = widthOf(labelJobTitle);
    // Three alternative right ends for the title, which chooseTitleEnd hands to chooseTrailing;
    // they must exist before commonInit runs.
    titleAtJobTitle_ = endAt(labelTitleText, labelJobTitle, 4);
    titleAtMeter_ = endAt(labelTitleText, levelMeter, 4);
    titleAtEdge_ = endAt(labelTitleText, nullptr, 8);
    endAt(labelDetailText, levelMeter, 4);
}

void ContactMeshTableViewCell::awakeFromNib() {
    ContactTableViewCellBase::awakeFromNib();
    // Read before commonInit, which hides the job title through this same constraint;
    // showJobTitle(true) needs the laid-out width to bring it back.
    defaultWidthJobTitle = static_cast<float>(constraintJobTitleWidth->constant());
    commonInit();
}

void ContactMeshTableViewCell::prepareForReuse() {
    ContactTableViewCellBase::prepareForReuse();
    commonInit();
}

void ContactMeshTableViewCell::commonInit() {
    refresh();
    backgroundColor = kit::Color::clearColor();
    contentView->backgroundColor = kit::Color::clearColor();
    showLevelMeter(false);
    showJobTitle(false);
}

void ContactMeshTableViewCell::showJobTitle(bool show) {
    showPart({labelJobTitle}, constraintJobTitleWidth, defaultWidthJobTitle, show);
    chooseTitleEnd();
}

void ContactMeshTableViewCell::showLevelMeter(bool show) {
    ContactTableViewCellBase::showLevelMeter(show);
    chooseTitleEnd();
}

void ContactMeshTableViewCell::chooseTitleEnd() {
    chooseTrailing({{labelJobTitle, titleAtJobTitle_}, {levelMeter, titleAtMeter_}, {nullptr, titleAtEdge_}});
}

}  // namespace tovik
