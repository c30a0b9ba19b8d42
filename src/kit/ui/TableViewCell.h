#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellAccessoryType { None = 0, DisclosureIndicator = 1, DetailDisclosureButton = 2, Checkmark = 3, DetailButton = 4 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

// A row of a table: an image, a text and a detail text (placed by the style) in the
// content view, an accessory at the end. A table reuses cells of one reuse
// identifier for other rows, calling prepareForReuse() first. Main thread only.
class TableViewCell : public View {
public:
    static constexpr double kMargin = 15;
    static constexpr double kAccessoryWidth = 33;
    static constexpr double kDeleteButtonWidth = 82;
    static constexpr double kEditingIndent = 38;
    static constexpr double kEditingControlSide = 22;
    static constexpr const char* kDeleteTitle = "Delete";

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    TableViewCellStyle style() const { return style_; }

    std::shared_ptr<View> contentView = std::make_shared<View>();
    std::shared_ptr<Label> textLabel = std::make_shared<Label>();
    std::shared_ptr<Label> detailTextLabel = std::make_shared<Label>();
    std::shared_ptr<ImageView> imageView = std::make_shared<ImageView>();
    std::shared_ptr<View> accessoryView;
    std::shared_ptr<View> backgroundView;
    TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    bool selected = false;
    bool highlighted = false;
    bool editing = false;
    // While editing, the content view starts kEditingIndent further in, unless the
    // table's delegate keeps the row where it is and it shows no editing control.
    bool shouldIndentWhileEditing = true;

    // The button that confirms a delete, while a swipe shows it; nullptr otherwise.
    const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    void showDeleteConfirmation(std::function<void()> confirm);
    void hideDeleteConfirmation();
    // The round control at the start of a row the table edits for deletes; a tap on it
    // asks for the confirmation. nullptr while the row shows none.
    const std::shared_ptr<Button>& editingControl() const { return editingControl_; }
    void showEditingControl(std::function<void()> tapped);
    void hideEditingControl();

    // Where the accessory type's mark lies (the detail button's tap lands there), in the
    // cell's coordinates; empty while the type is None or an accessory view stands in.
    const Rect& accessoryTypeFrame() const { return accessoryTypeFrame_; }

    virtual void prepareForReuse() {}
    // The height the row needs for an automatic height: down to the lowest bottom of
    // the content view's subviews once laid out.
    virtual double fittingHeight();

    void layoutSubviews() override;

private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<Button> deleteButton_;
    std::shared_ptr<Button> editingControl_;
    std::function<void()> editingControlTapped_;
    // The accessory view placed by the last layout, taken away when replaced.
    std::shared_ptr<View> placedAccessory_;
    Rect accessoryTypeFrame_;
};

}  // namespace tovik::kit::ui
