// Creating and updating channels and reading their user lists through the test
// network's login server, whose directory keeps the channels.
#include "RoadsFixture.h"

#include "contacts/BlockedUserEntry.h"
#include "contacts/MutedUserEntry.h"
#include "foundation/StringHelper.h"
#include "hub/events/ChannelEvents.h"

namespace tovik::test {
namespace {

using nlohmann::json;

// Sends channel creations, updates and list requests to a login server whose directory the tests
// fill beforehand and read back afterwards. Most tests set up a channel with staffChannel, change
// a copy of its directory record, store it again with add, call the hub and wait for the matching
// event before looking at the channel. The server's record and the local channel are separate,
// which lets a test make them disagree. Events and requests pile up during a test, so a second
// round clears the events first.
class ChannelDirectory : public RoadsTest {
protected:
    void SetUp() override {
        RoadsTest::SetUp();
        useRoad(1);
        // Has to be the name that staffChannel writes into the directory, since the server decides
        // by it what the user may do.
        hub_->setUsername("ann");
    }
    // A listed channel of the directory owned by "olga", in which the user has this role.
    std::shared_ptr<Channel> staffChannel(const std::string& role) {
        testnet::LoginChannel lab;
        // Only "owner" makes ann the owner. For the other roles olga owns the channel and ann
        // appears in the list for that role.
        lab.owner = role == "owner" ? "ann" : "olga";
        lab.passhash = StringHelper::md5hex("old");
        if (role == "admin") lab.admins = {"ann"};
        // Only the server's record learns of this role. The local moderator flag is not set below,
        // so a test can watch it arrive with the admin details.
        if (role == "moderator") lab.moderators = {"ann"};
        directory().add("lab", lab);
        auto channel = Channel::initWithName("lab");
        channel->setIsMine(role == "owner");
        channel->setIsAdmin(role == "admin");
        // The same hash as in the directory, so both sides start out agreeing on the password.
        channel->setPasswordOnlyHash(StringHelper::md5hex("old"));
        channel->setPasswordHash("old-bound");
        // The starting value for the update tests, which check how the options change from 0x1.
        channel->setChannelOptions(0x1);
        list_->add(channel);
        return channel;
    }
    // Counts over the whole test, since the server's request log is not cleared between steps.
    size_t loginRequestsNamed(const std::string& command) const {
        const auto requests = login_.requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.command == command; });
    }
    // Builds a list entry as the server sends it. Without a release the "r" field is missing
    // altogether, which is a different case from -1; both count as in force, while a time in the
    // past means released.
    static json entry(const std::string& user, std::optional<double> release) {
        json item = {{"n", user}, {"m", "olga"}, {"t", 1000}};
        if (release) item["r"] = *release;
        return item;
    }
};

// --- Creation ---

TEST_F(ChannelDirectory, ACreatedChannelIsTrimmedOwnedListedAndConnectedOnEitherRoad) {
    for (int road : {1, 2}) {
        SCOPED_TRACE(road);
        useRoad(road);
        events_->events.clear();
        // The names differ because the directory keeps the first channel, and creating a name
        // twice is refused as a duplicate.
        const std::string name = road == 1 ? "lab" : "den";
        // The blanks and the newline must be gone before the name is sent: the directory is asked
        // for exactly "lab" or "den" below.
        hub_->createChannel("  " + name + " \n", "a room", std::string("pw"), 1);
        ASSERT_TRUE(delivered(EVENT_CHANNEL_CREATED));
        // Waited for separately, because the event does not by itself show that the channel is
        // already in the list.
        ASSERT_TRUE(eventually([&] { return list_->getChannel(name) != nullptr; }));
        const auto made = directory().find(name);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->owner, "ann");
        EXPECT_EQ(made->type, "broadcast");
        EXPECT_EQ(made->passhash, StringHelper::md5hex("pw"));
        const auto channel = list_->getChannel(name);
        EXPECT_TRUE(channel->isMine());
        EXPECT_EQ(channel->passwordOnlyHash(), StringHelper::md5hex("pw"));
        // The new channel is connected at once, on road 1 by a subscribe and on road 2 by an edit
        // that carries the password hash.
        if (road == 1) {
            EXPECT_TRUE(eventually([&] { return commands_->channels().count(name) != 0; }));
        } else {
            EXPECT_TRUE(eventually([&] { return !editsNamed("channel_connect").empty(); }));
            EXPECT_EQ(editsNamed("channel_connect").back()["passhash"], StringHelper::md5hex("pw"));
            // The supernode also keeps the password of the channel.
            EXPECT_TRUE(eventually([&] { return !editsNamed("edit_buddy_list").empty(); }));
        }
    }
}

