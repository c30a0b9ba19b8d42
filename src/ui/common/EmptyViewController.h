#pragma once

#include "kit/ui/ViewController.h"

namespace tovik {

// The blank first root of the side menu, until it builds its own screens. Least
// form: an empty screen. Main thread only.
class EmptyViewController : public kit::ui::ViewController {};

}  // namespace tovik
