#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik::kit::ui {

// What a screen shows in the tab bar: a title, images and a badge.
struct TabBarItem {
    std::string title;
    std::shared_ptr<const Image> image;
    std::shared_ptr<const Image> selectedImage;
    std::optional<std::string> badgeValue;
    int tag = 0;
    bool enabled = true;
    std::string accessibilityLabel;
};

}  // namespace tovik::kit::ui