TEST_F(ChannelDirectory, ACreationWithoutPasswordSendsNoHash) {
    hub_->createChannel("lab", "", std::nullopt, 0);
    ASSERT_TRUE(delivered(EVENT_CHANNEL_CREATED));
    EXPECT_EQ(directory().find("lab")->passhash, "");
    // The field must be absent from the request, not merely empty.
    EXPECT_EQ(json::parse(login_.requests().back().body).count("passhash"), 0u);
    ASSERT_TRUE(eventually([&] { return list_->getChannel("lab") != nullptr; }));
    EXPECT_FALSE(list_->getChannel("lab")->hasPassword());
}

TEST_F(ChannelDirectory, ARefusedCreationReportsItsMappedErrorAndListsNothing) {
    // Puts the name into the directory beforehand so that the server refuses it as a duplicate.
    directory().add("taken", testnet::LoginChannel{});
    struct Case {
        const char* name;
        int error;
    };
    for (const auto& c : {Case{"taken", CLIENT_ERROR_DUPLICATE_CHANNEL}, Case{"bad#name", CLIENT_ERROR_INVALID_CHARACTER}}) {
        SCOPED_TRACE(c.name);
        hub_->createChannel(c.name, "", std::nullopt, 0);
        EXPECT_TRUE(deliveredError(c.error));
    }
    // Both queues are emptied before checking that something did not happen; otherwise a late
    // creation event could slip past.
    drainCommands();
    deliverEvents();
    const auto types = events_->types();
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_CHANNEL_CREATED), 0);
    EXPECT_EQ(list_->getChannel("bad#name"), nullptr);
}

// --- Update ---

TEST_F(ChannelDirectory, TheOwnersNewPasswordReachesTheServerAndTheChannel) {
    const auto lab = staffChannel("owner");
    hub_->updateChannel("lab", "new words", true, std::string("new"), 2);
    ASSERT_TRUE(delivered(EVENT_CHANNEL_UPDATED));
    EXPECT_EQ(directory().find("lab")->passhash, StringHelper::md5hex("new"));
    EXPECT_EQ(directory().find("lab")->description, "new words");
    EXPECT_EQ(lab->passwordOnlyHash(), StringHelper::md5hex("new"));
    EXPECT_EQ(lab->channelDescription(), "new words");
    // A protected update with 2 as its last argument leaves the options at 0x1. With 1, as in the
    // admin's test, they become 0x1 | 0x2, and the unprotected update with 0 clears them.
    EXPECT_EQ(lab->readChannelOptions(), 0x1);
}

TEST_F(ChannelDirectory, AnAdminsUpdateKeepsThePasswordOnTheServerAndInTheChannel) {
    const auto lab = staffChannel("admin");
    hub_->updateChannel("lab", "new words", true, std::string("new"), 1);
    ASSERT_TRUE(delivered(EVENT_CHANNEL_UPDATED));
    // An admin may pass a new password, but it is left out of the request; only the owner's
    // reaches the server.
    EXPECT_EQ(json::parse(login_.requests().back().body).count("passhash"), 0u);
    EXPECT_EQ(directory().find("lab")->passhash, StringHelper::md5hex("old"));
    // The channel still connects with the password the server kept.
    EXPECT_EQ(lab->passwordOnlyHash(), StringHelper::md5hex("old"));
    // The user-bound hash must stay as well, or the classic road would connect with a password the
    // server never took over.
    EXPECT_EQ(lab->passwordHash(), "old-bound");
    EXPECT_EQ(lab->readChannelOptions(), 0x1 | 0x2);
}

