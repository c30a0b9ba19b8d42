#pragma once

#include "ui/common/StandInListScreen.h"

namespace tovik {

// The contact list, a root screen of the side menu. Stands in for the full screen: its title,
// its visible-screen code 16 and its scroll offset. Main thread only.
class ContactsViewController : public StandInListScreen {
public:
    static constexpr int kScreenCode = 16;
    ContactsViewController();
};

}  // namespace tovik
