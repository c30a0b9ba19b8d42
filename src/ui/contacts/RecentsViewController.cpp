#include "ui/contacts/RecentsViewController.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

RecentsViewController::RecentsViewController() : StandInListScreen(kScreenCode, "title_recents") {
    ScreenCreations::add("RecentsViewController init");
}

}  // namespace tovik
