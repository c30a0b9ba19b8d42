/*
 * Answers what a button shows in a given state. The lookups share one pattern: lookForState finds
 * the entry or gives null, and the result is returned as a copy that outlives changes to the maps.
 */
#include "kit/ui/Button.h"

namespace tovik::kit::ui {

std::string Button::titleForState(ControlState state) const {
    const std::string* title = lookForState(titles, state);
    // An empty title and no title at all look the same to the caller.
    return title ? *title : std::string();
}

std::shared_ptr<const Image> Button::imageForState(ControlState state) const {
    const auto* image = lookForState(images, state);
    return image ? *image : nullptr;
}

std::optional<StretchableImage> Button::backgroundImageForState(ControlState state) const {
    const StretchableImage* image = lookForState(backgroundImages, state);
    return image ? std::optional(*image) : std::nullopt;
}

std::optional<Color> Button::titleColorForState(ControlState state) const {
    const Color* color = lookForState(titleColors, state);
    return color ? std::optional(*color) : std::nullopt;
}

}  // namespace tovik::kit::ui