TEST_F(ChannelDirectory, AnUpdateWithoutProtectionEmptiesBothHashes) {
    const auto lab = staffChannel("owner");
    hub_->updateChannel("lab", "", false, std::nullopt, 0);
    ASSERT_TRUE(delivered(EVENT_CHANNEL_UPDATED));
    EXPECT_EQ(directory().find("lab")->passhash, "");
    EXPECT_FALSE(lab->hasPassword());
    // Accepts both a missing and an empty hash, as either means that no password is left.
    EXPECT_EQ(lab->passwordOnlyHash().value_or(""), "");
    EXPECT_EQ(lab->readChannelOptions(), 0);
}

TEST_F(ChannelDirectory, AnUpdateNobodyMayMakeSendsNothingOrLeavesTheChannelAsItWas) {
    staffChannel("moderator");
    list_->add(Channel::initWithName("mine-not"));
    hub_->updateChannel("unlisted", "", true, std::nullopt, 0);
    hub_->updateChannel("lab", "", true, std::nullopt, 0);  // neither owner nor admin here
    drainCommands();
    deliverEvents();
    const auto types = events_->types();
    // Both calls end with the event although neither sent a request, so a caller waiting for it is
    // released even when the update was not allowed.
    EXPECT_EQ(std::count(types.begin(), types.end(), EVENT_CHANNEL_UPDATED), 2);
    EXPECT_EQ(loginRequestsNamed("channel_update"), 0u);

    // The server refuses an admin it does not know: no event 46, nothing changed.
    events_->events.clear();
    const auto lab = list_->getChannel("lab");
    // Sets the role only locally, while the directory still lists ann as a moderator. The hub's
    // own check now passes and the request goes out, so this time it is the server that refuses.
    lab->setIsAdmin(true);
    hub_->updateChannel("lab", "changed", false, std::nullopt, 0);
    EXPECT_TRUE(deliveredError(CLIENT_ERROR_LOGIN_SERVER_INVALID_RESPONSE));
    drainCommands();
    deliverEvents();
    EXPECT_EQ(first<Event>(EVENT_CHANNEL_UPDATED), nullptr);
    EXPECT_TRUE(lab->hasPassword());
    EXPECT_NE(lab->channelDescription(), "changed");
}

// --- Server lists ---

// The blocked total is the entries kept; the muted total stays the server's.
TEST_F(ChannelDirectory, ABlockedPageDropsReleasedEntriesAndCountsTheEntriesKept) {
    staffChannel("owner");
    // Taken from the same clock the client uses, so the release times below lie reliably before or
    // after its idea of now.
    const double now = kit::Clock::now();
    // A copy of the record: changes count only once it is stored again with add.
    auto lab = *directory().find("lab");
    // Of these five, amy without end, cat without a release and dan with ten minutes to go are
    // kept. Ben was released a minute ago and is dropped, as is the last entry, which leaves
    // three.
    lab.blocked = {entry("amy", -1), entry("ben", now - 60), entry("cat", std::nullopt), entry("dan", now + 600),
                   entry("", -1)};
    lab.muted = lab.blocked;
    directory().add("lab", lab);
    hub_->getBlockedChannelUsers("lab", 0, 0, false, std::nullopt);
    hub_->getMutedChannelUsers("lab", 0, 0, false, std::nullopt);
    ASSERT_TRUE(delivered(EVENT_BLOCKED_CHANNEL_USERS));
    ASSERT_TRUE(delivered(EVENT_MUTED_CHANNEL_USERS));
    std::vector<std::string> blocked;
    for (const auto& e : first<BlockedChannelUsersEvent>(EVENT_BLOCKED_CHANNEL_USERS)->blockedUsers())
        blocked.push_back(e->user());
    EXPECT_EQ(blocked, (std::vector<std::string>{"amy", "cat", "dan"}));
    EXPECT_EQ(first<MutedChannelUsersEvent>(EVENT_MUTED_CHANNEL_USERS)->mutedUsers().size(), 3u);
    const auto channel = list_->getChannel("lab");
    EXPECT_EQ(channel->getBlockedUsersEx().size(), 3u);
    EXPECT_EQ(channel->getMutedUsersEx().size(), 3u);
    EXPECT_EQ(channel->blockedUsersExTotalCount(), 3);
    EXPECT_EQ(channel->mutedUsersExTotalCount(), 5);
    // A page with nothing to ask sends the command and the name only.
    EXPECT_EQ(json::parse(login_.requests().front().body), json({{"command", "get_blocked_ex"}, {"name", "lab"}}));
}

