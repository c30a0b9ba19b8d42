#pragma once

#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// Text alignment values the screens pass to labels.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// A text drawn in one font and colour. It takes no touches unless a screen switches
// them on: a touch on it goes to what lies under it. Main thread only.
class Label : public View {
public:
    Label() {
        userInteractionEnabled = false;
        isAccessibilityElement = true;
        accessibilityTraits = AccessibilityTraitStaticText;
    }

    std::string text;
    Font font = Font::systemFont(17);
    std::optional<Color> textColor;
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -1};
    TextAlignment textAlignment = TextAlignment::Natural;
    // 0: as many lines as the frame holds.
    int numberOfLines = 1;
    // Above 0: a one-line text too wide for the label shows in a smaller font, down
    // to this point size (then it is cut as usual).
    double minimumFontSize = 0;
    // The font the text shows in, by the rule above.
    Font fittedFont() const;
};

}  // namespace tovik::kit::ui
