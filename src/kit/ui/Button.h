#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"

namespace tovik::kit::ui {

// A control with a title, an image and a background per state; a state without
// its own falls back to the normal one. Main thread only.
class Button : public Control {
public:
    Button() : titleLabel(std::make_shared<Label>()) { accessibilityTraits = AccessibilityTraitButton; }

    std::shared_ptr<Label> titleLabel;
    std::map<ControlState, std::string> titles;
    std::map<ControlState, Color> titleColors;
    std::map<ControlState, Color> titleShadowColors;
    std::map<ControlState, StretchableImage> backgroundImages;
    std::map<ControlState, std::shared_ptr<const Image>> images;
    EdgeInsets imageEdgeInsets;
    EdgeInsets titleEdgeInsets;

    void setTitle(std::string title, ControlState state) { titles[state] = std::move(title); }
    void setImage(std::shared_ptr<const Image> image, ControlState state) { images[state] = std::move(image); }
    std::string titleForState(ControlState state) const;
    std::shared_ptr<const Image> imageForState(ControlState state) const;
    std::optional<StretchableImage> backgroundImageForState(ControlState state) const;
    std::optional<Color> titleColorForState(ControlState state) const;

    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<const Image> currentImage() const { return imageForState(state()); }
};

}  // namespace tovik::kit::ui
