/*
 * Pins down the behaviour of a single Contact: presence and capability queries, display texts, ids
 * and equality, sort orders, and the copying of fields between contacts. Two notions of identity
 * run through the tests. The id is a hash of a kind prefix and the lower-cased name and decides
 * equality, whereas sameness compares the kind and the name itself. Sorting by name relies on a
 * key derived from the name, which has to follow every rename, while an id once taken from a name
 * stays. Most tests build their contacts from scratch, so defaults such as the offline status
 * matter to the expected results.
 */
#include "contacts/Contact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "contacts/Channel.h"
#include "contacts/PendingCommand.h"
#include "contacts/User.h"
#include "contacts/UserProfile.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// The three presence queries aren't complements of each other. Status 5 is neither online nor
// offline to any of them, and status 6 counts as online for isOnline but as offline for the two
// static checks.
TEST(ContactStatus, TableOfPresence) {
    struct Row {
        int status;
        const char* key;
        bool online, hasOnline, hasOffline;
    };
    const Row rows[] = {
        {0, "status_offline", false, false, true},   {1, "status_available", true, true, false},
        {2, "status_busy", true, true, false},       {3, "status_away", true, true, false},
        {4, "status_headphones", true, true, false}, {5, "status_connecting", false, false, false},
        {6, "status_standby", true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        auto contact = Contact::initWithName("bob", ContactTypeUser);
        contact->setStatus(row.status);
        EXPECT_EQ(contact->getStatusName(), row.key);
        EXPECT_EQ(contact->isOnline(), row.online);
        EXPECT_EQ(Contact::hasOnlineStatus(row.status), row.hasOnline);
        EXPECT_EQ(Contact::hasOfflineStatus(row.status), row.hasOffline);
    }
    // Values just outside 0 to 6 are stored without complaint, yet they have no name and don't
    // count as online.
    for (int status : {-1, 7, 100}) {
        auto contact = Contact::initWithName("bob", ContactTypeUser);
        contact->setStatus(status);
        EXPECT_EQ(contact->getStatusName(), std::nullopt);
        EXPECT_FALSE(contact->isOnline());
    }
}

// Text fields that were never set are absent rather than empty. Tunnelling and messaging are on
// from the start, so code that wants them off has to say so.
TEST(ContactStatus, FreshContactDefaults) {
    auto contact = Contact::initWithContactType(ContactTypeChannel);
    EXPECT_EQ(contact->cType(), ContactTypeChannel);
    EXPECT_EQ(contact->status(), ContactStatusOffline);
    EXPECT_EQ(contact->name(), std::nullopt);
    EXPECT_EQ(contact->fullName(), std::nullopt);
    EXPECT_EQ(contact->locations(), nullptr);
    EXPECT_EQ(contact->pendingCommand(), nullptr);
    EXPECT_EQ(contact->imageSupport(), 0);
    EXPECT_TRUE(contact->isTunnelEnabled());
    EXPECT_FALSE(contact->isEcho());
    EXPECT_TRUE(contact->shouldMessage());
    EXPECT_EQ(contact->requestProfile(), nullptr);
}

TEST(ContactStatus, FeatureBitsAndCodecs) {
    struct Row {
        int flags;
        bool offlineAlerts, offlineAudio, sendLocation, voiceEncryption;
    };
    // Each query reads one bit of its own: 0x1, 0x2, 0x8 and 0x10. The row with 0x4 sets a bit
    // that none of the four may react to, and 0x1f sets them all together.
    const Row rows[] = {
        {0x0, false, false, false, false}, {0x1, true, false, false, false},
        {0x2, false, true, false, false},  {0x4, false, false, false, false},
        {0x8, false, false, true, false},  {0x10, false, false, false, true},
        {0x1f, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        auto contact = Contact::initWithName("bob", ContactTypeUser);
        contact->setFeatureFlags(row.flags);
        EXPECT_EQ(contact->supportsOfflineAlerts(), row.offlineAlerts);
        EXPECT_EQ(contact->supportsOfflineAudio(), row.offlineAudio);
        EXPECT_EQ(contact->supportsSendLocation(), row.sendLocation);
        EXPECT_EQ(contact->supportsVoiceEncryption(), row.voiceEncryption);
    }
    auto contact = Contact::initWithName("bob", ContactTypeUser);
    // No codec counts as supported until a mask has been set.
    EXPECT_FALSE(contact->isCodecSupported(4));
    contact->setCodecs(0x5);
    EXPECT_EQ(contact->codecMask(), 0x5);
    EXPECT_TRUE(contact->isCodecSupported(1));
    EXPECT_FALSE(contact->isCodecSupported(2));
    EXPECT_TRUE(contact->isCodecSupported(4));
    // One shared bit is enough. The mask 0x5 and the argument 6 have bit 4 in common, so the
    // answer is true, while 5 and 2 share nothing and give false above.
    EXPECT_TRUE(contact->isCodecSupported(6));
}

TEST(ContactStatus, PlatformNames) {
    const std::pair<int, const char*> rows[] = {
        {0x1, "Desktop"},       {0x2, "Mobile"},  {0x10000, "Windows"},
        {0x20000, "Blackberry"}, {0x40000, "Android"}, {0x80000, "iOS"},
        {0x100000, "Radio Gateway"}, {0, "???"}, {0x80002, "???"}, {0x4, "???"},
    };
    for (const auto& [bits, text] : rows) {
        auto contact = Contact::initWithName("bob", ContactTypeUser);
        contact->setPlatform(bits);
        EXPECT_EQ(contact->platformString(), text) << bits;
    }
}

// Stored forms write 0/0 for "no position"; every other position is one, also
// those south of the equator and west of Greenwich.
TEST(ContactStatus, HasLocationForEveryPositionButZeroZero) {
    // The last two rows have one coordinate at exactly zero, which must still count as a position.
    const struct {
        float latitude, longitude;
        bool has;
    } rows[] = {
        {0, 0, false},  {-33.4f, -70.6f, true}, {48.1f, 11.6f, true},
        {0, -0.1f, true}, {-0.1f, 0, true},
    };
    for (const auto& row : rows) {
        auto contact = Contact::initWithName("bob", ContactTypeUser);
        contact->setLatitude(row.latitude);
        contact->setLongitude(row.longitude);
        EXPECT_EQ(contact->hasLocation(), row.has) << row.latitude << "/" << row.longitude;
    }
}

// The full name wins over the name, and an empty full name is treated like a missing one. When
// both are empty the result is an empty string.
TEST(ContactText, DisplayNameAndDescription) {
    auto contact = Contact::initWithName("bob", ContactTypeUser);
    EXPECT_EQ(contact->displayName(), "bob");
    contact->setFullName("Bob Builder");
    EXPECT_EQ(contact->displayName(), "Bob Builder");
    contact->setFullName("");
    contact->setName("");
    EXPECT_EQ(contact->displayName(), "");

    // A group channel describes itself as a group, so the text alone can't tell those two kinds
    // apart. The status part reads offline because new contacts start that way.
    const std::pair<int, const char*> rows[] = {
        {ContactTypeUser, "user news - status_offline"},
        {ContactTypeChannel, "channel news - status_offline"},
        {ContactTypeGroup, "group news - status_offline"},
        {ContactTypeGroupChannel, "group news - status_offline"},
        {ContactTypeConversation, "conversation news - status_offline"},
    };
    for (const auto& [type, text] : rows) {
        EXPECT_EQ(Contact::initWithName("news", type)->toString(), text);
    }
}

// The name from the profile stands in only for a user that has no full name. A channel given the
// same profile keeps showing its own name.
TEST(ContactText, DisplayNameFallsBackToProfileOutsideEnterprise) {
    auto profile = std::make_shared<UserProfile>();
    profile->setUserFullName("Robert");
    auto user = User::initWithName("bob");
    user->setProfile(profile);
    EXPECT_EQ(user->displayName(), "Robert");

    auto channel = Contact::initWithName("news", ContactTypeChannel);
    channel->setProfile(profile);
    EXPECT_EQ(channel->displayName(), "news");

    // This switch is static and affects every contact in the process, so it has to be set back
    // before the test ends or later tests would run with it on. The check in between is an EXPECT,
    // which lets the reset run even when it fails.
    Version::setMesh(true);
    EXPECT_EQ(user->displayName(), "bob");
    Version::setMesh(false);
}

// Users and conversations hash the bare name and so share an id, as groups and group channels do
// through a common prefix. Lower-casing has to cover letters outside ASCII too, as the last row
// shows.
TEST(ContactIdentity, IdsAreMd5OfPrefixAndLowerCasedName) {
    const struct {
        const char* name;
        int type;
        const char* hashed;
    } rows[] = {
        {"Bob", ContactTypeUser, "bob"},
        {"bob", ContactTypeUser, "bob"},
        {"Bob", ContactTypeConversation, "bob"},
        {"Bob", ContactTypeChannel, "channel\\bob"},
        {"Bob", ContactTypeGroup, "group\\bob"},
        {"Bob", ContactTypeGroupChannel, "group\\bob"},
        {"ÄRGER", ContactTypeUser, "ärger"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto contact = Contact::initWithName(row.name, row.type);
        std::string expected = StringHelper::md5hex(row.hashed);
        EXPECT_EQ(contact->getId(), expected);
        EXPECT_EQ(contact->cId(), expected);
        EXPECT_EQ(Contact::generateId(std::string(row.name), row.type), expected);
    }
    // The rows above compute their expectation with the same hash helper, so they wouldn't notice
    // if its output changed. This literal digest would.
    EXPECT_EQ(Contact::generateId(std::string("bob"), ContactTypeUser),
              "9f9d51bc70ef21ca5c14f307980a29d8");
}

TEST(ContactIdentity, RenameKeepsTheFirstId) {
    auto contact = Contact::initWithName("bob", ContactTypeUser);
    // Asking for the id before the rename matters, as the test is about an id that has already
    // been derived. "alice" then still equals a new contact called "BOB", because equality looks
    // at ids.
    std::string id = contact->getId();
    contact->setName("alice");
    EXPECT_EQ(contact->getId(), id);
    EXPECT_TRUE(contact->equals(Contact::initWithName("BOB", ContactTypeUser)));
}

TEST(ContactIdentity, EqualityByIdSamenessByKindAndName) {
    auto user = Contact::initWithName("Bob", ContactTypeUser);
    auto conversation = Contact::initWithName("bob", ContactTypeConversation);
    auto channel = Contact::initWithName("bob", ContactTypeChannel);
    auto group = Contact::initWithName("bob", ContactTypeGroup);
    auto groupChannel = Contact::initWithName("BOB", ContactTypeGroupChannel);

    // Equal contacts must also hash alike, or hashed containers would treat them as different.
    // isSame is stricter and separates the user from the conversation by kind.
    EXPECT_TRUE(user->equals(conversation));
    EXPECT_TRUE(user->isEqual(*conversation));
    EXPECT_EQ(user->hash(), conversation->hash());
    EXPECT_FALSE(user->isSame(conversation));
    EXPECT_FALSE(user->equals(channel));
    EXPECT_TRUE(group->equals(groupChannel));
    EXPECT_FALSE(group->isSame(groupChannel));
    EXPECT_TRUE(user->isSame(Contact::initWithName("BOB", ContactTypeUser)));
    EXPECT_TRUE(user->isSame(user));
    // Comparing with null is allowed and gives false.
    EXPECT_FALSE(user->equals(nullptr));
    EXPECT_FALSE(user->isSame(nullptr));
}

// Every contact without a name has the id of the prefix alone; that id stays (a
// stored row may hold it), but it is not kept, and such contacts equal only
// themselves.
TEST(ContactIdentity, NamelessContactsAreEqualOnlyToThemselves) {
    // Must exist before the first getId call, because the message about the missing name is looked
    // for in what it records.
    kit::log::Capture capture;
    auto first = Contact::initWithContactType(ContactTypeUser);
    auto second = Contact::initWithContactType(ContactTypeUser);
    auto empty = Contact::initWithName("", ContactTypeUser);
    EXPECT_EQ(first->getId(), StringHelper::md5hex(""));
    EXPECT_EQ(Contact::initWithContactType(ContactTypeChannel)->getId(),
              StringHelper::md5hex("channel\\"));
    EXPECT_EQ(empty->getId(), first->getId());
    EXPECT_TRUE(capture.contains("Contact: getID: nil name"));

    EXPECT_TRUE(first->equals(first));
    EXPECT_FALSE(first->equals(second));
    EXPECT_FALSE(first->equals(empty));
    // Checked in both directions, since equality has to be symmetric and either side may be the
    // one without a name.
    EXPECT_FALSE(empty->equals(first));

    // The contact was asked for its id while it had no name. That answer must not stick: once
    // named, it gets the id of "bob" and equals other contacts of that name.
    first->setName("Bob");
    EXPECT_EQ(first->getId(), StringHelper::md5hex("bob"));
    EXPECT_TRUE(first->equals(User::initWithName("bob")));
}

TEST(ContactIdentity, NameComparisons) {
    // The results are exactly -1, 0 and 1, not just negative or positive, and other tests here
    // rely on that. A missing name compares like an empty one.
    EXPECT_EQ(Contact::compareNames(std::string("abc"), std::string("ABD")), -1);
    EXPECT_EQ(Contact::compareNames(std::string("B"), std::string("a")), 1);
    EXPECT_EQ(Contact::compareNames(std::nullopt, std::string("")), 0);
    EXPECT_TRUE(Contact::isSameName(std::string("Bob"), std::string("bOB")));
    EXPECT_FALSE(Contact::isSameName(std::string("Bob"), std::nullopt));
    EXPECT_TRUE(Contact::initWithName("Bob", 0)->isSameName(std::string("BOB")));

    // The prefix has to stand at the very start of the name. On its own it is already enough, but
    // without its first character it no longer matches.
    const std::string& prefix = TovikProtocol::snPrefix();
    EXPECT_TRUE(Contact::isSnName(prefix));
    EXPECT_TRUE(Contact::isSnName(std::string("VozuDove17")));
    EXPECT_FALSE(Contact::isSnName(prefix.substr(1)));
    EXPECT_FALSE(Contact::isSnName(std::string("xvozudove")));
    EXPECT_FALSE(Contact::isSnName(std::nullopt));
}

// Gives each contact as its name and numeric kind, such as "beta/1", so that names differing only
// in kind stay visible, and writes "nil" for null. std::sort doesn't keep the order of equal
// elements, so the contacts passed in shouldn't tie under the given order.
std::vector<std::string> namesAfterSort(std::vector<std::shared_ptr<Contact>> contacts,
                                        const Contact::CompareBlock& order) {
    std::sort(contacts.begin(), contacts.end(),
              [&](const auto& a, const auto& b) { return order(a, b) < 0; });
    std::vector<std::string> names;
    for (const auto& contact : contacts) {
        names.push_back(contact ? contact->name().value_or("") + "/" +
                                      std::to_string(contact->cType())
                                : "nil");
    }
    return names;
}

// Case is ignored first and the kind then decides: "alpha/0" comes before "Alpha/4", and "BETA/0"
// before "beta/1". Null sorts behind everything, and only a matching name and kind give 0.
TEST(ContactOrder, CompareBlockByNameThenType) {
    auto order = Contact::getCompareBlock();
    std::vector<std::shared_ptr<Contact>> contacts = {
        Contact::initWithName("beta", 1), nullptr, Contact::initWithName("Alpha", 4),
        Contact::initWithName("BETA", 0), Contact::initWithName("alpha", 0),
    };
    EXPECT_EQ(namesAfterSort(contacts, order),
              (std::vector<std::string>{"alpha/0", "Alpha/4", "BETA/0", "beta/1", "nil"}));
    EXPECT_EQ(order(Contact::initWithName("A", 0), nullptr), -1);
    EXPECT_EQ(order(nullptr, Contact::initWithName("A", 0)), 1);
    EXPECT_EQ(order(Contact::initWithName("a", 1), Contact::initWithName("A", 1)), 0);
}

// The list order and name equality read each contact's stored key; they must stay
// the plain case-blind comparison of the names themselves.
TEST(ContactOrder, NameKeysOrderAndEqualAsTheNamesCompare) {
    // Names outside ASCII are spelled as UTF-8 bytes, which keeps precomposed and combining
    // accents distinct. Some literals are split in two because a hex escape takes in every hex
    // digit that follows: without the break, the "a" of "ang" would become part of the escape. The
    // absent and the empty name are both listed since they have to compare as equal.
    const std::vector<std::optional<std::string>> names = {
        std::nullopt, "", "anna", "Anna", "ANNA", "aNNa", "anne",
        "\xc3\x81nna", "\xc3\xa1nna", "Ann\xc3\xa9", "Anne\xcc\x81",           // Ánna ánna Anné Anne+accent
        "ann\xd0\xb0",                                                        // Cyrillic final a
        "Ivan", "ivan", "\xc4\xb0van", "\xc4\xb1van", "i\xcc\x87van",          // İvan ıvan i+dot
        "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1\xcf\x82",                    // σοφίας
        "\xce\xa3\xce\x9f\xce\xa6\xce\x8a\xce\x91\xce\xa3",                    // ΣΟΦΊΑΣ
        "\xcf\x83\xce\xbf\xcf\x86\xce\xaf\xce\xb1\xcf\x83",                    // σοφίασ
        "\xd0\x96\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0", "\xd0\xb6\xd0\xb0\xd0\xbd\xd0\xbd\xd0\xb0",  // Жанна жанна
        "\xe7\x8e\x8b\xe4\xbc\x9f", "\xe7\x8e\x8b", "\xe6\x9d\x8e",             // 王伟 王 李
        "\xef\xbc\xb7" "ang", "\xef\xbd\x97" "ANG", "wang",                    // Ｗang ｗANG
        "\xf0\x9f\x98\x80" "smile", "stra\xc3\x9f" "e", "STRASSE", "strasse1",
    };
    auto order = Contact::getCompareBlock();
    // Goes through every ordered pair, including each name with itself, so both directions of a
    // comparison are covered. The expected value comes from the raw names, and four ways of
    // comparing the contacts have to agree with it.
    for (const auto& a : names) {
        for (const auto& b : names) {
            SCOPED_TRACE(testing::PrintToString(a) + " vs " + testing::PrintToString(b));
            int expected = text::compareIgnoreCase(a.value_or(""), b.value_or(""));
            auto first = Contact::initWithName(a, ContactTypeUser);
            auto second = Contact::initWithName(b, ContactTypeUser);
            EXPECT_EQ(order(first, second), expected);
            EXPECT_EQ(first->compareNameKey(second->nameKey()), expected);
            EXPECT_EQ(first->isSame(second), expected == 0);
            EXPECT_EQ(first->isSameName(b), expected == 0);
        }
    }
}

// A key left over from "zed" would sort the contact after "bob" instead of before it. Clearing the
// name must clear the key as well, which makes the contact match an empty name.
TEST(ContactOrder, RenameTakesTheNewNamesKey) {
    auto contact = Contact::initWithName("zed", ContactTypeUser);
    contact->setName("Adam");
    EXPECT_EQ(contact->nameKey(), "adam");
    EXPECT_EQ(Contact::getCompareBlock()(contact, Contact::initWithName("bob", ContactTypeUser)), -1);
    contact->setName(std::nullopt);
    EXPECT_EQ(contact->nameKey(), "");
    EXPECT_TRUE(contact->isSameName(std::string()));
}

// "zed" is shown as "Aaron" and therefore comes before "bob", while the helper still prints the
// underlying name.
TEST(ContactOrder, NameSortUsesDisplayNames) {
    auto zed = Contact::initWithName("zed", 0);
    zed->setFullName("Aaron");
    std::vector<std::shared_ptr<Contact>> contacts = {Contact::initWithName("bob", 0), zed};
    EXPECT_EQ(namesAfterSort(contacts, Contact::getCbNameSort()),
              (std::vector<std::string>{"zed/0", "bob/0"}));
}

TEST(ContactOrder, IdSortIgnoresCase) {
    auto order = Contact::getCbIdSort();
    auto a = Contact::initWithName("bob", 0);
    auto b = Contact::initWithName("other", 0);
    EXPECT_EQ(order(a, b), Contact::compareIds(a->getId(), b->getId()));
    // Kind 4 is a conversation, whose id is the same as that of a user with that name, so the two
    // tie even though their kinds differ.
    EXPECT_EQ(order(a, Contact::initWithName("BOB", 4)), 0);
    EXPECT_EQ(Contact::compareIds("ABC", "abc"), 0);
    EXPECT_EQ(Contact::compareIds("abc", "abd"), -1);
}

// Channels and conversations come first, mixed and ordered by name without case. Authorized users
// follow: the online ones by name, then standby, then offline. A user who isn't authorized comes
// after all of these even when online, and ahead only of groups and null.
TEST(ContactOrder, ListOrderChannelsThenUsersByPresence) {
    // Returns the base pointer type so that the results fit the list of mixed contacts.
    auto user = [](const char* name, int status, bool authorized) {
        auto result = User::initWithName(name);
        result->setStatus(status);
        result->setAuthorized(authorized);
        return std::shared_ptr<Contact>(result);
    };
    auto channel = std::make_shared<Channel>();
    channel->setName("zulu");
    auto conversation = std::make_shared<Channel>(ContactTypeConversation);
    conversation->setName("Yankee");
    std::vector<std::shared_ptr<Contact>> contacts = {
        Contact::initWithName("group", ContactTypeGroup), channel, conversation,
        user("waiting", ContactStatusOnline, false),
        user("off", ContactStatusOffline, true),
        user("Away", ContactStatusAway, true),
        user("standby", ContactStatusStandby, true),
        user("busy", ContactStatusBusy, true),
        nullptr,
    };
    auto sorted = namesAfterSort(contacts, Contact::getCbStatusSort());
    EXPECT_EQ(sorted, (std::vector<std::string>{"Yankee/4", "zulu/1", "Away/0", "busy/0",
                                                "standby/0", "off/0", "waiting/0", "group/2",
                                                "nil"}));
    // The caller may supply the statuses it shows.
    auto off = user("a", ContactStatusOffline, true);
    auto on = user("b", ContactStatusOnline, true);
    // The statuses passed in are used instead of the stored ones. With offline against online the
    // first contact goes last, giving 1. With online given for both, the names decide and "a"
    // before "b" gives -1, although the first contact is still stored as offline.
    EXPECT_EQ(Contact::compareSort(off, ContactStatusOffline, on, ContactStatusOnline), 1);
    EXPECT_EQ(Contact::compareSort(off, ContactStatusOnline, on, ContactStatusOnline), -1);
    EXPECT_EQ(Contact::compareSort(nullptr, 0, on, 0), 1);
}

// A clone is a new object of the same kind that takes over identity, presence, contact details and
// the count of pending messages. A field added to Contact needs a decision whether it belongs
// here.
TEST(ContactCopies, CloneCopiesTheContactFields) {
    auto source = Contact::initWithName("news", ContactTypeChannel);
    source->setFullName("The News");
    source->setStatus(ContactStatusBusy);
    source->setPlatform(0x2);
    source->setVersion(7);
    source->setFeatureFlags(0x10);
    source->setCodecs(0x4);
    source->setConnectionRank(80);
    source->setEmailAddress("a@b.c");
    source->setPhoneNumber("123");
    source->setLastActiveTab(2);
    source->setPendingCommand(PendingCommand::initWithCommand("images"));
    source->incPendingMessagesCount();
    source->setMuted(true);

    auto copy = source->clone();
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->cType(), ContactTypeChannel);
    EXPECT_EQ(copy->name(), "news");
    EXPECT_EQ(copy->fullName(), "The News");
    EXPECT_EQ(copy->status(), ContactStatusBusy);
    EXPECT_EQ(copy->platform(), 0x2);
    EXPECT_EQ(copy->version(), 7);
    EXPECT_EQ(copy->featureFlags(), 0x10);
    EXPECT_EQ(copy->codecMask(), 0x4);
    EXPECT_EQ(copy->connectionRank(), 80);
    EXPECT_EQ(copy->emailAddress(), "a@b.c");
    EXPECT_EQ(copy->phoneNumber(), "123");
    EXPECT_EQ(copy->lastActiveTab(), 2);
    // The pointers are compared, so the clone shares the command object with its source and
    // doesn't get one of its own.
    EXPECT_EQ(copy->pendingCommand(), source->pendingCommand());
    EXPECT_EQ(copy->getPendingMessagesCount(), 1);
    EXPECT_FALSE(copy->muted());  // not one of the fields a clone takes
}

TEST(ContactCopies, CopyStatusMovesPresenceOnly) {
    auto source = Contact::initWithName("bob", ContactTypeUser);
    source->setStatus(ContactStatusAway);
    source->setPlatform(0x40000);
    source->setVersion(3);
    source->setFeatureFlags(0x2);
    source->setInboxFull(InboxFullVoice);
    source->setCodecs(0x7);
    source->setConnectionRank(40);
    source->setFullName("Bob");
    auto target = Contact::initWithName("other", ContactTypeUser);
    // The data goes from the object the method is called on into the argument. Presence, platform,
    // capabilities and inbox state arrive, while the name and full name of the target stay as they
    // were.
    source->copyStatus(target);
    EXPECT_EQ(target->status(), ContactStatusAway);
    EXPECT_EQ(target->platform(), 0x40000);
    EXPECT_EQ(target->version(), 3);
    EXPECT_EQ(target->featureFlags(), 0x2);
    EXPECT_EQ(target->inboxFull(), InboxFullVoice);
    EXPECT_EQ(target->codecMask(), 0x7);
    EXPECT_EQ(target->connectionRank(), 40);
    EXPECT_EQ(target->name(), "other");
    EXPECT_EQ(target->fullName(), std::nullopt);
    // A null target is accepted and ignored; there is no result to check, only that the call
    // returns.
    source->copyStatus(nullptr);
}

// Wider than copyStatus, as names, the muted flag and message times move too. It also differs from
// a clone, which leaves the muted flag out.
TEST(ContactCopies, CopyMovesNamesPresenceAndState) {
    auto source = Contact::initWithName("bob", ContactTypeUser);
    source->setFullName("Bob");
    source->setMuted(true);
    source->setStatus(ContactStatusOnline);
    source->setImageSupport(2);
    source->setLastIncomingMessageTimestamp(10);
    source->setLastOutgoingMessageTimestamp(20);
    auto target = Contact::initWithContactType(ContactTypeUser);
    source->copy(target);
    EXPECT_EQ(target->name(), "bob");
    EXPECT_EQ(target->fullName(), "Bob");
    EXPECT_TRUE(target->muted());
    EXPECT_EQ(target->status(), ContactStatusOnline);
    EXPECT_EQ(target->imageSupport(), 2);
    EXPECT_EQ(target->lastIncomingMessageTimestamp(), 10);
    EXPECT_EQ(target->lastOutgoingMessageTimestamp(), 20);
    source->copy(nullptr);
    // Unlike copy and copyStatus, this one reports its outcome, and with no target that is false.
    EXPECT_FALSE(source->copyState(nullptr));
}

// A pending rename with the old full name is in place, yet the base class neither applies it nor
// reports a change. Undoing a rename is left to more specific kinds of contact, such as User.
TEST(ContactCopies, RollbackOfThePlainContactChangesNothing) {
    auto contact = Contact::initWithName("bob", ContactTypeUser);
    contact->setFullName("Bob");
    contact->setPendingCommand(
        PendingCommand::initWithCommandAndFullName(TovikProtocol::renameContact(), "Old"));
    EXPECT_FALSE(contact->rollback());
    EXPECT_EQ(contact->fullName(), "Bob");
}

}  // namespace
}  // namespace tovik
