#pragma once

// Internal to kit/graphics: pango layouts on the thread's own context.
#include <pango/pangocairo.h>

#include <string>

#include "kit/graphics/TextLayout.h"

namespace tovik::kit::detail {

// A new layout (the caller unrefs it) of the text in the font; maxWidth <= 0 means
// no limit.
PangoLayout* createLayout(const std::string& text, const Font& font, double maxWidth, TextLayout::Lines lines);

}  // namespace tovik::kit::detail
