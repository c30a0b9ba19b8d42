#include "ui/settings/AboutViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

AboutViewController::AboutViewController() {
    title = "label_about";
    ScreenCreations::add("AboutViewController init");
}

}  // namespace tovik
