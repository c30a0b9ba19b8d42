#pragma once

#include "kit/graphics/Color.h"
#include "kit/ui/View.h"

namespace tovik {

// The profiles' picture bars are see-through over the picture: a light scrim under
// each icon keeps its dark glyph readable over any picture. Main thread only.
class PictureBarScrim {
public:
    static void putUnder(kit::ui::View& icon) {
        icon.backgroundColor = kit::Color::white(1, 0.6);
        icon.cornerRadius = 8;
    }
};

}  // namespace tovik
