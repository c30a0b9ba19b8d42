#pragma once

#include <memory>
#include <vector>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A bar of buttons. Main thread only.
class Toolbar : public View {
public:
    std::vector<std::shared_ptr<BarButtonItem>> items;
};

}  // namespace tovik::kit::ui
