#include "kit/ui/Label.h"

#include <algorithm>

#include "kit/graphics/TextLayout.h"

namespace tovik::kit::ui {

Font Label::fittedFont() const {
    if (minimumFontSize <= 0 || numberOfLines != 1 || text.empty()) return font;
    Font fitted = font;
    double width = bounds().width();
    // Half a point a step: the sizes a person tells apart.
    while (fitted.pointSize > minimumFontSize &&
           TextLayout::measure(text, fitted, 0, TextLayout::Lines::Single).width > width) {
        fitted.pointSize = std::max(minimumFontSize, fitted.pointSize - 0.5);
    }
    return fitted;
}

}  // namespace tovik::kit::ui