TEST_F(ChannelDirectory, PagingAndTheFilterAreTheServersAndNoPermissionIsAnError) {
    staffChannel("owner");
    auto lab = *directory().find("lab");
    lab.trusted = {"amy", "anna", "ben", "cat"};
    directory().add("lab", lab);
    // The filter "a" matches anywhere in the name, so amy, anna and cat remain and ben falls out.
    // Skipping one and taking two gives anna and cat, while the total stays at the three matches.
    hub_->getTrustedChannelUsers("lab", 1, 2, false, std::string("a"));
    ASSERT_TRUE(delivered(EVENT_TRUSTED_CHANNEL_USERS));
    EXPECT_EQ(first<TrustedChannelUsersEvent>(EVENT_TRUSTED_CHANNEL_USERS)->trustedUsers(),
              (std::vector<std::string>{"anna", "cat"}));
    EXPECT_EQ(list_->getChannel("lab")->trustedUsersExTotalCount(), 3);

    // A default record gives ann no role, so the server turns down her list requests although the
    // channel is in her list.
    directory().add("elsewhere", testnet::LoginChannel{});
    list_->add(Channel::initWithName("elsewhere"));
    struct Case {
        std::function<void()> ask;
        int error;
    };
    const Case cases[] = {
        {[&] { hub_->getBlockedChannelUsers("elsewhere", 0, 0, false, std::nullopt); },
         CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED},
        {[&] { hub_->getMutedChannelUsers("elsewhere", 0, 0, false, std::nullopt); },
         CLIENT_ERROR_MUTED_CHANNEL_USERS_FAILED},
        {[&] { hub_->getTrustedChannelUsers("elsewhere", 0, 0, false, std::nullopt); },
         CLIENT_ERROR_TRUSTED_CHANNEL_USERS_FAILED},
        {[&] { hub_->getBlockedChannelUsers("unlisted", 0, 0, false, std::nullopt); },
         CLIENT_ERROR_BLOCKED_CHANNEL_USERS_FAILED},
    };
    // Each list reports a failure under its own error code. A channel missing from the list fails
    // with the same code as a refusal.
    for (const auto& c : cases) {
        c.ask();
        EXPECT_TRUE(deliveredError(c.error));
    }
}

