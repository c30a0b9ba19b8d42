#pragma once

#include <string>
#include <vector>

#include "kit/ui/render/Renderer.h"

namespace tovik::test {

// WCAG AA's least contrast: for text, for large text (18 points, or 14 bold) and for icons.
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3;
constexpr double kIconContrast = 3;

// A text or an icon that shows fainter against what lies behind it than a person reads.
struct FaintInk {
    std::string view;
    // The text, or "icon".
    std::string what;
    // An icon's image, by the name of the picture it was drawn for (empty when it has none).
    std::string image;
    double ratio = 0;
    double needed = 0;
};

// Each text and icon of the screen that shows whose contrast against what lies behind
// it falls below WCAG AA's: each pixel the ink is marked on (a text's pixels that it
// covers whole, an icon's that it covers at least half as much as its most opaque), as
// shown, against the same pixel drawn without it. A text needs the contrast on nine in ten of its pixels (so
// that over a picture each glyph reads), an icon on half of them, and the half that
// reads spans nine in ten of the icon's width and height (so that a person makes out
// its whole shape, as a white glyph on a disc of colour by the disc). What a disabled
// control draws is left out, as WCAG leaves it out, and so is ink that something covers
// or that a view drawn translucent dims.
std::vector<FaintInk> faintInk(const kit::ui::InkOnScreen& drawn);

}  // namespace tovik::test
