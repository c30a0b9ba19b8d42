#pragma once

#include "kit/ui/View.h"

namespace tovik {

// The restriction and trusted lists stand their rows under a search header this high.
inline constexpr double kSearchHeaderHeight = 64;

// The rows' frame under the search header, from the view's bounds as they are when it
// is set: the stack resizes the view after it loads, and a frame kept from then
// reached past the screen's bottom by the bar's height, its last rows out of reach.
inline kit::Rect rowsUnderSearchHeader(const kit::ui::View& view) {
    const kit::Rect bounds = view.bounds();
    return {0, kSearchHeaderHeight, bounds.width(), bounds.height() - kSearchHeaderHeight};
}

}  // namespace tovik
