#pragma once

#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TapGestureRecognizer.h"
#include "ui/common/CustomTextField.h"

namespace tovik {

// Told when a setting cell's switch flips.
class SwitchCellDelegate {
public:
    virtual ~SwitchCellDelegate() = default;
    virtual void switchTableViewCellValueChanged(bool on) = 0;
};

// A row with a title and a switch (the sign-in screen), laid out by its interface
// file "SwitchTableViewCell". Main thread only.
class SwitchTableViewCell : public kit::ui::TableViewCell {
public:
    std::shared_ptr<kit::ui::Label> labelTitle;
    std::shared_ptr<kit::ui::Switch> uiSwitch;
    std::weak_ptr<SwitchCellDelegate> delegate;

    // Themed, the title emptied and wrapping over as many lines as it needs.
    void awakeFromNib() override;
    // The switch's value-changed action.
    void switchToggle();
};

// A row with a title and a text field with its own clear button (the profile
// editors, the share-messages and change-password screens), laid out by its
// interface file "EditingTableViewCell". The field's delegate is the screen's.
// Main thread only.
class EditingTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr double kClearButtonSide = 32;

    ~EditingTableViewCell() override;

    std::shared_ptr<kit::ui::Label> label;
    std::shared_ptr<CustomTextField> textField;
    // The field's frame as laid out.
    kit::Rect frmTextField;
    std::shared_ptr<kit::ui::Button> clearButton() const { return clearButton_; }

    // Themed field and title, the field as wide as the screen allows, and the clear
    // button in the field's right view.
    void awakeFromNib() override;
    // A tap anywhere on the row puts the focus in the field; touches still reach
    // the views under it.
    void initTapRecognizer();
    void onTouch();
    // The field's frame for forms with a short title, and for a wide one.
    void alignCustom();
    void setWideTitle();
    // Empties the field only when its delegate agrees.
    void clear();

private:
    std::shared_ptr<kit::ui::Button> clearButton_;
};

// A row with an image, two titles, an image beside the right title and a detail
// line (the blocked-users and muted-users lists), laid out by its interface file
// "InfoSelectionTableViewCell"; its texts are emptied for every reuse. Main thread only.
class InfoSelectionTableViewCell : public kit::ui::TableViewCell {
public:
    std::shared_ptr<kit::ui::ImageView> imageSelection;
    std::shared_ptr<kit::ui::Label> labelTitleLeft;
    std::shared_ptr<kit::ui::Label> labelTitleRight;
    std::shared_ptr<kit::ui::ImageView> imageTitleRight;
    std::shared_ptr<kit::ui::Label> labelDetail;

    void awakeFromNib() override;
    void prepareForReuse() override;

private:
    void emptyTexts();
};

// The interface files of the three cells.
void registerSettingCellNibs();

}  // namespace tovik
