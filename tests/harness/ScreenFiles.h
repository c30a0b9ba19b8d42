#pragma once

#include "kit/graphics/Image.h"

#include <memory>
#include <string>

namespace tovik::test {

// Keeps the image of a screen as <name>.png in the test build's "screens" folder
// (the folder $TOVIK_SCREENS_DIR names, when set), for a person to look at, as
// ViewHarness::saveScreen keeps its own; answers the file's path (empty when it
// could not be written).
std::string saveScreenImage(const std::string& name, const std::shared_ptr<kit::Image>& image);

}  // namespace tovik::test
