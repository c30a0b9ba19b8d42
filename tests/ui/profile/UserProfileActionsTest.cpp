// The actions on a user's profile on the test network: the rows a channel's staff
// see by their role and the member's, the block and mute durations as the channel
// gets them, the rights read at the tap and each result told once, and the report
// from a channel's member.
#include "ui/profile/UserProfileFixture.h"

#include <cmath>

#include "contacts/BlockedUserEntry.h"
#include "hub/Command.h"
#include "kit/clock/Clock.h"
#include "testnet/ServicePages.h"
#include "testnet/WebServer.h"
#include "ui/common/SelectionViewController.h"

namespace tovik {
namespace {

using Rows = std::vector<int>;
// Short names for the row kinds. The case tables use them both as the expected rows in order and
// to pick the row to tap.
constexpr int kMute = UserProfileRowPersonalMute, kBlock = UserProfileRowBlock, kMod = UserProfileRowModerator,
              kTrust = UserProfileRowTrust, kKick = UserProfileRowKick, kChMute = UserProfileRowChannelMute,
              kAdmin = UserProfileRowAdmin;

using UserProfileActions = UserProfileFixture;

// Sets the channel's flags for each case before the profile opens, because the rows come from the
// state found then. It compares the row kinds in order and, where a case lists titles, the texts
// shown.
TEST_F(UserProfileActions, TheRowsFollowTheSignedInRoleAndTheMembersOne) {
    // The signed-in user's role. Member has no flag of its own: it is what remains when owner,
    // admin and moderator are all false.
    enum class Me { Owner, Admin, Moderator, Member };
    struct Case {
        const char* name;
        Me me;
        // 0 is a plain member with no channel role.
        int memberRole;
        bool blocked;
        bool kurat;
        Rows rows;
        // Left empty where the row kinds alone are checked.
        std::vector<const char*> titles;
    };
    // The table pins several rules. The admin row appears for an owner only, staff get just the
    // personal mute at someone of their own rank, and a blocked member loses the kick, moderator
    // and admin rows. The trust row needs the Kurat option, a viewer on the staff and a member who
    // is neither moderator nor admin, so "owner at a moderator" lacks it although the option is
    // on.
    const Case cases[] = {
        {"owner at an admin", Me::Owner, ChannelRoleAdmin, false, false, {kMute, kAdmin},
         {"menu_mute_user", "menu_remove_admin"}},
        {"owner at a moderator", Me::Owner, ChannelRoleModerator, false, true, {kMute, kMod},
         {"menu_mute_user", "menu_remove_moderator"}},
        {"owner at a member", Me::Owner, 0, false, false, {kMute, kChMute, kBlock, kKick, kMod, kAdmin},
         {"menu_mute_user", "menu_channel_mute", "menu_block_user", "menu_kick_user", "menu_make_moderator",
          "menu_make_admin"}},
        {"owner at a member, Kurat", Me::Owner, ChannelRoleTrusted, false, true,
         {kMute, kChMute, kBlock, kKick, kMod, kAdmin, kTrust}, {}},
        {"owner at a blocked member", Me::Owner, ChannelRoleMuted, true, false, {kMute, kChMute, kBlock},
         {"menu_mute_user", "menu_channel_unmute", "menu_unblock_user"}},
        {"admin at an admin", Me::Admin, ChannelRoleAdmin, false, true, {kMute}, {}},
        {"admin at a moderator", Me::Admin, ChannelRoleModerator, false, false, {kMute, kMod}, {}},
        {"admin at a member, Kurat", Me::Admin, 0, false, true, {kMute, kChMute, kBlock, kKick, kMod, kTrust},
         {"menu_mute_user", "menu_channel_mute", "menu_block_user", "menu_kick_user", "menu_make_moderator",
          "menu_add_trust"}},
        {"moderator at a moderator", Me::Moderator, ChannelRoleModerator, false, true, {kMute}, {}},
        {"moderator at a member", Me::Moderator, 0, false, false, {kMute, kChMute, kBlock, kKick}, {}},
        {"moderator at a blocked member, Kurat", Me::Moderator, 0, true, true, {kMute, kChMute, kBlock, kTrust}, {}},
        {"a member at a member", Me::Member, 0, false, true, {kMute}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        // All three flags are written in each case, since the same channel object serves the whole
        // table and a role from the case before would otherwise stay.
        news->setIsMine(c.me == Me::Owner);
        news->setIsAdmin(c.me == Me::Admin);
        news->setIsModerator(c.me == Me::Moderator);
        news->setChannelOptions(c.kurat ? ChannelOptionKurat : 0);
        // The list is emptied before it is perhaps filled: every case uses the name "ben", so an
        // earlier block would carry over.
        news->resetBlockedEx();
        if (c.blocked) news->addBlockedUserEx(BlockedUserEntry::initWithUser("ben", "ann", kit::Clock::now()));
        showMember("ben", c.memberRole);
        EXPECT_EQ(actionRows(), c.rows);
        if (c.titles.empty()) continue;
        std::vector<std::string> titles;
        // Keys are localized here, so the comparison holds for whatever language the texts are in.
        for (const char* key : c.titles) titles.push_back(L(key));
        EXPECT_EQ(ui.rowTexts(*screen->tableActions), titles);
    }
    // The member's block row shows its duration button; a blocked member's does not.
    news->setIsMine(true);
    // The owner flag is set again because the last case left ann a plain member. Its Kurat option
    // is still on, but that only adds the trust row at the end and leaves the earlier indexes
    // alone.
    news->resetBlockedEx();
    navigation->popToRootViewControllerAnimated(false);
    showMember("ben", 0);
    // Row 2 is the block row: an owner at a plain member sees personal mute at 0, channel mute at
    // 1 and block at 2.
    const auto blockCell = screen->tableActions->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(blockCell && blockCell->accessoryView);
    // The button's tag carries the row kind, not the row's index.
    EXPECT_EQ(blockCell->accessoryView->tag, kBlock);
    ui.saveScreen("user-profile-member");

    // One's own entry in the channel has no rows, no report and no right button.
    navigation->popToRootViewControllerAnimated(false);
    // ann is the signed-in user, so this opens her own entry.
    showMember("ann", ChannelRoleOwner);
    EXPECT_TRUE(actionRows().empty());
    EXPECT_TRUE(screen->buttonFlag->hidden);
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItems().empty());
}

// Goes through the row's duration button, not the row itself, picks a time in the chooser that is
// pushed, and then reads the command the channel's location recorded.
TEST_F(UserProfileActions, TheChosenDurationsReachTheChannel) {
    struct Case {
        const char* name;
        int row;
        const char* duration;
        const char* command;
        double release;  // from now; -1 none
        // The length sent as "duration"; -1 means the field must be absent.
        double seconds;
    };
    // A block for ever sends neither time field, a block for an hour sends both the release time
    // and 3600 seconds, and a mute sends only its length, 300 for five minutes.
    const Case cases[] = {
        {"block for ever", kBlock, "duration_forever", "channel_block", -1, -1},
        {"block for an hour", kBlock, "voice_over_duration_1_hour", "channel_block", 3600, 3600},
        {"mute for five minutes", kChMute, "voice_over_duration_5_minutes", "channel_mute", -1, 300},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        opener->results.clear();
        // A member of its own each time: a blocked one is offered the unblock instead.
        const std::string name = "ben" + std::to_string(i);
        showMember(name, 0);
        // Read before the chooser opens, as the base for the expected release time.
        const double chosenAt = kit::Clock::now();
        // The same order as for any owner at a plain member: channel mute at 1, block at 2.
        const kit::ui::IndexPath row{0, c.row == kBlock ? 2 : 1};
        reveal(*screen->tableActions, row);
        const auto cell = screen->tableActions->cellForRowAtIndexPath(row);
        ASSERT_TRUE(cell && cell->accessoryView);
        ASSERT_TRUE(ui.tap(cell->accessoryView)) << ui.tree();
        settle();
        const auto chooser = std::dynamic_pointer_cast<SelectionViewController>(navigation->topViewController());
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->title, L(c.row == kBlock ? "menu_block_duration" : "menu_mute_duration"));
        // The chooser's look and alignment are checked once, in the first case.
        if (i == 0) {
            ui.saveScreen("user-profile-durations");
            // The titles start at one x: the block sign of "for ever" is bigger than the clocks.
            const auto startOf = [&](const char* key) {
                const auto title = ui.findByText(L(key));
                return title ? title->convertRectToView(title->bounds(), nullptr).x() : -1.0;
            };
            for (const char* key : {"voice_over_duration_1_hour", "voice_over_duration_5 hours",
                                    "voice_over_duration_1_day", "duration_forever"})
                EXPECT_EQ(startOf(key), startOf("voice_over_duration_5_minutes")) << key;
        }
        ASSERT_TRUE(ui.tapText(L(c.duration)));
        settle();
        EXPECT_EQ(navigation->topViewController(), screen) << "the chooser is gone";
        // Through the chooser a block tells the same result as a mute. A tap on the block row
        // itself tells UserProfileResultBlocked, as the next test shows.
        EXPECT_EQ(opener->results, std::vector<int>{UserProfileResultChannelMuted});
        // The location keeps its requests for the whole test, so case i expects i + 1 of them and
        // its own is the last.
        const auto sent = moderation(i + 1);
        ASSERT_EQ(sent.size(), i + 1);
        const auto& body = sent.back();
        EXPECT_EQ(body.value("command", ""), c.command);
        EXPECT_EQ(body.value("username", ""), name);
        if (c.release == -1) {
            EXPECT_FALSE(body.contains("release")) << body.dump();
        } else {
            // The release is an absolute time. settle() moves the clock by 0.5 between chosenAt
            // and the choice, so the value lands a little after chosenAt + 3600, and the tolerance
            // of 2 covers that.
            EXPECT_NEAR(body.value("release", 0.0), chosenAt + c.release, 2) << body.dump();
        }
        if (c.seconds == -1) {
            EXPECT_FALSE(body.contains("duration")) << body.dump();
        } else {
            EXPECT_EQ(body.value("duration", 0.0), c.seconds) << body.dump();
        }
    }
}

// Opens the profile with full rights, changes the rights or the member's role while the rows are
// on screen, and then taps. The outcome therefore depends on what is read at the tap, not on what
// the rows were built from.
TEST_F(UserProfileActions, BlockAndKickNeedTheRightsAtTheTapAndEachResultIsToldOnce) {
    struct Case {
        const char* name;
        int row;
        bool loseRights;
        bool memberBecomesModerator;
        // Empty when the tap must be refused without telling the opener anything.
        std::vector<int> results;
    };
    const Case cases[] = {
        {"block", kBlock, false, false, {UserProfileResultBlocked}},
        {"kick", kKick, false, false, {UserProfileResultKicked}},
        {"block without the rights", kBlock, true, false, {}},
        {"kick without the rights", kKick, true, false, {}},
        {"kick of a moderator", kKick, false, true, {}},
        {"channel mute", kChMute, false, false, {UserProfileResultChannelMuted}},
        {"make moderator", kMod, false, false, {UserProfileResultModeratorMade}},
        {"make admin", kAdmin, false, false, {UserProfileResultAdminMade}},
        {"personal mute", kMute, false, false, {UserProfileResultMuted}},
    };
    int index = 0;
    std::string name;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        // Given back each time, because a case with loseRights takes it away.
        news->setIsMine(true);
        opener->results.clear();
        // A new member for each case, ben0 to ben8, so that a block or role from one case does not
        // change the rows of the next.
        name = "ben" + std::to_string(index++);
        showMember(name, 0);
        if (c.loseRights) news->setIsMine(false);
        // The screen was opened with this same member object, so the change reaches it without a
        // rebuild of the rows.
        if (c.memberBecomesModerator) member->setModerator(true);
        // True says only that the row was there and took the tap. A refused action passes here
        // too, and the results on the next line tell the two apart.
        ASSERT_TRUE(tapAction(c.row));
        EXPECT_EQ(opener->results, c.results);
        if (c.results.empty()) continue;
        if (c.row == kBlock) {
            EXPECT_TRUE(news->isUserBlockedEx(name)) << "into the channel's list at once";
        }
        // Back and further answers tell nothing more.
        screen->onBackArrow();
        // A second answer given directly: without the once-only rule it would add a result to the
        // opener's list.
        screen->answer(UserProfileResultDone);
        ui.pump();
        EXPECT_EQ(opener->results, c.results);
    }
    // name outlives the loop for this check and still holds "ben8", the member of the personal
    // mute case.
    EXPECT_TRUE(Tovik::getContactList()->isUserMuted(name)) << "the last case's personal mute";
}

