#include "ui/moderation/ModeratorToolsView.h"

namespace tovik {

void ModeratorToolsView::viewDidLoad(const std::shared_ptr<Contact>& channel) {
    channel_ = channel;
    hasBeenLoaded_ = true;
}

}  // namespace tovik
