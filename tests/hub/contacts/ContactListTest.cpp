/*
 * Exercises ContactList through its public calls and pins down how it finds, orders, caps and
 * expires what it holds. The small factories build contacts, and names() flattens a contact vector
 * into strings so that contents and order can be compared in one assertion. GoogleTest builds a
 * new fixture, and so an empty list, for each test. The clock, the mesh setting in Version and the
 * objects reached through Tovik are static, however, and outlive a test. SetUp therefore sets the
 * clock again each time, and tests that turn mesh on turn it off before they end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/PendingCommand.h"
#include "contacts/ProfileList.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"

namespace tovik {
namespace {

std::shared_ptr<User> user(const std::string& name) { return User::initWithName(name); }
std::shared_ptr<Channel> channel(const std::string& name) { return Channel::initWithName(name); }
// The type is passed explicitly because Contact is the general class here. The tests give
// conversations names that start with "c##".
std::shared_ptr<Contact> conversation(const std::string& id) { return Contact::initWithName(id, ContactTypeConversation); }

// Keeps the order of the input. A contact without a name becomes "-" rather than being skipped, so
// the result has one entry per contact and a nameless one shows up in a failed comparison.
std::vector<std::string> names(const std::vector<std::shared_ptr<Contact>>& contacts) {
    std::vector<std::string> result;
    for (const auto& contact : contacts) result.push_back(contact->name().value_or("-"));
    return result;
}

class ContactListTest : public ::testing::Test {
protected:
    // useManualTime takes seconds since 1970, so the reference date is added to land 1e8 seconds
    // after it. Setting it before each test also undoes a clock that an earlier test moved, as
    // ChannelInvitations does.
    void SetUp() override { kit::Clock::useManualTime(kit::Clock::kReferenceDateSince1970 + 1e8); }
    ContactList list;
};

TEST_F(ContactListTest, NewListAndVersions) {
    EXPECT_EQ(list.getTimeStamp(), 0.0);
    EXPECT_TRUE(list.getContactsDirect().empty());
    EXPECT_EQ(list.getIgnores()->size(), 0);
    list.setTimeStamp(10);
    list.setTimeStamp(10);
    // The time stamp only moves forward: after 10, an equal or smaller value leaves 10 in place,
    // and 11.5 is then taken.
    list.setTimeStamp(5);
    EXPECT_EQ(list.getTimeStamp(), 10);
    list.setTimeStamp(11.5);
    EXPECT_EQ(list.getTimeStamp(), 11.5);
    EXPECT_FALSE(list.getTimeStampString().empty());
    list.updateConversationsTimestamp(7);
    // The conversations have a time stamp of their own under the same rule, so 5 after 7 is
    // ignored.
    list.updateConversationsTimestamp(5);
    EXPECT_EQ(list.conversationsTimestamp(), 7);
}

TEST_F(ContactListTest, CompareBlocks) {
    EXPECT_EQ(ContactList::getCbName()(conversation("c##AB"), Contact::initWithName(std::string("c##ab"), 1)), 0);
    // -1 shows that case is folded before comparing. By raw bytes 'B' (0x42) sorts before 'a'
    // (0x61), and the result would be positive.
    EXPECT_EQ(ContactList::getCbText()("alpha", "BETA"), -1);
    EXPECT_EQ(ContactList::getCbContactId()(user("Ann"), user("ann")), 0);
}

TEST_F(ContactListTest, LookupsByNameAndType) {
    auto ann = user("Ann");
    auto room = channel("Room");
    // Same name as the Channel above apart from case. Both must be accepted, since a duplicate is
    // judged by name and kind together, and each typed getter must return its own object.
    auto roomGroup = GroupChannel::initWithName(std::string("room"));
    auto team = Group::initWithName(std::string("team"));
    auto talk = conversation("c##xyz");
    EXPECT_TRUE(list.add(ann));
    EXPECT_TRUE(list.add(room));
    EXPECT_TRUE(list.add(roomGroup));
    EXPECT_TRUE(list.add(team));
    // Conversations enter through their own call, and the second argument becomes the
    // conversations time stamp checked next.
    list.addConversation(talk, 3);
    EXPECT_EQ(list.conversationsTimestamp(), 3);

    EXPECT_EQ(list.getUser("ANN"), ann);
    // A matching name is not enough: "ann" is held as a user, so asking for a channel gives null.
    EXPECT_EQ(list.getContact("ann", ContactTypeChannel), nullptr);
    EXPECT_EQ(list.getContact("", ContactTypeUser), nullptr);
    EXPECT_EQ(list.getChannel("ROOM"), room);
    EXPECT_EQ(list.getGroupChannel("Room"), roomGroup);
    EXPECT_EQ(list.getGroup("TEAM"), team);
    EXPECT_EQ(list.getConversation("C##XYZ"), talk);
    EXPECT_EQ(list.getContact("c##xyz", ContactTypeChannel), talk);  // only the conversations
    // find takes a contact as a pattern. The argument is a new object, and the result is the held
    // one with the equal name, not the argument.
    EXPECT_EQ(list.find(user("aNN")), ann);
    EXPECT_EQ(list.find(nullptr), nullptr);
    EXPECT_TRUE(list.hasContact(Channel::initWithName(std::string("room"))));
    EXPECT_TRUE(list.hasContactOfType<Channel>());
    EXPECT_TRUE(list.hasContactOfType<GroupChannel>());
}

TEST_F(ContactListTest, LookupsIgnoreCaseInEveryScript) {
    // The cases below refer to these names by index, so the order matters. A literal is split
    // where the next letter is a hex digit, as in "\x9f" "e", because a \x escape would otherwise
    // swallow that letter.
    const char* held[] = {
        "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1\xcf\x82",  // σοφίας
        "\xc4\xb0van",                                       // İvan
        "stra\xc3\x9f" "e", "\xd0\x96\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0", "\xe7\x8e\x8b\xe4\xbc\x9f",
        "\xef\xbc\xb7" "ang", "\xc3\x81nna", "zoe", "\xf0\x9f\x98\x80",
    };
    for (const char* name : held) ASSERT_TRUE(list.add(user(name)));
    // Pairs a spelling to look up with the held spelling it must reach. Matching needs full
    // Unicode case folding, not a letter-by-letter lowercase: "STRASSE" has seven letters and must
    // reach a held name of six. Accents and character width still count, so "anna" and "wang" find
    // nothing, and a leading part of a name is no match.
    struct Case {
        const char* asked;
        const char* found;  // nullptr: nothing
    } cases[] = {
        {"\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91\xce\xa3", held[0]},  // ΣΟΦΊΑΣ: final and capital sigma
        {"\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1\xcf\x83", held[0]},  // σοφίασ
        {"i\xcc\x87van", held[1]},                                      // i with a combining dot
        {"ivan", nullptr},
        {"\xc4\xb1van", nullptr},  // dotless ı
        {"STRASSE", held[2]},
        {"\xd0\xb6\xd0\x90\xd0\x9d\xd0\x9d\xd0\x90", held[3]},  // жАННА
        {"\xe7\x8e\x8b", nullptr},
        {"\xef\xbd\x97" "ANG", held[5]},  // full-width w
        {"wang", nullptr},
        {"\xc3\xa1NNA", held[6]},
        {"anna", nullptr},
        {"ZOE", held[7]},
        {"\xf0\x9f\x98\x80", held[8]},
    };
    for (const auto& c : cases) {
        // Adds the looked-up name to a failure message, since all the cases share the same
        // assertions.
        SCOPED_TRACE(c.asked);
        auto found = list.getUser(c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the pointer. A failure
            // ends the test, so later cases do not run.
            ASSERT_NE(found, nullptr);
            // Compares with the held spelling, which proves that a lookup leaves the stored name
            // as it was added.
            EXPECT_EQ(found->name(), c.found);
        }
    }
}

// Lookups after adds and removes in the middle of the list, and after a held
// contact is renamed in place.
TEST_F(ContactListTest, LookupsFollowAddsRemovesAndRenames) {
    // Added out of order on purpose. The list keeps itself sorted by name, so the removals of
    // "bea" and "dan" and the later insert of "bob" happen inside the sequence rather than at its
    // end.
    for (const char* name : {"dan", "bea", "ann", "cy", "eve"}) ASSERT_TRUE(list.add(user(name)));
    list.remove(list.getUser("bea"));
    list.remove(user("DAN"));  // another object equal to the held one
    EXPECT_EQ(names(list.getContactsDirect()), (std::vector<std::string>{"ann", "cy", "eve"}));
    for (const char* name : {"ann", "cy", "eve"}) EXPECT_NE(list.getUser(name), nullptr) << name;
    EXPECT_EQ(list.getUser("bea"), nullptr);
    EXPECT_EQ(list.getUser("dan"), nullptr);
    ASSERT_TRUE(list.add(user("bob")));
    EXPECT_EQ(names(list.getContactsDirect()), (std::vector<std::string>{"ann", "bob", "cy", "eve"}));

    auto eve = list.getUser("eve");
    eve->setName("zoe");  // still last in the order
    // The list is not told about the rename. Lookup must therefore go by the contact's current
    // name: a key remembered from the time of adding would still answer to "eve" and miss "zoe".
    EXPECT_EQ(list.getUser("zoe"), eve);
    EXPECT_EQ(list.getUser("eve"), nullptr);
}

// The same calls give different answers depending on the mesh setting. Without mesh, getChannel
// finds plain channels, and passing true also searches the trending ones. With mesh, it finds
// group channels, and the trending channel is no longer returned even with true.
TEST_F(ContactListTest, ChannelLookupByEdition) {
    auto crew = GroupChannel::initWithName(std::string("crew"));
    list.add(crew);
    auto hot = channel("hot");
    list.addTrendingChannel(hot);
    EXPECT_EQ(list.getChannel("crew"), nullptr);  // consumer: never a group channel
    EXPECT_EQ(list.getChannel("crew", true), nullptr);
    EXPECT_EQ(list.getChannel("hot", true), hot);
    EXPECT_EQ(list.getChannel("hot", false), nullptr);
    Version::setMesh(true);
    EXPECT_EQ(list.getChannel("crew"), crew);
    EXPECT_EQ(list.getChannel("crew", true), crew);
    EXPECT_EQ(list.getChannel("hot", true), nullptr);
    // Mesh is a static setting, so it has to be switched back for the tests that follow. The
    // checks above use EXPECT, which carries on after a failure; a failing ASSERT would return
    // before this line.
    Version::setMesh(false);
}

TEST_F(ContactListTest, FindByIdIgnoresCaseOnlyForContacts) {
    auto ann = user("ann");
    auto talk = conversation("c##Talk");
    list.add(ann);
    list.addConversation(talk, 0);
    std::string id = ann->getId();
    // Changes the case of the whole id. For a contact that must still match, while the same change
    // to a conversation's id below must not, because conversation ids are compared exactly.
    for (auto& c : id) c = static_cast<char>(toupper(c));
    EXPECT_EQ(list.findById(id), ann);
    EXPECT_EQ(list.findById(talk->getId()), talk);
    std::string talkId = talk->getId();
    for (auto& c : talkId) c = static_cast<char>(toupper(c));
    EXPECT_EQ(list.findById(talkId), nullptr);
    EXPECT_EQ(list.findById(""), nullptr);
}

TEST_F(ContactListTest, AddRefusesDuplicatesAndConversationsAndClearsSideLists) {
    // Fills the side lists with other spellings of the names added below, so that the clean-up
    // done by add is shown to ignore case.
    list.addIgnore("ANN");
    list.addBlockedChannel("ROOM");
    auto trending = channel("room");
    trending->setStatus(ContactStatusOnline);
    list.addTrendingChannel(trending);
    auto added = channel("Room");
    // Set online so that the offline status checked later must come from adding the channel.
    added->setStatus(ContactStatusOnline);

    EXPECT_TRUE(list.add(user("ann")));
    EXPECT_FALSE(list.isIgnored("ann"));
    EXPECT_FALSE(list.add(user("ANN")));
    EXPECT_TRUE(list.add(Channel::initWithName(std::string("ann"))));  // same name, other kind
    EXPECT_TRUE(list.add(added));
    EXPECT_FALSE(list.isChannelBlocked("room"));
    EXPECT_EQ(list.getTrendingChannels()->size(), 0);
    EXPECT_EQ(added->status(), ContactStatusOffline);

    // The capture has to exist before the call whose log output it is to see.
    kit::log::Capture capture;
    // The object is built as a Channel, yet add refuses it as a conversation. The object's class
    // alone therefore does not decide.
    EXPECT_FALSE(list.add(channel("c##abc")));
    EXPECT_TRUE(capture.contains("[CL] WTF trying to add a conversation to our list"));
    EXPECT_EQ(names(list.getContactsDirect()), (std::vector<std::string>{"ann", "ann", "Room"}));
    EXPECT_EQ(list.getUserCount(), 1);
    // The two channels are "ann" and "Room". The user "ann" is counted separately, although it
    // shares a name with one of them.
    EXPECT_EQ(list.getChannelCount(), 2);
}

TEST_F(ContactListTest, RemoveDropsInvitationsAndProfilesButTheOwn) {
    // Differs from the contact "me" below only in case, so the rule that protects the user's own
    // profile must ignore case as well.
    Tovik::getClient()->setUsername("Me");
    auto pal = user("pal");
    auto palProfile = UserProfile::initWithContactName("pal");
    pal->setProfile(palProfile);
    Tovik::getProfileList()->addProfile(palProfile, false);
    auto me = user("me");
    auto myProfile = UserProfile::initWithContactName("me");
    me->setProfile(myProfile);
    Tovik::getProfileList()->addProfile(myProfile, false);
    list.add(pal);
    list.add(me);
    list.addIncomingContactInvite(ContactInvitation::initWithCode("c1", kit::Clock::nowSinceReferenceDate(), std::string("stranger")));
    list.addIncomingContactInvite(ContactInvitation::initWithCode("c2", kit::Clock::nowSinceReferenceDate(), std::string("PAL2")));
    // The fourth argument is the invited user. Both invitations go to the contact "pal" in other
    // spellings, and removing that contact takes just one of them, leaving a count of 1.
    list.addOutgoingChannelInvite(ChannelInvitation::initWithChannel("r1", std::nullopt, std::nullopt, std::string("Pal"), 0));
    list.addOutgoingChannelInvite(ChannelInvitation::initWithChannel("r2", std::nullopt, std::nullopt, std::string("PAL"), 0));

    EXPECT_TRUE(list.remove(pal));
    EXPECT_EQ(list.getUser("pal"), nullptr);
    EXPECT_EQ(Tovik::getProfileList()->getUserProfile("pal"), nullptr);
    EXPECT_EQ(list.getOutgoingChannelInviteCount(), 1);  // only the first goes
    EXPECT_TRUE(list.remove(me));
    EXPECT_EQ(Tovik::getProfileList()->getUserProfile("me"), myProfile);
    // Removing a contact that is not held also returns true, so the result does not tell whether
    // something was removed.
    EXPECT_TRUE(list.remove(user("nobody")));

    auto talk = conversation("c##t");
    list.addConversation(talk, 0);
    // remove also accepts a conversation, and a separate object with the same name is enough to
    // drop the held one.
    list.remove(conversation("c##t"));
    EXPECT_TRUE(list.getAllConversations().empty());
}

TEST_F(ContactListTest, TypedListsAndStatuses) {
    auto ann = user("ann");
    auto room = channel("room");
    auto team = Group::initWithName(std::string("team"));
    auto crew = GroupChannel::initWithName(std::string("crew"));
    for (const auto& contact : std::vector<std::shared_ptr<Contact>>{ann, room, team, crew}) {
        contact->setStatus(ContactStatusOnline);
        list.add(contact);
    }
    auto talk = conversation("c##t");
    talk->setStatus(ContactStatusOnline);
    list.addConversation(talk, 0);
    room->setPendingCommand(PendingCommand::initWithCommand("images"));
    ann->setPendingMessagesCount(2);

    // getChannels covers channels, groups and group channels, sorted together by name. Only users
    // are left out, and the conversation is absent because it is kept apart from the contacts.
    EXPECT_EQ(names(list.getChannels()->getArray()), (std::vector<std::string>{"crew", "room", "team"}));
    EXPECT_EQ(names(list.getUsers()->getArray()), (std::vector<std::string>{"ann"}));
    EXPECT_EQ(list.getContactsQueue()->size(), 4);
    auto copies = list.getContactsCopy()->getArray();
    ASSERT_EQ(copies.size(), 4u);
    // Different pointers show that the copy holds new contact objects, not shared ones.
    EXPECT_NE(copies[0], list.getContactsDirect()[0]);
    EXPECT_EQ(names(list.getGroupObjects()), (std::vector<std::string>{"team"}));
    // What counts as a group object depends on the mesh setting: the Group "team" without it, the
    // GroupChannel "crew" with it.
    Version::setMesh(true);
    EXPECT_EQ(names(list.getGroupObjects()), (std::vector<std::string>{"crew"}));
    Version::setMesh(false);
    // Only "room" has a pending command. The pending messages of "ann" do not make her a pending
    // contact; they are counted by the next call instead.
    EXPECT_EQ(names(list.getPendingContacts()->getArray()), (std::vector<std::string>{"room"}));
    EXPECT_EQ(list.getPendingMessagesCountWithType(ContactTypeUser), 2);

    // Despite the name, this also puts channels, group channels and conversations offline.
    list.resetUsersStatuses();
    EXPECT_EQ(ann->status(), ContactStatusOffline);
    EXPECT_EQ(room->status(), ContactStatusOffline);
    EXPECT_EQ(crew->status(), ContactStatusOffline);
    EXPECT_EQ(talk->status(), ContactStatusOffline);
    EXPECT_EQ(team->status(), ContactStatusOnline);  // groups keep theirs
}

// reset divides the state in two. Contacts, ignored and muted users and blocked channels survive,
// while trending channels, invitations and crosslinks are dropped.
TEST_F(ContactListTest, ResetKeepsContactsIgnoresAndBlockedChannels) {
    list.add(user("ann"));
    list.addIgnore("troll");
    list.addMuted("loud");
    list.addBlockedChannel("spam");
    list.addTrendingChannel(channel("hot"));
    list.addIncomingChannelInvite(ChannelInvitation::initWithChannel("r", std::string("x"), std::nullopt, std::nullopt, 0));
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("o1", 0));
    list.addCrosslink(Crosslink::create("link", std::nullopt, std::nullopt));
    // Makes sure the crosslink is really held, so that the null after reset means it was dropped
    // and not that it was never there.
    ASSERT_NE(list.getCrosslink("LINK"), nullptr);
    list.reset();
    EXPECT_NE(list.getUser("ann"), nullptr);
    EXPECT_TRUE(list.isIgnored("troll"));
    EXPECT_TRUE(list.isUserMuted("loud"));
    EXPECT_TRUE(list.isChannelBlocked("spam"));
    EXPECT_EQ(list.getTrendingChannels()->size(), 0);
    EXPECT_EQ(list.getIncomingChannelInvites()->size(), 0);
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 0);
    EXPECT_EQ(list.getCrosslink("link"), nullptr);
}

TEST_F(ContactListTest, EchoNames) {
    // Only the whole name counts, in either case: "echo2" begins with an echo name but is none. A
    // missing name is simply false.
    for (auto [name, echo] : std::vector<std::pair<std::optional<std::string>, bool>>{
             {std::string("ECHO"), true}, {std::string("Voices"), true}, {std::string("echo2"), false}, {std::nullopt, false}}) {
        EXPECT_EQ(ContactList::isEchoName(name), echo) << name.value_or("nil");
    }
}

// ---- Invitations ------------------------------------------------------------------------

TEST_F(ContactListTest, ChannelInvitations) {
    // The arguments after the channel are the inviting user, the password hash, the invited user
    // and the time, as the JSON checks below show.
    auto invite = ChannelInvitation::initWithChannel("Room", std::string("ann"), std::string("ph"), std::nullopt, 0);
    list.addIncomingChannelInvite(invite);
    // Same channel in another case, so it is a duplicate even with another inviter and time. The
    // first invitation stays and is not updated.
    list.addIncomingChannelInvite(ChannelInvitation::initWithChannel("ROOM", std::string("bob"), std::nullopt, std::nullopt, 5));
    EXPECT_EQ(list.getIncomingChannelInvites()->size(), 1);
    // Carries only a channel name, which is all that matching an incoming invitation needs.
    auto probe = ChannelInvitation::initWithChannel("room", std::nullopt, std::nullopt, std::nullopt, 0);
    EXPECT_EQ(list.getIncomingChannelInvite(probe), invite);
    EXPECT_TRUE(list.hasIncomingChannelInvite(probe));

    // Writing to JSON stamps the invitation with the current time. It was created with 0, so
    // 1234.5 can only come from this clock setting.
    kit::Clock::useManualTime(1234.5);
    auto json = list.incomingChannelInvitesToJson();
    ASSERT_EQ(json.size(), 1u);
    EXPECT_EQ(json[0], (nlohmann::json{{"channelname", "Room"}, {"invitedby", "ann"}, {"passwordhash", "ph"}, {"ts", 1234.5}}));
    EXPECT_EQ(invite->timeStamp(), 1234.5);  // the held invitation keeps the time
    list.removeIncomingChannelInvite(probe);
    EXPECT_FALSE(list.hasIncomingChannelInvite(probe));

    // The second character selects the invited user: r1 and r3 go to "Ann", r2 to "other".
    for (const char* room : {"r1", "r2", "r3"})
        list.addOutgoingChannelInvite(ChannelInvitation::initWithChannel(room, std::nullopt, std::nullopt, std::string(room[1] == '2' ? "other" : "Ann"), 0));
    EXPECT_EQ(list.indexOfOutgoingChannelInvite("ANN"), 0);
    EXPECT_EQ(list.indexOfOutgoingChannelInvite("nobody"), kNotFound);
    EXPECT_EQ(list.getOutgoingChannelInvite("other")->channelName(), "r2");
    // An outgoing invitation without a password hash is written with an empty string, not with the
    // key left out.
    EXPECT_EQ(list.outgoingChannelListToJson()[0], (nlohmann::json{{"channelname", "r1"}, {"passwordhash", ""}, {"userinvited", "Ann"}}));
    EXPECT_TRUE(list.extractOutgoingChannelInvitations("nobody").empty());
    // Extracting takes every invitation for the user out of the list and returns them in their
    // held order. Of r1, r2 and r3 it returns r1 and r3, and only r2 remains.
    auto extracted = list.extractOutgoingChannelInvitations("aNN");
    ASSERT_EQ(extracted.size(), 2u);
    EXPECT_EQ(extracted[1]->channelName(), "r3");
    EXPECT_EQ(list.getOutgoingChannelInviteCount(), 1);
    EXPECT_FALSE(list.hasOutgoingChannelInvite("ann"));
}

TEST_F(ContactListTest, OutgoingContactInvitationUses) {
    auto invite = ContactInvitation::initWithCode("Code1", 10);
    // Two uses: the first removal returns the invitation, lowers the count to 1 and keeps it in
    // the list. The second returns it again and really removes it, and the third finds nothing and
    // returns null.
    invite->setRemaining(2);
    list.addOutgoingContactInvite(invite);
    // Equal to "Code1" apart from case, so it is not added. That is why the count is 2 after three
    // adds.
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("code1", 20));
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("later", 30));
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 2);
    EXPECT_EQ(list.indexOfOutgoingContactInvite("CODE1"), 1);  // newest first
    kit::log::Capture capture;
    EXPECT_EQ(list.getOutgoingContactInvite("none"), nullptr);
    EXPECT_TRUE(capture.contains("getOutgoingContactInvite: none not found"));
    EXPECT_EQ(list.removeOutgoingContactInvite("code1"), invite);
    EXPECT_EQ(invite->remaining(), 1);
    EXPECT_TRUE(list.hasOutgoingContactInvite("code1"));
    EXPECT_EQ(list.removeOutgoingContactInvite("code1"), invite);
    EXPECT_FALSE(list.hasOutgoingContactInvite("code1"));
    EXPECT_EQ(list.removeOutgoingContactInvite("code1"), nullptr);
    EXPECT_EQ(list.outgoingContactInviteListToJson(), (nlohmann::json::array({{{"code", "later"}, {"timestamp", 30.0}, {"remaining", 0}}})));
}

TEST_F(ContactListTest, IncomingContactInvitations) {
    list.add(user("friend"));
    double now = kit::Clock::nowSinceReferenceDate();
    // The inviter is already a contact, in another case, so the invitation is refused and the
    // count stays 0.
    list.addIncomingContactInvite(ContactInvitation::initWithCode("f1", now, std::string("FRIEND")));
    EXPECT_EQ(list.getIncomingContactInviteCount(), 0);
    list.addIncomingContactInvite(ContactInvitation::initWithCode("a1", now - 5, std::string("ann")));
    list.addIncomingContactInvite(ContactInvitation::initWithCode("b1", now, std::string("bob")));
    list.addIncomingContactInvite(ContactInvitation::initWithCode("e1", now, std::string("")));
    EXPECT_EQ(list.getIncomingContactInviteCount(), 3);
    EXPECT_EQ(list.getIncomingContactInvite("A1")->username(), "ann");
    EXPECT_EQ(list.incomingContactInvitesToJson().size(), 2u);  // no inviting user: not written
    EXPECT_EQ(list.removeIncomingContactInviteByUsername("BOB")->inviteCode(), "b1");
    EXPECT_EQ(list.removeIncomingContactInviteByCode("a1")->inviteCode(), "a1");
    EXPECT_EQ(list.removeIncomingContactInviteByCode("a1"), nullptr);
}

// The cap keeps the newest invitations, and an invitation refused as already a
// contact's costs nothing.
TEST_F(ContactListTest, ContactInvitationCapDropsTheOldest) {
    double now = kit::Clock::nowSinceReferenceDate();
    // The times rise with i, so o0 is the oldest. The adds reach 201 without dropping one. The
    // next add brings in "newest" and drops o0, which leaves 201 again, and the clean-up then
    // trims to 200 by dropping o1.
    for (int i = 0; i < 201; ++i)
        list.addOutgoingContactInvite(ContactInvitation::initWithCode("o" + std::to_string(i), now - 1000 + i));
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 201);
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("newest", now));
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 201);
    EXPECT_TRUE(list.hasOutgoingContactInvite("newest"));
    EXPECT_FALSE(list.hasOutgoingContactInvite("o0"));
    EXPECT_TRUE(list.hasOutgoingContactInvite("o1"));
    list.cleanupOutgoingContactInvites();
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 200);
    EXPECT_FALSE(list.hasOutgoingContactInvite("o1"));
    EXPECT_TRUE(list.hasOutgoingContactInvite("newest"));

    list.add(user("pal"));
    // The invitations share one inviting user but have different codes, and all 201 are held. The
    // user name alone does not make an incoming invitation a duplicate.
    for (int i = 0; i < 201; ++i)
        list.addIncomingContactInvite(ContactInvitation::initWithCode("i" + std::to_string(i), now - 1000 + i, std::string("u")));
    list.addIncomingContactInvite(ContactInvitation::initWithCode("p", now, std::string("pal")));
    EXPECT_EQ(list.getIncomingContactInviteCount(), 201);
    EXPECT_TRUE(list.hasIncomingContactInvite("i0"));  // the refused add dropped nothing
}

TEST_F(ContactListTest, ContactInvitationExpiry) {
    double now = kit::Clock::nowSinceReferenceDate();
    // An invitation exactly at the maximum age is kept; one second more is too old. After the
    // clean-up only "edge" is left of the three.
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("edge", now - ContactList::kContactInviteMaxAge));
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("old1", now - ContactList::kContactInviteMaxAge - 1));
    list.addOutgoingContactInvite(ContactInvitation::initWithCode("old2", now - ContactList::kContactInviteMaxAge - 2));
    list.cleanupOutgoingContactInvites();
    EXPECT_EQ(list.getOutgoingContactInviteCount(), 1);
    EXPECT_TRUE(list.hasOutgoingContactInvite("edge"));

    list.addIncomingContactInvite(ContactInvitation::initWithCode("fresh", now, std::string("later")));
    list.addIncomingContactInvite(ContactInvitation::initWithCode("stale", now - ContactList::kContactInviteMaxAge - 1, std::string("x")));
    // "later" becomes a contact after the invitation was accepted into the list. That invitation
    // must be gone after the clean-up although it is recent, while "stale" goes because of its
    // age.
    list.add(user("LATER"));
    kit::Clock::advance(1);
    list.cleanupIncomingContactInvites();
    EXPECT_EQ(list.getIncomingContactInviteCount(), 0);
}

// ---- Ignored, muted, blocked, trending ----------------------------------------------------

TEST_F(ContactListTest, IgnoreList) {
    list.addIgnore("zed");
    // Another spelling of a held name adds nothing, and the first spelling is the one kept. The
    // same holds inside a batch, where "BOB" after "bob" is dropped.
    list.addIgnore("ZED");
    list.addIgnores({"bob", "Alpha", "BOB"});
    EXPECT_EQ(list.getIgnores()->getArray(), (std::vector<std::string>{"Alpha", "bob", "zed"}));
    EXPECT_TRUE(list.isIgnored("ALPHA"));
    EXPECT_TRUE(list.removeIgnore("Zed"));
    // The result tells whether a name was removed, so a second attempt gives false.
    EXPECT_FALSE(list.removeIgnore("zed"));
    list.removeIgnores({"alpha", "BOB"});
    EXPECT_EQ(list.getIgnores()->size(), 0);
}

TEST_F(ContactListTest, MutedListIsExactAndCapped) {
    list.addMuted("Loud");
    EXPECT_TRUE(list.isUserMuted("Loud"));
    // Unlike ignored users and blocked channels, muted users are compared with case.
    EXPECT_FALSE(list.isUserMuted("loud"));
    EXPECT_FALSE(list.removeMuted("loud"));
    std::vector<std::string> many;
    // With "Loud" already held, these 1000 names make 1001, one over the cap. The earliest entry
    // gives way, so "Loud" goes and m0 stays.
    for (int i = 0; i < 1000; ++i) many.push_back("m" + std::to_string(i));
    list.addMutedUsers(many);
    EXPECT_EQ(list.getMutedUsers()->size(), 1000);
    EXPECT_FALSE(list.isUserMuted("Loud"));  // the first muted went
    EXPECT_TRUE(list.isUserMuted("m0"));
    list.removeMutedUsers({"m0", "m1"});
    EXPECT_EQ(list.getMutedUsers()->size(), 998);
    list.resetMutedUsers();
    EXPECT_EQ(list.getMutedUsers()->size(), 0);
}

TEST_F(ContactListTest, BlockedChannelsCapAndStoredOrder) {
    list.addBlockedChannel("zulu");
    list.addBlockedChannel("Alpha");
    list.addBlockedChannel("ZULU");  // held: only a position is spent
    auto held = list.getBlockedChannels()->getArray();
    ASSERT_EQ(held.size(), 2u);
    // The array is sorted by name, while position records the order of blocking. "zulu" came first
    // and has the lower position, although it stands second here.
    EXPECT_EQ(held[0]->name, "Alpha");
    EXPECT_EQ(held[1]->position + 1, held[0]->position);
    // The JSON follows position, not name, so reading it from front to back gives the order in
    // which the channels were blocked.
    EXPECT_EQ(list.blockedChannelsToJson(), (nlohmann::json::array({{{"name", "zulu"}}, {{"name", "Alpha"}}})));
    // 2 held plus 98 makes exactly 100, the cap. The next add must push out the entry with the
    // lowest position, "zulu", and not the first by name.
    for (int i = 0; i < 98; ++i) list.addBlockedChannel("ch" + std::to_string(i));
    EXPECT_EQ(list.getBlockedChannels()->size(), 100);
    // The quote and the backslash need escaping in JSON text. The name read back from the JSON
    // value must equal the one added, without extra escapes.
    list.addBlockedChannel("a\"quote\\d");
    EXPECT_EQ(list.getBlockedChannels()->size(), 100);
    EXPECT_FALSE(list.isChannelBlocked("zulu"));  // the first blocked went
    EXPECT_TRUE(list.isChannelBlocked("A\"QUOTE\\d"));
    EXPECT_EQ(list.blockedChannelsToJson().back()["name"], "a\"quote\\d");
    list.removeBlockedChannel("ALPHA");
    EXPECT_FALSE(list.isChannelBlocked("alpha"));
    // Created only now, so the text it finds comes from showBlockedChannels and not from the
    // changes above.
    kit::log::Capture capture;
    list.showBlockedChannels();
    EXPECT_TRUE(capture.contains("Blocked Channels: "));
}

TEST_F(ContactListTest, TrendingChannels) {
    auto hot = channel("Hot");
    EXPECT_TRUE(list.addTrendingChannel(hot));
    EXPECT_FALSE(list.addTrendingChannel(channel("hot")));
    EXPECT_EQ(list.getTrendingChannel("HOT"), hot);
    auto other = channel("hot");
    other->setStatus(ContactStatusOnline);
    // An equal channel is enough to remove the held one, and the object passed in is the one set
    // offline.
    list.removeTrendingChannel(other);
    EXPECT_EQ(other->status(), ContactStatusOffline);
    EXPECT_EQ(list.getTrendingChannel("hot"), nullptr);

    list.add(Channel::initWithName(std::string("ADDED")));
    auto online = channel("online");
    auto added = channel("added");
    auto offline = channel("offline");
    for (const auto& c : {online, added, offline}) list.addTrendingChannel(c);
    online->setStatus(ContactStatusOnline);
    added->setStatus(ContactStatusOnline);
    // A trending channel stays only if it is online and not among the contacts. "added" is online
    // but matches the contact "ADDED", and "offline" was never set online, so just "online" is
    // left.
    list.removeTrendingDisconnectedChannels();
    // Compares shared pointers, so the very same object must remain, not a copy with the same
    // name.
    EXPECT_EQ(list.getTrendingChannels()->getArray(), (std::vector<std::shared_ptr<Channel>>{online}));
    list.removeAllTrendingChannels();
    EXPECT_EQ(list.getTrendingChannels()->size(), 0);
}

}  // namespace
}  // namespace tovik
