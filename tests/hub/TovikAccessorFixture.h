#pragma once

#include "contacts/ContactList.h"
#include "support/IncomingChannelInvites.h"
#include "contacts/User.h"
#include "hub/NotificationsManager.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NotificationEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tovik::test {

// The keychain entry that holds the device id.
inline const std::string kService = "Tovik Inc";
inline const std::string kAccount = "tovikman";

// The accessor's hub with two channel invitations, three contact requests and a
// listed user with four pending messages.
class TovikBadges : public ::testing::Test {
protected:
    void SetUp() override {
        holdIncomingChannelInvites(2);
        for (const char* name : {"asker1", "asker2", "asker3"})
            client->notificationsManager()->add(ContactRequestNotificationEvent::initWithName(name, 0));
        user->setPendingMessagesCount(4);
        client->getContactList()->add(user);
    }
    const std::shared_ptr<TovikClient>& client = Tovik::getClient();
    std::shared_ptr<User> user = User::initWithName(std::string("pending"));
};

}  // namespace tovik::test
