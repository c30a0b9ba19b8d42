#pragma once

#include "kit/graphics/Color.h"

namespace tovik {

// The background of a menu panel's rows in their dark look (the image viewer's
// options, over the picture and its details bar): opaque, so that the rows' white
// titles and icons read against it alone and nothing of the page shows through.
inline kit::Color darkPanelRowColor() { return kit::Color::white(0.1); }

}  // namespace tovik
