#include "kit/ui/Button.h"

namespace tovik::kit::ui {

namespace {
template <class Map>
const typename Map::mapped_type* forState(const Map& map, ControlState state) {
    auto found = map.find(state);
    if (found == map.end()) found = map.find(ControlState::Normal);
    return found == map.end() ? nullptr : &found->second;
}
}  // namespace

std::string Button::titleForState(ControlState state) const {
    const std::string* title = forState(titles, state);
    return title ? *title : std::string();
}

std::shared_ptr<const Image> Button::imageForState(ControlState state) const {
    const auto* image = forState(images, state);
    return image ? *image : nullptr;
}

std::optional<StretchableImage> Button::backgroundImageForState(ControlState state) const {
    const StretchableImage* image = forState(backgroundImages, state);
    return image ? std::optional(*image) : std::nullopt;
}

std::optional<Color> Button::titleColorForState(ControlState state) const {
    const Color* color = forState(titleColors, state);
    return color ? std::optional(*color) : std::nullopt;
}

}  // namespace tovik::kit::ui
