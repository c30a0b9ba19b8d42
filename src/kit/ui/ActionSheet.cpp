#include "kit/ui/ActionSheet.h"

namespace tovik::kit::ui {

void ActionSheet::tellClicked(int index) {
    if (auto listener = delegate.lock()) listener->clickedButtonAtIndex(*this, index);
}

void ActionSheet::tellDismissed(int index) {
    if (auto listener = delegate.lock()) listener->didDismissWithButtonIndex(*this, index);
}

}  // namespace tovik::kit::ui