// The exact search must answer the user's one entry, in force.
TEST_F(ChannelDirectory, AUserIsBlockedOnlyByItsOneEntryInForce) {
    staffChannel("owner");
    const double now = kit::Clock::now();
    struct Case {
        const char* what;
        std::vector<json> entries;
        bool blocked;
    };
    const Case cases[] = {
        {"no entry", {}, false},
        {"no release", {entry("amy", std::nullopt)}, true},
        {"without end", {entry("amy", -1)}, true},
        {"released", {entry("amy", now - 1)}, false},
        {"one released, one in force", {entry("amy", now - 1), entry("amy", now + 60)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lab = *directory().find("lab");
        // Replaces the entries of the row before, so each row starts from its own list alone.
        lab.blocked = c.entries;
        directory().add("lab", lab);
        // first() returns the earliest matching event, so the answer of the previous row has to
        // go.
        events_->events.clear();
        hub_->isUserBlockedOnServer("amy", "lab");
        ASSERT_TRUE(delivered(EVENT_CHANNEL_USER_BLOCKED));
        const auto answer = first<BlockedChannelUsersEvent>(EVENT_CHANNEL_USER_BLOCKED);
        EXPECT_EQ(answer->isBlocked(), c.blocked);
        EXPECT_EQ(answer->channelName(), "lab");
    }
}

TEST_F(ChannelDirectory, AdminDetailsSetTheOwnRolesBothWaysAndFetchTheBlockedPage) {
    const auto lab = staffChannel("moderator");
    auto record = *directory().find("lab");
    // The server now knows ann as moderator and admin, while the local channel has neither flag
    // set.
    record.admins = {"ann"};
    directory().add("lab", record);
    hub_->getChannelAdminDetails("lab");
    ASSERT_TRUE(delivered(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED));
    ASSERT_TRUE(delivered(EVENT_BLOCKED_CHANNEL_USERS));
    EXPECT_TRUE(eventually([&] { return lab->receivedAdminDetails(); }));
    EXPECT_TRUE(lab->isModerator());
    EXPECT_TRUE(lab->isAdmin());
    EXPECT_EQ(lab->owner(), "olga");
    // The blocked page has arrived by now, so the last request is the one for that page, and it
    // asks for 200 entries.
    EXPECT_EQ(json::parse(login_.requests().back().body)["limit"], 200);

    // The server no longer lists the user among them (now the owner): those roles go.
    record.owner = "ann";
    record.moderators = {"ben"};
    record.admins = {};
    directory().add("lab", record);
    events_->events.clear();
    hub_->getChannelAdminDetails("lab");
    // Waits for the blocked page, which is requested along with the details, before reading the
    // roles.
    ASSERT_TRUE(delivered(EVENT_BLOCKED_CHANNEL_USERS));
    EXPECT_FALSE(lab->isModerator());
    EXPECT_FALSE(lab->isAdmin());
    EXPECT_EQ(lab->getModerators(), std::vector<std::string>{"ben"});
    // Ownership follows the server's record too: the channel was olga's when the test began.
    EXPECT_TRUE(lab->isMine());
}

TEST_F(ChannelDirectory, AdminDetailsWithoutPermissionEmptyTheModeratorsAndAnnounceEmptyDetails) {
    directory().add("lab", testnet::LoginChannel{});
    auto lab = Channel::initWithName("lab");
    // A leftover local moderator, there to show that a refusal empties the list instead of keeping
    // old names.
    lab->addModerator("ben");
    list_->add(lab);
    hub_->getChannelAdminDetails("lab");
    ASSERT_TRUE(delivered(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED));
    EXPECT_TRUE(lab->getModerators().empty());
    EXPECT_TRUE(first<ChannelAdminDetailsEvent>(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED)->moderator().empty());
    // Unlike the paged lists, a refusal here is not reported as an error; the empty details are
    // the whole answer.
    EXPECT_TRUE(events_->errorCodes().empty());
}

TEST_F(ChannelDirectory, TheTrustedNamesReplaceTheChannelsAndAFailureEmptiesThem) {
    const auto lab = staffChannel("owner");
    auto record = *directory().find("lab");
    record.trusted = {"cat", "amy"};
    directory().add("lab", record);
    hub_->getChannelTrustedUsers("lab");
    ASSERT_TRUE(delivered(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED));
    EXPECT_FALSE(first<ChannelProtectedDetailsEvent>(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED)->error());
    // The record holds cat before amy, but the channel gives the names back in alphabetical order.
    EXPECT_EQ(lab->getTrustedUsers(), (std::vector<std::string>{"amy", "cat"}));

    // Takes away the only role ann had in the record, so the second request is refused. The local
    // channel still counts as hers.
    record.owner = "olga";
    directory().add("lab", record);
    events_->events.clear();
    hub_->getChannelTrustedUsers("lab");
    ASSERT_TRUE(delivered(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED));
    EXPECT_TRUE(first<ChannelProtectedDetailsEvent>(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED)->error());
    // The names from the successful first round must not survive the failure.
    EXPECT_TRUE(lab->getTrustedUsers().empty());
}

}  // namespace
}  // namespace tovik::test
