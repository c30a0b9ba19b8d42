#include "ui/settings/CustomStatusViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

CustomStatusViewController::CustomStatusViewController() { ScreenCreations::add("CustomStatusViewController init"); }

void CustomStatusViewController::close() {
    if (const auto opener = delegate_.lock()) opener->customStatusViewController(*this);
}

}  // namespace tovik
