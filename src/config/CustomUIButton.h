#pragma once

#include "kit/graphics/Geometry.h"
#include "kit/ui/Button.h"

namespace tovik {

// The button of the menu and back bar buttons: the same as any button but for its
// alignment insets, which let its image reach nearer the bar's edge. Main thread only.
class CustomUIButton : public kit::ui::Button {
public:
    static constexpr kit::EdgeInsets kAlignmentInsets{10, 5, 10, 5};
    kit::EdgeInsets alignmentRectInsets() const { return kAlignmentInsets; }
};

}  // namespace tovik
