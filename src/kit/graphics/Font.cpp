/*
 * Maps a font name to the system family, reading only the weight from it.
 */
#include "kit/graphics/Font.h"

namespace tovik::kit {

Font Font::named(const std::string& name, double pointSize) {
    bool bold = name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos;
    // A NaN size gets the default too.
    return {kSystemFamily, pointSize > 0 ? pointSize : kDefaultPointSize, bold};
}

}  // namespace tovik::kit
