/*
 * Records the screen's creation and passes its outcome to the opener; with the opener gone, the
 * answer is dropped.
 */
#include "ui/account/AccountScreens.h"

#include "ui/common/ScreenCreations.h"

namespace tovik {

UpdateUserInfoViewController::UpdateUserInfoViewController() {
    ScreenCreations::add("UpdateUserInfoViewController init");
}

void UpdateUserInfoViewController::answer(bool accountDeleted) {
    if (const auto opener = delegate.lock()) opener->updateUserInfoViewController(*this, accountDeleted);
}

}  // namespace tovik
