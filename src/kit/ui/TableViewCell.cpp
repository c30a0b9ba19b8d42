/*
 * Builds and lays out one table row: its content, an accessory, a delete button at the right and a
 * round editing control at the left. The show and hide methods only add or drop a button and ask
 * for layout; layoutSubviews then gives every part its frame. It works inward from the right edge,
 * each part present taking its width off what is left for the content view. fittingHeight reads
 * the frames that this pass leaves.
 */
#include "kit/ui/TableViewCell.h"

#include <algorithm>

namespace tovik::kit::ui {

namespace {
// The delete buttons' red, dark enough for their white titles to read (4.5:1).
const Color kDeleteRed = Color::rgb255(200, 30, 40);
}  // namespace

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    detailTextLabel->font = Font::systemFont(style == TableViewCellStyle::Subtitle ? 12 : 17);
}

// Hiding first makes a second call replace the button, and with it the old callback, instead of
// stacking two. The button has no frame until the next layout.
void TableViewCell::showDeleteConfirmation(std::function<void()> confirm) {
    hideDeleteConfirmation();
    deleteButton_ = std::make_shared<Button>();
    deleteButton_->setTitle(kDeleteTitle, ControlState::Normal);
    deleteButton_->titleColors[ControlState::Normal] = Color::whiteColor();
    deleteButton_->backgroundColor = kDeleteRed;
    deleteButton_->addTarget(std::move(confirm), ControlEvent::TouchUpInside);
    addSubview(deleteButton_);
    setNeedsLayout();
}

void TableViewCell::hideDeleteConfirmation() {
    if (deleteButton_ == nullptr) return;
    deleteButton_->removeFromSuperview();
    deleteButton_.reset();
    setNeedsLayout();
}

// The callback is stored before the early return, so calling this on a cell that already shows the
// control only changes what its tap does.
void TableViewCell::showEditingControl(std::function<void()> tapped) {
    editingControlTapped_ = std::move(tapped);
    if (editingControl_ != nullptr) return;
    editingControl_ = std::make_shared<Button>();
    editingControl_->setTitle("\u2212", ControlState::Normal);
    editingControl_->titleColors[ControlState::Normal] = Color::whiteColor();
    editingControl_->backgroundColor = kDeleteRed;
    // Half the side as radius turns the square button into a circle.
    editingControl_->cornerRadius = kEditingControlSide / 2;
    editingControl_->accessibilityLabel = kDeleteTitle;
    // Through the cell, so that a reused cell's control serves its new row.
    std::weak_ptr<View> weakSelf = weak_from_this();
    // The cell owns the button and the button owns this lambda, so a strong pointer here would
    // keep the cell alive for ever.
    editingControl_->addTarget(
        [weakSelf] {
            auto cell = std::static_pointer_cast<TableViewCell>(weakSelf.lock());
            if (cell && cell->editingControlTapped_) cell->editingControlTapped_();
        },
        ControlEvent::TouchUpInside);
    addSubview(editingControl_);
    setNeedsLayout();
}

void TableViewCell::hideEditingControl() {
    if (editingControl_ == nullptr) return;
    editingControl_->removeFromSuperview();
    editingControl_.reset();
    // Releases whatever the callback captured along with the control.
    editingControlTapped_ = nullptr;
    setNeedsLayout();
}

// The lowest bottom edge among the content view's visible subviews, 0 when there are none. Bottoms
// at 30 and 52 with a hidden view ending at 80 give 52. Layout runs first so that the frames are
// current.
double TableViewCell::fittingHeight() {
    layoutIfNeeded();
    double bottom = 0;
    for (const auto& v : contentView->subviews()) {
        if (!v->hidden) bottom = std::max(bottom, v->frame().y() + v->frame().height());
    }
    return bottom;
}

