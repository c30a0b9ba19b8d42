#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/VolumeView.h"

namespace tovik {

class NavigationTableViewCell;

// Hears the cell's switch (the left menu).
class NavigationCellDelegate {
public:
    virtual ~NavigationCellDelegate() = default;
    virtual void navigationCellSwitchToggle(NavigationTableViewCell& cell) = 0;
};

// A row of the left menu in one of two layouts: an item (icon, text, right-hand
// text and a count badge) or the audio selection (icon, text, and below them the
// volume slider with the route button). The rectangles follow the screen width W
// at wake-up; the badge's right edge stays at W - 82. Main thread only.
class NavigationTableViewCell : public kit::ui::TableViewCell {
public:
    static constexpr const char* kNibName = "NavigationTableViewCell";
    static constexpr double kBadgeFontSize = 11;
    static constexpr double kBadgeHeight = 16;
    static constexpr double kBadgePadding = 8;

    NavigationTableViewCell();

    // The interface file "NavigationTableViewCell".
    static void registerNib();
    static std::shared_ptr<NavigationTableViewCell> makeCell();

    void awakeFromNib() override;
    void prepareForReuse() override;
    void commonInit();
    void setItemMode();
    void setAudioSelection();
    // Taps the volume view's route button, which opens the route chooser; nothing
    // on a cell without the audio-selection layout.
    void showMpVolumeView();
    void setBadgeText(const std::string& text);
    void switchToggle();
    void onButtonRight();
    void setAccessoryType(kit::ui::TableViewCellAccessoryType type);

    std::shared_ptr<kit::ui::ImageView> imageLeft = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::ImageView> iconLeft = std::make_shared<kit::ui::ImageView>();
    std::shared_ptr<kit::ui::Label> labelText = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelRight = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Label> labelBadge = std::make_shared<kit::ui::Label>();
    std::shared_ptr<kit::ui::Switch> toggleSwitch = std::make_shared<kit::ui::Switch>();
    std::shared_ptr<kit::ui::View> viewContainer = std::make_shared<kit::ui::View>();
    std::shared_ptr<kit::ui::Button> buttonRight = std::make_shared<kit::ui::Button>();
    std::weak_ptr<NavigationCellDelegate> delegate;

    const std::shared_ptr<kit::ui::VolumeView>& mpVolume() const { return mpVolume_; }
    kit::ui::TableViewCellAccessoryType activeAccessoryType() const { return activeAccessoryType_; }

    kit::Rect fmIconLeft;
    kit::Rect fmLabelLeft3;
    kit::Rect fmLabelRight;
    kit::Rect fmLabelLeftIcon;

private:
    std::shared_ptr<kit::ui::VolumeView> mpVolume_;
    kit::ui::TableViewCellAccessoryType activeAccessoryType_ = kit::ui::TableViewCellAccessoryType::None;
};

}  // namespace tovik