// Follows one report from the flag button through the chooser and the hub's command to the request
// that arrives at the content pages.
TEST_F(UserProfileActions, AReportFromAChannelMemberSendsTheTextOfTheReasonShown) {
    // The report's command as the hub queues it, then carried out as ever.
    const auto queued = std::make_shared<test::Recorder<std::pair<int64_t, std::string>>>();
    // The handler shares ownership of the recorder, so the recorder lives as long as the handler
    // does. It passes the command on to doReportUser, without which no request would reach the
    // pages checked at the end.
    Tovik::getClient()->commandDispatchTable().add(
        InternalCommandId::REPORT_USER, [queued](TovikClient& hub, const CommandValue& data) {
            queued->add({data["type"].asInteger(), data["message"].asText().value_or("")});
            hub.doReportUser(data["user"].asText().value_or(""), data["type"].asInteger(),
                             data["message"].asText().value_or(""), data["channelname"].asText().value_or(""));
        });
    news->setIsMine(false);
    showMember("ben", 0);
    ASSERT_FALSE(screen->buttonFlag->hidden);
    screen->stopViewMenuTimer();
    ASSERT_TRUE(ui.tap(screen->buttonFlag));
    settle();
    const auto chooser = std::dynamic_pointer_cast<SelectionViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    // The order matters as well as the texts, since a reason's place in this list gives the type
    // that is sent.
    EXPECT_EQ(chooser->arraySelections, (std::vector<std::string>{L("report_insult"), L("report_profile"),
                                                                  L("report_channel_blocking")}));
    ui.saveScreen("user-profile-report");
    ASSERT_TRUE(ui.tapText(L("report_channel_blocking")));
    settle();
    EXPECT_EQ(opener->results, std::vector<int>{UserProfileResultDone});
    EXPECT_TRUE(statusShows(L("report_user_sent")));
    // The command is carried out later than the tap, so the test waits before it reads the first
    // entry.
    ASSERT_TRUE(test::eventually([&] { return !queued->values().empty(); }));
    // Types count from zero: insult 0, profile 1, channel blocking 2.
    EXPECT_EQ(queued->values().front(), std::make_pair(int64_t{2}, L("report_channel_blocking")))
        << "the text shown, the third reason's type";
    std::vector<testnet::ServicePages::Hit> reports;
    // The main loop is pumped on every try while the request is on its way.
    ASSERT_TRUE(test::eventually([&] {
        ui.pump();
        reports = ui.network()->contentPages().pages().hits("/abusive-user");
        return !reports.empty();
    }));
    const auto body = nlohmann::json::parse(reports.front().body, nullptr, false);
    EXPECT_EQ(body.value("reported_user", ""), "ben") << reports.front().body;
    EXPECT_EQ(body.value("channel", ""), "news") << reports.front().body;
}

TEST_F(UserProfileActions, AReportThatCannotGoOutSaysSo) {
    // A found user without a name: nothing is sent, and the screen says so.
    show(UserProfileViewController::initWithAddContact(User::initWithName(std::string())));
    // Called directly, so the test does not depend on the flag button being shown for this user.
    screen->onButtonFlag();
    settle();
    ASSERT_TRUE(ui.tapText(L("report_spam")));
    settle();
    // The opener gets the same result as for a report that was sent; only the status text tells
    // them apart.
    EXPECT_EQ(opener->results, std::vector<int>{UserProfileResultDone});
    EXPECT_TRUE(statusShows(L("report_user_not_sent")));
    // Gives a request time to go out before its absence is checked.
    ui.advance(1);
    EXPECT_TRUE(ui.network()->contentPages().pages().hits("/abusive-user").empty());
}

}  // namespace
}  // namespace tovik
