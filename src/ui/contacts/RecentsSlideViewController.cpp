#include "ui/contacts/RecentsSlideViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

RecentsSlideViewController::RecentsSlideViewController() { ScreenCreations::add("RecentsSlideViewController init"); }

}  // namespace tovik
