#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"

namespace tovik::kit::ui {

// The copy and paste store. It stays in the process: nothing copied reaches the
// desktop or another program. Main thread only.
class Pasteboard {
public:
    static Pasteboard& general();

    std::optional<std::string> string;
    std::shared_ptr<const Image> image;
};

}  // namespace tovik::kit::ui
