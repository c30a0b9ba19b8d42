#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik::kit {

// A text run or an icon as a context draws it, for a check of what a person can read:
// what it is and where it lands on the bitmap.
struct Ink {
    enum class Kind { Text, Icon };
    Kind kind = Kind::Text;
    // The text; for an icon, the name of its image (empty for one made in code).
    std::string text;
    double pointSize = 0;
    bool bold = false;
    // In the bitmap's pixels: what the glyphs or the icon cover, cut by the clip.
    Rect pixels;
    // The smaller of the shares of its width and of its height that the clip leaves:
    // below 1 for an icon of a row scrolled part out of a list.
    double shownShare = 1;
    // Its place among the inks the context was told of, which names its mark.
    size_t mark = 0;

    // The colour the index-th ink is drawn in when inks are marked: one that no
    // screen's own drawing uses, so that its pixels tell where that ink still shows.
    static Pixel markOf(size_t index) {
        return {uint8_t(index & 0xFF), uint8_t((index >> 8) & 0xFF), uint8_t(0xA7 ^ ((index >> 16) & 0xFF)), 255};
    }
};

// How a context that listens for ink draws it: as it is, not at all, or each ink in
// its own mark colour.
enum class InkDrawing { AsIs, LeftOut, Marked };

// Told of each ink a context draws while it listens.
class InkListener {
public:
    virtual ~InkListener() = default;
    virtual void inkDrawn(const Ink& ink) = 0;
};

}  // namespace tovik::kit
