#pragma once

#include <memory>
#include <optional>

#include "kit/graphics/Image.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// How an image view fits its image into its bounds.
enum class ContentMode { ScaleToFill = 0, ScaleAspectFit = 1, ScaleAspectFill = 2, Center = 4 };

// Shows an image (the highlighted one while highlighted). It takes no touches unless
// a screen switches them on: a touch on it, or on a view inside it, goes to what lies
// under it. Main thread only.
class ImageView : public View {
public:
    ImageView() { userInteractionEnabled = false; }

    std::shared_ptr<const Image> image;
    std::shared_ptr<const Image> highlightedImage;
    bool highlighted = false;
    ContentMode contentMode = ContentMode::ScaleToFill;
    // A resizable image: filling the bounds, its caps (points from each edge) are kept
    // at their size and only its middle is stretched.
    std::optional<EdgeInsets> capInsets;
};

}  // namespace tovik::kit::ui
