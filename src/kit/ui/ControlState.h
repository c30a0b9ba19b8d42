#pragma once

#include <memory>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik::kit::ui {

// The state a control shows; per-state looks fall back to Normal.
enum class ControlState { Normal, Highlighted, Disabled, Selected };

// The look a map of per-state looks holds for the state, else its Normal one; null
// when it holds neither.
template <class Map>
const typename Map::mapped_type* lookForState(const Map& map, ControlState state) {
    auto found = map.find(state);
    if (found == map.end()) found = map.find(ControlState::Normal);
    return found == map.end() ? nullptr : &found->second;
}

// An image drawn stretched between fixed caps.
struct StretchableImage {
    std::shared_ptr<const Image> image;
    EdgeInsets capInsets;
    bool operator==(const StretchableImage&) const = default;
};

}  // namespace tovik::kit::ui
