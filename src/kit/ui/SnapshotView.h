#pragma once

#include <memory>

#include "kit/ui/ImageView.h"

namespace tovik::kit::ui {

// A still picture of a view as it is drawn now, in a view of the same frame: what
// stands in front of the screens while the application is inactive.
std::shared_ptr<ImageView> snapshotView(View& view);

}  // namespace tovik::kit::ui
