/*
 * Checks the contact kind for people: its constructors, status copying, cloning, undoing an
 * unconfirmed rename and looking up a profile. The first tests build objects and read them back
 * without any setup. The lookup tests install a contact model host and search the captured log,
 * because a null result looks the same whether or not the hub was asked.
 */
#include "contacts/User.h"

#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/PendingCommand.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "hub/HubContactModelHost.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

TEST(User, InitializersSetTypeListMembershipAndTrimmedFullName) {
    auto plain = User::init();
    EXPECT_EQ(plain->cType(), ContactTypeUser);
    // A contact from init is outside the list, while the initWithName forms below make a list
    // member.
    EXPECT_FALSE(plain->inList());
    EXPECT_EQ(plain->fullName(), std::nullopt);
    EXPECT_TRUE(plain->authorized());

    auto named = User::initWithName("bob");
    EXPECT_TRUE(named->inList());
    // Leaving the full name out gives an empty string, but passing nullopt explicitly, as below,
    // keeps it unset.
    EXPECT_EQ(named->fullName(), "");
    EXPECT_EQ(named->status(), ContactStatusOffline);

    // Spaces, tabs and line ends are trimmed at both ends; the space inside the name stays.
    EXPECT_EQ(User::initWithName("bob", std::string("  Bob Builder\n"))->fullName(),
              "Bob Builder");
    EXPECT_EQ(User::initWithName("bob", std::nullopt)->fullName(), std::nullopt);
    EXPECT_EQ(User::initWithName("bob", std::string("Bob"), ContactStatusAway)->status(),
              ContactStatusAway);

    auto full = User::initWithName("bob", std::string("\tBob "), std::string("b@x.y"),
                                   std::string("555"), ContactStatusBusy);
    EXPECT_EQ(full->name(), "bob");
    EXPECT_EQ(full->fullName(), "Bob");
    EXPECT_EQ(full->emailAddress(), "b@x.y");
    EXPECT_EQ(full->phoneNumber(), "555");
    EXPECT_EQ(full->status(), ContactStatusBusy);
    EXPECT_TRUE(full->inList());
}

TEST(User, AuthorizationIsTheNegationOfAwaiting) {
    auto user = User::initWithName("bob");
    // Each setter is checked through the other property's getter, so the two must remain opposite
    // views of one state.
    user->setAuthorized(false);
    EXPECT_TRUE(user->awaitingAuthorization());
    user->setAwaitingAuthorization(false);
    EXPECT_TRUE(user->authorized());
}

TEST(User, EchoIsTheExactName) {
    EXPECT_TRUE(User::initWithName("echo")->isEcho());
    EXPECT_FALSE(User::initWithName("Echo")->isEcho());
    // The name and the user type are not enough; the object itself has to be a User.
    EXPECT_FALSE(Contact::initWithName("echo", ContactTypeUser)->isEcho());
}

TEST(User, CopyStatusOnlyToAUser) {
    auto source = User::initWithName("bob");
    source->setStatus(ContactStatusAway);
    source->setCustomStatusText("at lunch");

    auto target = User::initWithName("other");
    source->copyStatus(target);
    EXPECT_EQ(target->status(), ContactStatusAway);
    EXPECT_EQ(target->customStatusText(), "at lunch");

    auto channel = Contact::initWithName("news", ContactTypeChannel);
    // A target that is not a User is left alone without an error, so the channel keeps its initial
    // offline status.
    source->copyStatus(channel);
    EXPECT_EQ(channel->status(), ContactStatusOffline);
}

TEST(User, CloneIsAListMemberWithTheSameState) {
    // The source comes from init and is therefore not in the list, yet its clone will be.
    auto source = User::init();
    source->setName("bob");
    source->setFullName(" Bob ");
    source->setStatus(ContactStatusBusy);
    source->setCustomStatusText("busy");
    source->setAwaitingAuthorization(true);
    source->setJobTitle("Builder");

    auto copy = std::dynamic_pointer_cast<User>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->inList());
    // The setter and the clone both keep the spaces, unlike the constructors, which trim them.
    EXPECT_EQ(copy->fullName(), " Bob ");
    EXPECT_EQ(copy->status(), ContactStatusBusy);
    EXPECT_EQ(copy->customStatusText(), "busy");
    EXPECT_TRUE(copy->awaitingAuthorization());
    // The job title is not carried over, so code that needs it on the clone has to set it there.
    EXPECT_EQ(copy->jobTitle(), std::nullopt);
}

TEST(User, RollbackRestoresAnUnconfirmedRename) {
    // The pending rename carries the old name, and rollback puts it back over the new one. The
    // command stays attached afterwards, so clearing it is a separate step for the caller.
    auto user = User::initWithName("bob", std::string("New Name"));
    auto pending = PendingCommand::initWithCommandAndFullName(TovikProtocol::renameContact(),
                                                              std::string("Old Name"));
    user->setPendingCommand(pending);
    EXPECT_TRUE(user->rollback());
    EXPECT_EQ(user->fullName(), "Old Name");
    EXPECT_EQ(user->pendingCommand(), pending);

    auto other = User::initWithName("bob", std::string("Name"));
    // Only a pending rename can be undone here: with an add command, or with none at all, rollback
    // returns false and leaves the name alone.
    other->setPendingCommand(PendingCommand::initWithCommand(TovikProtocol::addContact()));
    EXPECT_FALSE(other->rollback());
    EXPECT_EQ(other->fullName(), "Name");
    other->setPendingCommand(nullptr);
    EXPECT_FALSE(other->rollback());
    EXPECT_EQ(other->fullName(), "Name");
}

class UserProfileLookup : public ::testing::Test {
protected:
    void SetUp() override { ContactModelHost::install(std::make_shared<HubContactModelHost>()); }
    // The log line is the sign that a fetch was started. It includes the name, so one test can
    // tell several lookups apart.
    bool hubAsked(const std::string& name) const {
        return capture.contains("[TC] getUserProfileMetaData: " + name);
    }
    kit::log::Capture capture;
};

TEST_F(UserProfileLookup, ACachedProfileIsReturnedWithoutAsking) {
    auto profile = UserProfile::initWithContactName("bob");
    Tovik::getProfileList()->addProfile(profile, false);
    // Comparing shared pointers checks that the cached object itself is returned, not an equal
    // copy.
    EXPECT_EQ(User::initWithName("bob")->requestProfile(), profile);
    EXPECT_FALSE(hubAsked("bob"));
}

TEST_F(UserProfileLookup, AMissingProfileIsFetchedWhenPicturesAreShown) {
    // A miss returns null even though the hub is asked, so the caller gets no profile from this
    // call.
    EXPECT_EQ(User::requestProfileFor(std::string("ann")), nullptr);
    EXPECT_TRUE(hubAsked("ann"));
}

TEST_F(UserProfileLookup, NothingIsAskedWithThePictureOptionOffOrInTheEnterpriseEdition) {
    TovikConfig::get()->setShowAllPictures(false);
    EXPECT_EQ(User::requestProfileFor(std::string("ann")), nullptr);
    // Switching the option back on leaves the mesh flag as the one thing that can stop the next
    // lookup. Both settings are global, so each is put back for the tests that follow.
    TovikConfig::get()->setShowAllPictures(true);
    Version::setMesh(true);
    EXPECT_EQ(User::requestProfileFor(std::string("carl")), nullptr);
    Version::setMesh(false);
    EXPECT_EQ(User::requestProfileFor(std::nullopt), nullptr);
    EXPECT_FALSE(hubAsked("ann"));
    EXPECT_FALSE(hubAsked("carl"));
}

}  // namespace
}  // namespace tovik
