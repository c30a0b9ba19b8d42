#pragma once

#include <string>

#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit {

// Measures texts with pango over the DejaVu faces of kFontDirectory and the icon font
// of kIconFontFile only (no other installed font is consulted), with hinting off, so
// sizes in points are the same on every machine. Safe from any thread: each thread
// lays out with its own context.
class TextLayout {
public:
    static constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu";
    // Google's Material Icons (Debian's fonts-material-design-icons-iconfont).
    static constexpr const char* kIconFontFile =
        "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

    enum class Lines { Single, Wrapped };

    // The logical size of the text in points, not rounded. Wrapped breaks lines at
    // words (or characters within a long word) to stay within maxWidth; Single keeps
    // one line per paragraph. An empty text measures 0 x 0.
    static Size measure(const std::string& text, const Font& font, double maxWidth, Lines lines);
};

}  // namespace tovik::kit