void TableViewCell::layoutSubviews() {
    // The parts join the content view when first laid out, so a cell from an
    // interface file may put its own views there first.
    if (contentView->superview().get() != this) insertSubview(contentView, backgroundView ? 1 : 0);
    for (const auto& part : {std::static_pointer_cast<View>(imageView), std::static_pointer_cast<View>(textLabel),
                             std::static_pointer_cast<View>(detailTextLabel)}) {
        // A part that already has a superview stays where it was put.
        if (part->superview() == nullptr) contentView->addSubview(part);
    }
    if (backgroundView && backgroundView->superview().get() != this) insertSubview(backgroundView, 0);
    Rect b = bounds();
    if (backgroundView) backgroundView->setFrame(b);
    // The right edge of the space still free, in the cell's coordinates.
    double end = b.width();
    if (deleteButton_) {
        end -= kDeleteButtonWidth;
        deleteButton_->setFrame({end, 0, kDeleteButtonWidth, b.height()});
    }
    // A reused cell whose accessory view was replaced or cleared shows only the new one.
    if (placedAccessory_ && placedAccessory_ != accessoryView && placedAccessory_->superview().get() == this) {
        placedAccessory_->removeFromSuperview();
    }
    placedAccessory_ = accessoryView;
    if (accessoryView) {
        if (accessoryView->superview().get() != this) addSubview(accessoryView);
        Rect a = accessoryView->frame();
        // The accessory keeps its own size and is centred vertically: 20 high in a row of 44, it
        // sits at y 12.
        accessoryView->setFrame({end - kMargin - a.width(), (b.height() - a.height()) / 2, a.width(), a.height()});
        end -= kMargin + a.width();
    }
    // Cleared on each pass, so no frame lingers once the type is None or an accessory view takes
    // precedence.
    accessoryTypeFrame_ = {};
    if (!accessoryView && accessoryType != TableViewCellAccessoryType::None) {
        end -= kAccessoryWidth;
        accessoryTypeFrame_ = {end, 0, kAccessoryWidth, b.height()};
    }
    // A row that shows the editing control always makes room for it; the delegate's
    // choice keeps in place only a row without one.
    const double indent = editing && (shouldIndentWhileEditing || editingControl_) ? kEditingIndent : 0;
    // From here on this is the content view's width, and positions are relative to that view: an
    // edge at 300 with an indent of 40 leaves 260. A cell too narrow gets 0, not a negative width.
    end = std::max(0.0, end - indent);
    contentView->setFrame({indent, 0, end, b.height()});
    if (editingControl_) {
        const double side = kEditingControlSide;
        editingControl_->setFrame({(kEditingIndent - side) / 2, (b.height() - side) / 2, side, side});
        bringSubviewToFront(editingControl_);
    }

    double x = kMargin;
    if (imageView->image != nullptr) {
        Size size = imageView->image->size();
        imageView->setFrame({x, (b.height() - size.height) / 2, size.width, size.height});
        x += size.width + kMargin;
    }
    double width = std::max(0.0, end - x - kMargin);
    switch (style_) {
        case TableViewCellStyle::Subtitle:
            // A title without a detail under it sits in the middle of the row, level
            // with the row's image.
            if (detailTextLabel->text.empty()) {
                textLabel->setFrame({x, 0, width, b.height()});
                detailTextLabel->setFrame({x, b.height(), width, 0});
            } else {
                // In a row of 44 the title takes 24.2 and the detail the 19.8 below it.
                textLabel->setFrame({x, 0, width, b.height() * 0.55});
                detailTextLabel->setFrame({x, b.height() * 0.55, width, b.height() * 0.45});
            }
            break;
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2:
            textLabel->setFrame({x, 0, width / 2, b.height()});
            detailTextLabel->setFrame({x + width / 2, 0, width / 2, b.height()});
            detailTextLabel->textAlignment = TextAlignment::Right;
            break;
        case TableViewCellStyle::Default:
            textLabel->setFrame({x, 0, width, b.height()});
            detailTextLabel->hidden = true;
            break;
    }
}

}  // namespace tovik::kit::ui
