#pragma once

#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik::kit::ui {

// The state a control shows; per-state looks fall back to Normal.
enum class ControlState { Normal, Highlighted, Disabled, Selected };

// An image drawn stretched between fixed caps.
struct StretchableImage {
    std::shared_ptr<const Image> image;
    EdgeInsets capInsets;
    bool operator==(const StretchableImage&) const = default;
};

}  // namespace tovik::kit::ui
