#include "ui/common/RootScreenChoice.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"

namespace tovik {

int defaultRootScreen(int lastActiveScreen) {
    switch (lastActiveScreen) {
        case ChannelViewController::kScreenCode:
        case ContactsViewController::kScreenCode:
        case RecentsViewController::kScreenCode:
            return lastActiveScreen;
        default:
            break;
    }
    if (!Recents::getRecents().empty()) return RecentsViewController::kScreenCode;
    const auto list = Tovik::getClient()->getContactList();
    if (list && !list->hasContactOfType<User>() && list->hasContactOfType<Channel>())
        return ChannelViewController::kScreenCode;
    return ContactsViewController::kScreenCode;
}

std::shared_ptr<TovikViewController> makeRootScreen(int code) {
    switch (code) {
        case ChannelViewController::kScreenCode:
            return std::make_shared<ChannelViewController>();
        case RecentsViewController::kScreenCode:
            return std::make_shared<RecentsViewController>();
        default:
            return std::make_shared<ContactsViewController>();
    }
}

}  // namespace tovik
