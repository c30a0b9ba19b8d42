/*
 * Exercises Channel by driving its setters and reading the result back through getters, so that
 * one stored mask is often seen through several predicates at once. The tests cover option bits,
 * passwords, roles, the online and listener lists, block and mute lists, cloning and profile
 * requests. Some state they touch belongs to the process and not to a channel: the client's
 * username, the mesh flag, the clock and the profile list. Tests that compare against the own user
 * set the username first, and those that raise the mesh flag lower it again. List hashes are
 * checked against the openssl command, and log texts through a capture created before the calls
 * that log.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ChannelProfile.h"
#include "contacts/PendingCommand.h"
#include "contacts/ProfileList.h"
#include "contacts/ChannelUser.h"
#include "contacts/Crosslink.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

using Users = std::vector<std::shared_ptr<ChannelUser>>;

// Follows the order of getArray() and keeps the stored letter case, so comparing the result with a
// literal vector checks sorting and spelling together.
std::vector<std::string> names(const Channel::UserList& list) {
    std::vector<std::string> result;
    for (const auto& user : list.getArray()) result.push_back(user->name());
    return result;
}

// The MD5 hex of the bytes as the openssl command computes it, independently of
// the code under test.
std::string opensslMd5(const std::string& bytes) {
    // mkstemp overwrites the six X characters in place, which is why the path is a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/tovik-hash-XXXXXX";
    int fd = mkstemp(path);
    // This text can't match a 32-digit hash, so a failed temp file shows up as a readable mismatch
    // in the calling test.
    if (fd < 0) return "mkstemp failed";
    FILE* file = fdopen(fd, "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    // Closing flushes the buffered bytes and also closes fd, which fdopen took over. It has to
    // happen before openssl opens the path, or the digest could be taken over a file that is still
    // empty.
    fclose(file);
    // With -r the digest comes first on the line and the file name after it, so the first 32
    // characters are the MD5 hex.
    std::string command = std::string("openssl dgst -md5 -r ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[128] = {};
    // When the command prints nothing, fgets gives null and out stays empty; substr(0, 32) below
    // is still valid then, because position 0 is allowed in an empty string.
    std::string out = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    pclose(pipe);
    std::remove(path);
    return out.substr(0, 32);
}

TEST(ChannelTest, NewChannelDefaults) {
    auto channel = Channel::initWithName(std::string("room"));
    EXPECT_EQ(channel->cType(), ContactTypeChannel);
    EXPECT_TRUE(channel->isEnabled());
    EXPECT_FALSE(channel->isMine());
    EXPECT_TRUE(channel->allowImages());
    // Image permission and image support are separate answers: a new channel allows images, yet
    // supports none while its image message type is empty.
    EXPECT_EQ(channel->imageMessageType(), "");
    EXPECT_FALSE(channel->supportsImages());
    EXPECT_FALSE(channel->isClosed());
    EXPECT_EQ(channel->getAlerts(), 0);
    EXPECT_TRUE(channel->onlineUsers()->empty());
    EXPECT_TRUE(channel->readonlyUsers()->empty());
    // The first flag is ownership and the second is the enabled state. Leaving both out, as above,
    // gives a channel that is enabled and not one's own.
    auto mine = Channel::initWithName(std::string("own"), true, false);
    EXPECT_TRUE(mine->isMine());
    EXPECT_FALSE(mine->isEnabled());
    EXPECT_EQ(Channel::init()->name(), "");
}

// Broadcast (0x2), Kurat (0x4) and KuratPlus (0x8) exclude each other: switching one on clears the
// other two. The password bit (0x1) is independent of them.
TEST(ChannelTest, OptionBitTransitions) {
    enum Op { Broadcast, Kurat, KuratPlus, Password };
    struct Case {
        int before;
        Op op;
        bool on;
        int after;
    };
    for (const Case& c : {
             // 0x0D is KuratPlus, Kurat and password; turning Broadcast on drops 0x8 and 0x4, adds
             // 0x2 and keeps 0x1, which gives 0x03. Switching a mode off clears its own bit and
             // brings no other mode back, as in 0x09 to 0x01. The last row shows that 0x10
             // survives a password change: 0x15 becomes 0x14.
             Case{0x0D, Broadcast, true, 0x03}, Case{0x03, Kurat, true, 0x05}, Case{0x09, KuratPlus, false, 0x01},
             Case{0x03, KuratPlus, true, 0x09}, Case{0x06, Broadcast, false, 0x04}, Case{0x04, Kurat, false, 0x00},
             Case{0x04, Password, true, 0x05}, Case{0x15, Password, false, 0x14},
         }) {
        // A fresh channel for each row keeps the bits of one case from leaking into the next.
        auto channel = Channel::init();
        channel->setChannelOptions(c.before);
        switch (c.op) {
            case Broadcast: channel->setBroadcast(c.on); break;
            case Kurat: channel->setKurat(c.on); break;
            case KuratPlus: channel->setKuratPlus(c.on); break;
            case Password: channel->setPasswordProtected(c.on); break;
        }
        // The masks are streamed as decimal numbers, so a failure in the first row reads "13 op 0"
        // and not 0x0D.
        EXPECT_EQ(channel->readChannelOptions(), c.after) << c.before << " op " << c.op;
    }
}

TEST(ChannelTest, OptionPredicatesAndSearchResults) {
    struct Case {
        int options;
        bool broadcast, kurat, kuratPlus, password;
    };
    // KuratPlus implies Kurat when read: 0x8 alone answers true to both predicates, while 0x4
    // answers true to Kurat alone. The stored mask still holds a single mode bit.
    for (const Case& c : {Case{0x8, false, true, true, false}, Case{0x4, false, true, false, false},
                          Case{0x2, true, false, false, false}, Case{0x1, false, false, false, true}}) {
        auto channel = Channel::init();
        channel->setChannelOptions(c.options);
        EXPECT_EQ(channel->isBroadcast(), c.broadcast) << c.options;
        EXPECT_EQ(channel->isKurat(), c.kurat) << c.options;
        EXPECT_EQ(channel->isKuratPlus(), c.kuratPlus) << c.options;
        EXPECT_EQ(channel->isPasswordProtected(), c.password) << c.options;
    }
    // Search results use a different bit layout from the stored options. 0x47 becomes 0x09: the
    // password bit stays, 0x2 and 0x4 are dropped and KuratPlus comes out. 0x06 becomes 0x04, so
    // Kurat wins over Broadcast, while 0x03 passes through unchanged.
    for (auto [search, options] : std::vector<std::pair<int, int>>{{0x47, 0x09}, {0x06, 0x04}, {0x03, 0x03}}) {
        auto channel = Channel::init();
        // This earlier value must be gone afterwards: a search result replaces the whole mask and
        // is not merged into it, so 0x10 appears in none of the expected results.
        channel->setChannelOptions(0x10);
        channel->setChannelOptionsFromSearchResults(search);
        EXPECT_EQ(channel->readChannelOptions(), options) << search;
    }
}

TEST(ChannelTest, PasswordHashesFollowThePasswordBit) {
    auto channel = Channel::init();
    channel->setPasswordHash(std::string("h1"));
    channel->setPasswordOnlyHash(std::string("h2"));
    EXPECT_TRUE(channel->isPasswordProtected());  // a hash alone counts
    // 0x05 contains the password bit, so both stored hashes survive this call. 0x04 below lacks
    // it, and setting the mask then erases both hashes, not just the answer of the predicates:
    // passwordHash() reads back empty.
    channel->setChannelOptions(0x05);
    EXPECT_TRUE(channel->hasPassword());
    EXPECT_TRUE(channel->hasInvitePassword());
    channel->setChannelOptions(0x04);
    EXPECT_FALSE(channel->hasPassword());
    EXPECT_FALSE(channel->hasInvitePassword());
    EXPECT_EQ(channel->passwordHash(), "");
}

TEST(ChannelTest, VoiceEncryptionImagesAndMeshSettings) {
    auto channel = Channel::init();
    EXPECT_FALSE(channel->supportsVoiceEncryption());
    // Voice encryption has two independent sources, the channel's own 0x10 bit and the global mesh
    // flag. The mask is set back to 0 before the flag is raised so that the flag alone accounts
    // for the second true.
    channel->setChannelOptions(0x10);
    EXPECT_TRUE(channel->supportsVoiceEncryption());
    channel->setChannelOptions(0);
    Version::setMesh(true);
    EXPECT_TRUE(channel->supportsVoiceEncryption());
    // The flag is global, so leaving it raised would change what later tests in the same process
    // see, such as the profile requests at the end.
    Version::setMesh(false);

    // The type is compared without regard to letter case: "PreMod", "admin" and "OPEN" count as
    // supporting images, while an empty type and "closed" do not. The static overload below treats
    // an absent type like an empty one.
    for (auto [type, supported] : std::vector<std::pair<std::string, bool>>{
             {"PreMod", true}, {"admin", true}, {"OPEN", true}, {"", false}, {"closed", false}}) {
        channel->setImageMessageType(type);
        EXPECT_EQ(channel->supportsImages(), supported) << type;
    }
    EXPECT_FALSE(Channel::supportsImages(std::nullopt));

    channel->setOptionNoDisconnect(true);
    channel->setOptionAllowAlerts(true);
    // The option setters share one mask: no-disconnect is 0x1, listen-only 0x2 and allow-alerts
    // 0x4. The first two calls give 0x1 + 0x4 = 0x5; adding listen-only and clearing no-disconnect
    // leaves 0x4 + 0x2 = 0x6, so each setter leaves its neighbours alone.
    EXPECT_EQ(channel->meshRoles(), 0x5);
    channel->setOptionListenOnly(true);
    channel->setOptionNoDisconnect(false);
    EXPECT_EQ(channel->meshRoles(), 0x6);
    EXPECT_TRUE(channel->getOptionListenOnly());
    EXPECT_FALSE(channel->getOptionNoDisconnect());
}

TEST(ChannelTest, StatusTextAndReadOnlyCount) {
    auto channel = Channel::initWithName(std::string("room"), false, false);
    channel->setOnlineCount(7);
    // Connecting is not enough to enable a channel that was created disabled, and it prints as
    // Online:0. Going online below enables it. The online count of 7 is a number of its own and
    // does not change with the status.
    channel->setStatus(ContactStatusConnecting);
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_EQ(channel->toString(), "Name:room:Channel Online:0 OnlineCount:7");
    channel->setStatus(ContactStatusOnline);
    EXPECT_TRUE(channel->isEnabled());
    EXPECT_EQ(channel->toString(), "Name:room:Channel Online:1 OnlineCount:7");

    Users listeners{ChannelUser::initWithName("a"), ChannelUser::initWithName("b"), ChannelUser::initWithName("c")};
    // Setting the list also sets the count to its size, 3. The explicit count afterwards replaces
    // that number without touching the list, so readonlyCount() can differ from the number of
    // listeners held.
    channel->setReadonlyUserList(&listeners);
    EXPECT_EQ(channel->readonlyCount(), 3);
    channel->setReadonlyCount(10);
    EXPECT_EQ(channel->readonlyCount(), 10);
}

TEST(ChannelTest, LastAuthorAndVotes) {
    auto channel = Channel::init();
    // An author is recorded while the channel is online and the name is not empty; the first two
    // calls each miss one of these conditions and leave the last author absent.
    channel->setLastAuthor(std::string("ann"), std::nullopt, std::string("ann"), 0, nullptr);
    EXPECT_EQ(channel->lastActiveAuthor(), std::nullopt);  // offline
    channel->setStatus(ContactStatusOnline);
    channel->setLastAuthor(std::string(""), std::nullopt, std::string("ann"), 0, nullptr);
    EXPECT_EQ(channel->lastActiveAuthor(), std::nullopt);
    // The author shown and the user behind the name are stored separately, so "ann" and "ann2" can
    // differ.
    channel->setLastAuthor(std::string("ann"), std::nullopt, std::string("ann2"), 0, nullptr);
    EXPECT_EQ(channel->lastActiveAuthor(), "ann");
    EXPECT_EQ(channel->lastActiveUser(), "ann2");
    EXPECT_FALSE(channel->votable());
    // Knowing the author does not make the channel votable; a vid has to be present too. Recording
    // bob afterwards makes it unvotable again, although a vid was set before.
    channel->setLastActiveVid(std::string("v1"));
    EXPECT_TRUE(channel->votable());
    channel->setLastAuthor(std::string("bob"), std::string("sub"), std::nullopt, 0, nullptr);
    EXPECT_FALSE(channel->votable());
}

TEST(ChannelTest, CloneSharesOnlineListsAndCopiesTheRest) {
    auto channel = Channel::initWithName(std::string("room"), true, false);
    channel->setOwner(std::string("boss"));
    channel->setChannelOptions(0x5);
    channel->setPasswordHash(std::string("ph"));
    channel->setPhoneVerificationRequirement(2);
    channel->setImageMessageType("open");
    channel->setIncomingCrosslink(Crosslink::create("x", std::nullopt, std::nullopt));
    channel->addBlockedUserEx(BlockedUserEntry::initWithUser("troll", "boss", 5));
    Users users{ChannelUser::initWithName("a")};
    channel->setOnlineUserList(&users);

    // clone() hands back a base type, so the cast also checks that the copy is still a Channel.
    // The assertion stops the test here on null, since the lines below dereference the result.
    auto clone = std::dynamic_pointer_cast<Channel>(channel->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->name(), "room");
    EXPECT_TRUE(clone->isMine());
    EXPECT_FALSE(clone->isEnabled());
    EXPECT_EQ(clone->owner(), "boss");
    EXPECT_EQ(clone->readChannelOptions(), 0x5);
    EXPECT_EQ(clone->passwordHash(), "ph");
    EXPECT_EQ(clone->phoneVerificationRequirement(), 2);
    EXPECT_TRUE(clone->supportsImages());
    // These comparisons are about identity, not equal contents: the clone points to the same
    // crosslink, online list and listener list, so a change to a shared list made through one
    // channel is visible through the other.
    EXPECT_EQ(clone->getIncomingCrosslink(), channel->getIncomingCrosslink());
    EXPECT_EQ(clone->onlineUsers(), channel->onlineUsers());
    EXPECT_EQ(clone->readonlyUsers(), channel->readonlyUsers());
    EXPECT_TRUE(clone->isUserBlockedEx("TROLL"));
    // Unlike the online lists, the block list is duplicated: removing the user from the clone must
    // leave the source's entry in place.
    clone->removeBlockedUserEx("troll");
    EXPECT_TRUE(channel->isUserBlockedEx("troll"));  // a list of its own
}

TEST(ChannelTest, CopyStateAnswersWhetherEnabledChanged) {
    auto source = Channel::initWithName(std::string("room"), false, true);
    source->setOwner(std::string("boss"));
    source->setPhoneVerificationRequirement(2);
    auto target = Channel::initWithName(std::string("room"), false, true);
    // The receiver is the source and the argument is the target. The answer tells whether the
    // target's enabled flag changed, not whether anything was copied: here it is false although
    // the owner was carried over. The phone verification requirement is left out, so the target
    // keeps 0 while the source has 2.
    EXPECT_FALSE(source->copyState(target));
    EXPECT_EQ(target->owner(), "boss");
    EXPECT_EQ(target->phoneVerificationRequirement(), 0);
    auto disabled = Channel::initWithName(std::string("room"), false, false);
    EXPECT_TRUE(source->copyState(disabled));
    EXPECT_TRUE(disabled->isEnabled());
    // A contact that is not a channel yields false, so callers can pass a plain Contact without
    // checking its type first.
    EXPECT_FALSE(source->copyState(Contact::initWithName(std::string("room"), ContactTypeUser)));

    source->setRoles(0);
    // Muting sets 0x40 in the own roles, which are cleared just before so that no staff bit
    // interferes. copyStatus then carries the own roles to the target, which started without them.
    source->setMute(true);
    auto statusTarget = Channel::init();
    source->copyStatus(statusTarget);
    EXPECT_EQ(statusTarget->myRoles(), 0x40);
}

TEST(ChannelTest, RollbackRestoresImageSupport) {
    auto channel = Channel::init();
    channel->setImageSupport(1);
    // With no pending command there is nothing to undo, so rollback answers false and the value 1
    // stays.
    EXPECT_FALSE(channel->rollback());
    // The command carries the value to return to, here false, so rollback turns image support from
    // 1 back to 0. A command it has no undo for, like "other" below, makes it answer false.
    channel->setPendingCommand(PendingCommand::initWithCommandImageSupport(TovikProtocol::images(), false));
    EXPECT_TRUE(channel->rollback());
    EXPECT_EQ(channel->imageSupport(), 0);
    channel->setPendingCommand(PendingCommand::initWithCommand("other"));
    EXPECT_FALSE(channel->rollback());
}

// ---- User lists and roles --------------------------------------------------------------

TEST(ChannelTest, OnlineListOrderAndHash) {
    auto channel = Channel::init();
    // The manual clock makes the list timestamp predictable. It is counted in whole seconds from
    // the reference date, with the fraction cut off: 1000.5 is stored as 1000.
    kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 1000.5);
    Users users{ChannelUser::initWithName("zoe"), ChannelUser::initWithName("Adam"), ChannelUser::initWithName("bob")};
    channel->setConnectedListValid(false);
    channel->setOnlineUserList(&users);
    EXPECT_EQ(names(*channel->onlineUsers()), (std::vector<std::string>{"Adam", "bob", "zoe"}));
    // The hash input is each name in list order followed by a tab, including one after the last
    // name. A hash built with tabs just between the names would not match.
    EXPECT_EQ(channel->onlineUsersHash(), opensslMd5("Adam\tbob\tzoe\t"));
    EXPECT_EQ(channel->onlineUsersTimestamp(), 1000);
    EXPECT_TRUE(channel->connectedListValid());
    channel->setConnectedListValid(false);
    // A null list means nobody is online. It still counts as a valid update: the connected list is
    // marked valid again and the hash becomes that of empty input.
    channel->setOnlineUserList(nullptr);
    EXPECT_TRUE(channel->onlineUsers()->empty());
    EXPECT_TRUE(channel->connectedListValid());
    EXPECT_EQ(channel->onlineUsersHash(), opensslMd5(""));
}

TEST(ChannelTest, HashOfNamesInManyScripts) {
    // Each name in its own case, sorted by the bytes of its lower-cased form.
    Users users{
        ChannelUser::initWithName("\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91"),  // ΣΟΦΙΑ
        ChannelUser::initWithName("\xc3\x89lodie"),                           // Élodie
        ChannelUser::initWithName("\xc4\xb0pek"),                             // İpek
        ChannelUser::initWithName("\xe5\xa4\xaa\xe9\x83\x8e"),                 // 太郎
        ChannelUser::initWithName("ZED"),
        ChannelUser::initWithName("ipek2"),
        ChannelUser::initWithName("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"),  // Иван
    };
    auto channel = Channel::init();
    channel->setOnlineUserList(&users);
    // İ lower-cases to "i" + U+0307, so İpek sorts after ipek2 ("i" then 0xCC > "p").
    std::vector<std::string> expected{
        "ipek2",
        "\xc4\xb0pek",
        "ZED",
        "\xc3\x89lodie",
        "\xce\xa3\xce\x9f\xce\xa6\xce\x99\xce\x91",
        "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd",
        "\xe5\xa4\xaa\xe9\x83\x8e",
    };
    // The order follows the lead bytes of the lower-cased names: i (0x69), z (0x7A), é (0xC3), σ
    // (0xCF), и (0xD0), 太 (0xE5). Case folding decides the sort alone; the returned names keep
    // their spelling, and the hash below is taken over that spelling, so ZED is hashed in
    // capitals.
    EXPECT_EQ(names(*channel->onlineUsers()), expected);
    std::string joined;
    for (const auto& name : expected) joined += name + "\t";
    EXPECT_EQ(channel->onlineUsersHash(), opensslMd5(joined));
}

TEST(ChannelTest, OwnerKeepsOnlyTheOwnerBitOnOwnChannel) {
    for (bool mine : {true, false}) {
        auto channel = Channel::initWithName(std::string("room"), mine, true);
        channel->setOwner(std::string("Boss"));
        // 0x87 combines admin, trusted, moderator and owner bits. On one's own channel the owner's
        // entry is cut to 0x1 in both lists; on someone else's it keeps all four. The owner is
        // matched without regard to case, and mo keeps 0x82 either way.
        Users users{ChannelUser::initWithName("boss", 0x87), ChannelUser::initWithName("mo", 0x82)};
        channel->setOnlineUserList(&users);
        channel->setReadonlyUserList(&users);
        EXPECT_EQ(channel->getOnlineUser("boss")->role(), mine ? 0x1 : 0x87);
        EXPECT_EQ(channel->getOnlineReadOnlyUser("BOSS")->role(), mine ? 0x1 : 0x87);
        EXPECT_EQ(channel->getOnlineUser("mo")->role(), 0x82);
    }
}

TEST(ChannelTest, ConnectedAndDisconnectedUsers) {
    auto channel = Channel::init();
    Users users{ChannelUser::initWithName("Ann", 0x4)};
    channel->setOnlineUserList(&users);
    kit::log::Capture capture;
    // nlohmann turns a brace list of string-keyed pairs into an object, so the array holds an
    // object with name and role, a plain string, an object without a role, and a number. The first
    // replaces Ann's entry, changing both spelling and role; the second is added; the last two are
    // logged and skipped without stopping the rest.
    channel->addConnectedUsers(nlohmann::json::array({{{"n", "ann"}, {"r", 2}}, "bob", {{"n", "cy"}}, 7}));
    EXPECT_EQ(names(*channel->onlineUsers()), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(channel->getOnlineUser("ANN")->role(), 2);
    EXPECT_TRUE(capture.contains("[Ch]->addConnectedUsers - Invalid Entry missing name or role"));
    EXPECT_TRUE(capture.contains("[Ch]->addConnectedUsers - Invalid Object Entry not string or dictionary 7"));
    channel->addConnectedUsers(nlohmann::json::object({{"n", "x"}}));  // not an array
    // Removal ignores case, so "BOB" takes bob out. A name that isn't listed and an entry that
    // isn't a string have no effect.
    channel->removeDisconnectedUsers(nlohmann::json::array({"BOB", "nobody", 3}));
    EXPECT_EQ(names(*channel->onlineUsers()), (std::vector<std::string>{"ann"}));
}

TEST(ChannelTest, OnlineLookupsFallBackToListeners) {
    auto channel = Channel::init();
    Users listeners{ChannelUser::initWithName("lis")};
    channel->setReadonlyUserList(&listeners);
    // The fallback to listeners applies once somebody is online. With an empty online list the
    // lookup gives null even though lis is a listener; after the next list is set, the same lookup
    // finds lis.
    EXPECT_EQ(channel->getOnlineUser("lis"), nullptr);  // nobody online
    Users users{ChannelUser::initWithName("on", 0x2), ChannelUser::initWithName("plain", 0x0)};
    channel->setOnlineUserList(&users);
    ASSERT_NE(channel->getOnlineUser("LIS"), nullptr);
    // Being found by getOnlineUser is not the same as being online: a listener is returned by the
    // lookup but fails this check.
    EXPECT_FALSE(channel->isUserOnline("lis"));
    EXPECT_TRUE(channel->isUserOnline("ON"));
    EXPECT_FALSE(channel->isUserOnline(""));
    EXPECT_EQ(channel->getOnlineUser(""), nullptr);
    EXPECT_EQ(channel->getOnlineModerators().size(), 1u);
    EXPECT_EQ(channel->getOnlineUntrustedUsers().front()->name(), "plain");
    // Muting by name also changes the role of the matching online user, 0 to 0x40 and back, so
    // both views agree.
    channel->addMutedChannelUser("plain");
    EXPECT_EQ(channel->getOnlineUser("plain")->role(), 0x40);
    channel->removeMutedChannelUser("plain");
    EXPECT_EQ(channel->getOnlineUser("plain")->role(), 0);
}

TEST(ChannelTest, StaffRemovalsIgnoreCase) {
    Tovik::getClient()->setUsername("me");
    auto channel = Channel::init();
    channel->addModerator("Mo");
    // Adding does not filter duplicates, which is why two entries are expected. Removal drops
    // every match, so one call empties the list.
    channel->addModerator("Mo");
    EXPECT_EQ(channel->getModerators().size(), 2u);
    EXPECT_TRUE(channel->isUserModerator("mO"));
    channel->removeModerator("MO");  // other letter case removes both
    EXPECT_TRUE(channel->getModerators().empty());
    EXPECT_FALSE(channel->isUserModerator("mo"));

    channel->addAdmin("Ad");
    channel->addTrusted("Tr");
    EXPECT_EQ(channel->rolesForUser("ad"), 0x80);  // offline: only the admin list counts
    channel->removeAdmin("aD");
    channel->removeTrusted("TR");
    EXPECT_FALSE(channel->isUserAdmin("ad"));
    EXPECT_FALSE(channel->isUserTrusted("tr"));

    // Adding a name that matches the client's username also gives the own user the role, whatever
    // the letter case, and removal takes it back. This is why the username is set at the top of
    // the test.
    channel->addModerator("ME");
    EXPECT_TRUE(channel->isModerator());
    channel->removeModerator("Me");
    EXPECT_FALSE(channel->isModerator());
    channel->addAdmin("me");
    EXPECT_TRUE(channel->isAdmin());
    channel->removeAdmin("mE");
    EXPECT_FALSE(channel->isAdmin());
}

TEST(ChannelTest, StaffBitsFollowOnlineUsers) {
    auto channel = Channel::init();
    Users users{ChannelUser::initWithName("mo")};
    channel->setOnlineUserList(&users);
    // A staff change reaches the user object that is already in the online list: bit 0x2 appears
    // on mo and goes away again, although no new list is set.
    channel->addModerator("MO");
    EXPECT_EQ(channel->getOnlineUser("mo")->role(), 0x2);
    channel->removeModerator("mo");
    EXPECT_EQ(channel->getOnlineUser("mo")->role(), 0);
}

TEST(ChannelTest, TrustedAnswersFromTheOnlineUserFirst) {
    auto channel = Channel::init();
    std::vector<std::string> trusted{"tru", "Alpha"};
    channel->setTrustedUsersList(&trusted);
    // The list is sorted when it is set: "tru" was passed first but comes second.
    EXPECT_EQ(channel->getTrustedUsers(), (std::vector<std::string>{"Alpha", "tru"}));
    EXPECT_TRUE(channel->isUserTrusted("TRU"));
    Users users{ChannelUser::initWithName("tru", 0)};
    channel->setOnlineUserList(&users);
    // Once tru is online with role 0, that role decides and the trusted list, which still holds
    // the name, is not used. The list answers just for users who are not online.
    EXPECT_FALSE(channel->isUserTrusted("tru"));
    channel->setTrustedUsersList(nullptr);
    EXPECT_TRUE(channel->getTrustedUsers().empty());
}

TEST(ChannelTest, OwnerBitIgnoresCase) {
    auto channel = Channel::init();
    channel->setOwner(std::string("Boss"));
    EXPECT_TRUE(channel->isUserOwner("boss"));
    // Nobody is online here, so the roles come from the stored owner name and the muted list. An
    // empty name gets no roles.
    EXPECT_EQ(channel->rolesForUser("boss"), 0x1);
    EXPECT_EQ(channel->rolesForUser(""), 0);
    channel->addMutedUserEx(MutedUserEntry::initWithUser("loud", "boss", 1));
    EXPECT_EQ(channel->rolesForUser("LOUD"), 0x40);
}

TEST(ChannelTest, OwnRolesTable) {
    Tovik::getClient()->setUsername("me");
    struct Case {
        int roles;
        int myRoles;
        bool mine, admin, moderator, muted;
    };
    for (const Case& c : {
             // A staff role cancels the mute: 0x42, 0x41 and 0xC0 lose 0x40. The trusted bit does
             // not shield in this way, so 0x44 stays as it is and the user counts as both muted
             // and trusted.
             Case{0x42, 0x02, false, false, true, false}, Case{0x40, 0x40, false, false, false, true},
             Case{0x41, 0x01, true, false, false, false}, Case{0xC0, 0x80, false, true, false, false},
             Case{0x44, 0x44, false, false, false, true}, Case{0x00, 0x00, false, false, false, false},
         }) {
        auto channel = Channel::init();
        channel->setRoles(c.roles);
        EXPECT_EQ(channel->myRoles(), c.myRoles) << c.roles;
        EXPECT_EQ(channel->isMine(), c.mine) << c.roles;
        EXPECT_EQ(channel->isAdmin(), c.admin) << c.roles;
        EXPECT_EQ(channel->isModerator(), c.moderator) << c.roles;
        EXPECT_EQ(channel->amIMuted(), c.muted) << c.roles;
        EXPECT_EQ(channel->canModerate(), c.mine || c.admin || c.moderator) << c.roles;
        EXPECT_EQ(channel->amITrusted(), c.mine || c.admin || c.moderator || (c.roles & 0x4)) << c.roles;
    }
    auto channel = Channel::init();
    // Receiving the owner bit for oneself also writes the client's username into the owner name.
    channel->setRoles(0x1);
    EXPECT_EQ(channel->owner(), "me");
    channel->setRoles(0);
    EXPECT_FALSE(channel->isMine());
    EXPECT_EQ(channel->owner(), "me");  // the owner name stays
}

TEST(ChannelTest, RoleIcon) {
    Tovik::getClient()->setUsername("me");
    auto channel = Channel::init();
    channel->setRoles(0x1);
    // Without an online status no icon is given, even to an owner.
    EXPECT_EQ(channel->imageNameForRole(), std::nullopt);  // offline
    channel->setStatus(ContactStatusOnline);
    EXPECT_EQ(channel->imageNameForRole(), "owner.png");
    channel->setRoles(0x80);
    EXPECT_EQ(channel->imageNameForRole(), "admin.png");
    channel->setRoles(0x2);
    EXPECT_EQ(channel->imageNameForRole(), "moderator.png");
    channel->setRoles(0x0);
    EXPECT_EQ(channel->imageNameForRole(), std::nullopt);
    channel->setKurat(true);
    // A user without roles gets an icon just on a Kurat channel; before setKurat the same roles
    // gave none. The trusted bit removes it again.
    EXPECT_EQ(channel->imageNameForRole(), "untrusted.png");
    channel->setRoles(0x4);
    EXPECT_EQ(channel->imageNameForRole(), std::nullopt);
}

TEST(ChannelTest, RolesOfAnAuthor) {
    auto channel = Channel::init();
    // Giving roles to a named author adds a missing author to the online list and updates the
    // owner name and staff lists to match. A second call with 0 reuses that entry despite the
    // different case, so the size stays 1, and takes the name out of the staff lists.
    channel->setRoles(0x87, "Author");
    ASSERT_NE(channel->getOnlineUser("author"), nullptr);
    EXPECT_EQ(channel->getOnlineUser("author")->role(), 0x87);
    EXPECT_EQ(channel->owner(), "Author");
    EXPECT_EQ(channel->getModerators(), std::vector<std::string>{"Author"});
    EXPECT_EQ(channel->getAdmins(), std::vector<std::string>{"Author"});
    channel->setRoles(0x0, "AUTHOR");
    EXPECT_EQ(channel->onlineUsers()->size(), 1);
    EXPECT_TRUE(channel->getModerators().empty());
    EXPECT_TRUE(channel->getAdmins().empty());
    EXPECT_TRUE(channel->getTrustedUsers().empty());
    EXPECT_EQ(channel->owner(), "Author");  // never cleared here
}

TEST(ChannelTest, ConcurrentAuthorRolesListTheAuthorOnce) {
    auto channel = Channel::init();
    std::vector<std::thread> threads;
    // Eight threads make 50 calls each for one person in two spellings. Looking up the author and
    // adding a missing one must be a single step under a lock; if two threads could both find
    // nobody and then add, the list would end with more than one entry.
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&channel, i] {
            for (int round = 0; round < 50; ++round) channel->setRoles(i % 2 ? 0x4 : 0, round % 2 ? "Ann" : "ann");
        });
    }
    // All threads must be joined before the size is read and before the channel they refer to goes
    // away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(channel->onlineUsers()->size(), 1);
}

TEST(ChannelTest, PagedBlockedAndMutedLists) {
    auto channel = Channel::init();
    kit::log::Capture capture;
    channel->addBlockedUserEx(BlockedUserEntry::initWithUser("Troll", "mod1", 10));
    auto again = BlockedUserEntry::initWithUser("troll", "mod2", 20);
    again->setReleaseTime(99);
    // A second entry for the same user, ignoring case, refreshes the block time from 10 to 20 and
    // nothing else: spelling, blocker and release time stay those of the first entry, so the 99 is
    // not taken over. The null entry after it is ignored.
    channel->addBlockedUserEx(again);
    channel->addBlockedUserEx(nullptr);
    auto held = channel->getBlockedUsersEx();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->user(), "Troll");
    EXPECT_EQ(held[0]->blockedBy(), "mod1");
    EXPECT_EQ(held[0]->timeBlocked(), 20);
    EXPECT_EQ(held[0]->releaseTime(), 0);
    EXPECT_TRUE(capture.contains("Channel: User troll already in blocked list, updating block time."));

    channel->addMutedUserEx(MutedUserEntry::initWithUser("b", "m", 1));
    channel->addMutedUserEx(MutedUserEntry::initWithUser("A", "m", 1));
    // "a" matches the entry "A", so its time moves from 1 to 5 and no third entry appears. The
    // list comes back sorted by name, which puts A before b although b was added first.
    channel->addMutedUserEx(MutedUserEntry::initWithUser("a", "m", 5));
    EXPECT_TRUE(capture.contains("Channel: User a already in muted list, updating mute time."));
    auto muted = channel->getMutedUsersEx();
    ASSERT_EQ(muted.size(), 2u);
    EXPECT_EQ(muted[0]->user(), "A");
    EXPECT_EQ(muted[0]->timeMuted(), 5);
    EXPECT_FALSE(channel->isUserMutedEx(""));
    channel->removeMutedUserEx("B");
    EXPECT_FALSE(channel->isUserMutedEx("b"));
    channel->resetMutedEx();
    channel->resetBlockedEx();
    EXPECT_TRUE(channel->getMutedUsersEx().empty());
    EXPECT_FALSE(channel->isUserBlockedEx("troll"));
}

// A channel's profile comes from the cache, and otherwise is asked for under the
// same rules as a user's.
TEST(ChannelTest, AMissingProfileIsAskedForOnlyWhereTheRulesAllow) {
    kit::log::Capture capture;
    // A request has no return value to check, so its log line serves as the evidence that it was
    // made.
    const auto asked = [&](const std::string& name) {
        return capture.contains("[TC] getChannelProfileMetaData: " + name);
    };
    auto profile = ChannelProfile::initWithContactName("cached");
    Tovik::getProfileList()->addProfile(profile, false);
    EXPECT_EQ(Channel::initWithName(std::string("cached"))->requestProfile(), profile);
    // Null means there is no cached profile at the moment; it does not tell whether a request went
    // out. Of the uncached names, news is asked for, recent is held back because it is already
    // marked as requested, and mesh is held back by the mesh flag.
    EXPECT_EQ(Channel::requestProfileFor(std::string("news")), nullptr);
    Tovik::getProfileList()->addRequestedProfile("recent", ContactTypeChannel);
    EXPECT_EQ(Channel::requestProfileFor(std::string("recent")), nullptr);
    Version::setMesh(true);
    EXPECT_EQ(Channel::requestProfileFor(std::string("mesh")), nullptr);
    Version::setMesh(false);
    EXPECT_FALSE(asked("cached"));
    EXPECT_TRUE(asked("news"));
    EXPECT_FALSE(asked("recent"));
    EXPECT_FALSE(asked("mesh"));
}

}  // namespace
}  // namespace tovik
