/*
 * Decides which list screen the menu opens on and builds it. defaultRootScreen yields a code that
 * makeRootScreen can take, and both fall back to the contacts, so a code that belongs to no list
 * screen still gives a screen.
 */
#include "ui/common/RootScreenChoice.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Recents.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"

namespace tovik {

int defaultRootScreen(int lastActiveScreen) {
    // A list screen shown last wins before recents or contacts are looked at, even when its list
    // is empty by now.
    switch (lastActiveScreen) {
        case ChannelViewController::kScreenCode:
        case ContactsViewController::kScreenCode:
        case RecentsViewController::kScreenCode:
            return lastActiveScreen;
        default:
            break;
    }
    const auto recents = Recents::getRecents();
    if (!recents.empty()) {
        TLOG_INFO("[LNC] Setting recents, recents count {}", recents.size());
        return RecentsViewController::kScreenCode;
    }
    const auto list = Tovik::getClient()->getContactList();
    // A null contact list fails this test and the next one, and so ends at the contacts.
    if (list && list->hasContactOfType<User>()) {
        TLOG_INFO("[LNC] No recents, setting contacts");
        return ContactsViewController::kScreenCode;
    }
    if (list && list->hasContactOfType<Channel>()) {
        TLOG_INFO("[LNC] No contacts, setting channels");
        return ChannelViewController::kScreenCode;
    }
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
