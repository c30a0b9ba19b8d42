#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik::kit {

// The application's own images by file name ("online.png"): drawn at the screen's
// scale from the recipe of the images table (ImageTable), else read from the file of
// that name in the resources folder "images" with its scale variant ("online@2x.png")
// picked for the screen; kept once made. Safe from any thread.
class NamedImages {
public:
    static constexpr const char* kFolder = "images";

    // The image of that name; nullptr when the table has no recipe and no file is there.
    static std::shared_ptr<const Image> imageNamed(const std::string& name);

    // The image of the file at path for the screen's scale: on a screen of scale 3.0
    // its @3x variant, else on a screen of 2.0 or more its @2x variant, when such a
    // file exists; otherwise the file itself (scale 1). nullptr when nothing decodes.
    static std::shared_ptr<const Image> loadForScreenScale(const std::string& path);

    // The path of a scale variant: "a/b.png" with 2 gives "a/b@2x.png".
    static std::string variantPath(const std::string& path, int scale);

    // Forgets every loaded resource image (after the screen scale changed).
    static void clearCache();
};

}  // namespace tovik::kit
