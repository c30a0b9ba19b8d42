#include <gtest/gtest.h>

#include "contacts/ContactList.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"

namespace tovik {
namespace {

TEST(SystemHelperStatusTest, DisplayNames) {
    auto client = Tovik::getClient();
    client->setUsername("Me");
    auto friendUser = User::initWithName(std::string("pal"), std::string("Pal Friend"));
    client->getContactList()->add(friendUser);
    auto stranger = User::initWithName(std::string("wait"), std::string("Waiting One"));
    stranger->setAuthorized(false);
    client->getContactList()->add(stranger);
    auto profile = UserProfile::initWithContactName("wait");
    profile->setUserFullName("Profile Name");
    Tovik::getProfileList()->addProfile(profile, false);
    auto own = UserProfile::initWithContactName("me");
    own->setUserFullName("My Name");
    Tovik::getProfileList()->addProfile(own, false);

    EXPECT_EQ(SystemHelper::getDisplayUserName("pal"), friendUser->displayName());
    EXPECT_EQ(SystemHelper::getDisplayUserName("pal", true), "pal");
    EXPECT_EQ(SystemHelper::getDisplayUserName("wait"), "Profile Name");
    EXPECT_EQ(SystemHelper::getDisplayUserName("wait", true), "wait");
    EXPECT_EQ(SystemHelper::getDisplayUserName("me", true), "My Name");  // own profile always counts
    EXPECT_EQ(SystemHelper::getDisplayUserName("nobody"), "nobody");
}

}  // namespace
}  // namespace tovik
