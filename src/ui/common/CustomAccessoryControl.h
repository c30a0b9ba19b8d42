#pragma once

#include <memory>
#include <optional>

#include "kit/graphics/Color.h"
#include "kit/ui/Control.h"

namespace tovik {

// The drawn accessory of list rows: a chevron, or a check mark, stroked in a
// colour (another while highlighted). Main thread only.
class CustomAccessoryControl : public kit::ui::Control {
public:
    static constexpr double kLineWidth = 3;

    explicit CustomAccessoryControl(kit::Rect frame, bool checkMark = false);

    // A chevron 11 x 15 points in the theme's accessory colour.
    static std::shared_ptr<CustomAccessoryControl> accessory();
    // A check mark 15 x 15 points in the theme's check-mark colour.
    static std::shared_ptr<CustomAccessoryControl> accessoryCheckMark();

    // Black and white when none is set.
    std::optional<kit::Color> accessoryColor;
    std::optional<kit::Color> highlightedColor;
    bool checkMark = false;

    kit::Color strokeColor() const;
    void drawRect(kit::ImageContext& context, kit::Rect dirty) override;
};

}  // namespace tovik
