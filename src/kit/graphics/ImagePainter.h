#pragma once

#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/graphics/ImageRecipe.h"

namespace tovik::kit {

// Draws an image of the table from its recipe at a scale (pixels per point), so a
// picture shown at scale 3 has three times the pixels of one at 1, not an enlarged
// copy. The image is named after the picture it was drawn for. Safe from any thread.
class ImagePainter {
public:
    static std::shared_ptr<Image> paint(const std::string& name, const ImageRecipe& recipe, double scale);
};

}  // namespace tovik::kit
