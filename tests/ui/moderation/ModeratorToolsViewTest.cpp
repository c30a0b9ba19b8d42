// The moderator tools panel in a host screen over the real contact model: which
// rows the last speaker, the staff and the untrusted users give in and out of the
// Kurat mode, the duration choosers closing each other, and the code, user and
// duration each choice reports.
#include <tuple>
#include <vector>

#include "PanelHostFixture.h"
#include "contacts/MutedUserEntry.h"
#include "foundation/SystemHelper.h"
#include "hub/events/Event.h"
#include "ui/history/VoteTableViewCell.h"
#include "config/ThemeSettings.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"
#include "ui/moderation/ModeratorToolsView.h"

namespace tovik::test {
namespace {

// Checks the moderator tools panel from its inputs to its reports. The online list, the last
// speaker, the vote id, the mute state and the channel options are set on "news", show() binds the
// channel and builds the rows, and taps on the rows or duration buttons end up as Report values in
// Reports. Rows are addressed by index, so a test that taps depends on the exact row order its
// setup gives. Channel state must be in place before show(), or be followed by an event that makes
// the panel rebuild.
struct Report {
    std::string user;
    int code;
    double duration;
    bool operator==(const Report& other) const {
        return std::tie(user, code, duration) == std::tie(other.user, other.code, other.duration);
    }
};

// Keeps the reports in the order they came, so one comparison at the end of a test proves both
// their order and that no extra report slipped in.
class Reports : public ModeratorToolsDelegate {
public:
    void moderatorToolsView(ModeratorToolsView&, const std::string& user, int type, double duration) override {
        told.push_back({user, type, duration});
    }
    std::vector<Report> told;
};

class ModeratorToolsViewTest : public PanelHostFixture {
protected:
    // The base goes first because it creates the hub and the channel used here. The user "meg" is
    // the signed-in moderator, whom the panel leaves out of its staff rows.
    void SetUp() override {
        PanelHostFixture::SetUp();
        hub->setUsername("meg");
        addToList();
    }
    // Can be called again on the same panel: it binds the channel anew and leaves the duration
    // choosers closed.
    void show() {
        panel->setDelegate(reports);
        panel->viewDidLoad(news);
        hold(panel);
        panel->viewWillAppear();
        panel->setVisible(true);
        ui.pump();
    }
    // Each row: the user's name for a user row, else its action code.
    std::vector<std::string> rows() const {
        std::vector<std::string> found;
        for (const auto& item : panel->arrayItems()) {
            // Tool rows don't carry the name of an online user, so they fall through to their code
            // even when they act on the speaker.
            const bool user = news->isUserOnline(item->name());
            found.push_back(user ? item->name() : std::to_string(item->role()));
        }
        return found;
    }
    // Null when the row isn't a duration-capable cell, as for the rate row, which is a
    // VoteTableViewCell.
    std::shared_ptr<ModeratorSelectionTableViewCell> durationCell(int64_t index) {
        return std::dynamic_pointer_cast<ModeratorSelectionTableViewCell>(
            panel->tableTools()->cellForRowAtIndexPath({0, index}));
    }

    std::shared_ptr<ModeratorToolsView> panel = std::make_shared<ModeratorToolsView>();
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(ModeratorToolsViewTest, TheRowsFollowTheSpeakerTheStaffAndTheKuratMode) {
    struct Case {
        const char* what;
        int speakerRole;
        bool kurat;
        bool muted;
        const char* vid;
        std::vector<std::string> rows;
    };
    // For an ordinary speaker, 15, 16 and 19 are block, mute and kick, and 21 is the rate row,
    // which needs a vote id. A mute turns 16 into 20. A moderator as speaker loses the first three
    // and joins the staff, sorted by name: amy, ben, olga. In Kurat mode an untrusted speaker has
    // no rate row and is listed after the staff instead.
    const Case cases[] = {
        {"an ordinary listener", 0, false, false, "v1", {"15", "16", "19", "21", "11", "amy", "olga"}},
        {"without a vote id", 0, false, false, "", {"15", "16", "19", "11", "amy", "olga"}},
        {"a muted listener", 0, false, true, "v1", {"15", "20", "19", "21", "11", "amy", "olga"}},
        {"a moderator", ChannelRoleModerator, false, false, "v1", {"21", "11", "amy", "ben", "olga"}},
        {"an untrusted listener, Kurat", 0, true, false, "v1", {"15", "16", "19", "11", "12", "amy", "olga", "ben"}},
        {"a trusted listener, Kurat", ChannelRoleTrusted, true, false, "v1",
         {"15", "16", "19", "21", "11", "12", "amy", "olga"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written on each pass, with 0 when the mode is off, so no option carries over from the
        // case before.
        news->setChannelOptions(c.kurat ? ChannelOptionKurat : 0);
        online({{"olga", ChannelRoleOwner}, {"amy", ChannelRoleAdmin}, {"meg", ChannelRoleModerator},
                {"ben", c.speakerRole}});
        if (c.muted) news->addMutedUserEx(MutedUserEntry::initWithUser("ben", "olga", 0));
        spoke("ben", c.vid);
        show();
        EXPECT_EQ(rows(), c.rows) << "meg, the signed-in moderator, is never among the rows";
        // The channel is shared by all cases, so the mute has to go before the next one runs.
        if (c.muted) news->removeMutedUserEx("ben");
    }
    ui.saveScreen("moderator_tools_kurat");
}

TEST_F(ModeratorToolsViewTest, ASpeakerWhoLeftGivesNoSpeakerRows) {
    online({{"olga", ChannelRoleOwner}});
    // The name "ben" is the last author but not in the online list, so the panel treats the
    // channel as having no speaker.
    spoke("ben", "v1");
    show();
    EXPECT_EQ(rows(), (std::vector<std::string>{"11", "olga"}));
    EXPECT_TRUE(panel->lastTalkingUser().empty());
}

TEST_F(ModeratorToolsViewTest, ChoicesReportTheirCodeUserAndDuration) {
    online({{"olga", ChannelRoleOwner}, {"ben", 0}});
    spoke("ben", "v1");
    show();
    ui.saveScreen("moderator_tools");
    const auto& table = *panel->tableTools();
    ASSERT_TRUE(tapRow(table, 0));
    // Opening the chooser changes the row's role in place and raises its height, while its index
    // stays 1.
    ASSERT_TRUE(ui.tap(durationCell(1)->buttonRight));
    EXPECT_EQ(panel->arrayItems()[1]->role(), ModeratorToolMuteFor);
    EXPECT_EQ(panel->tableTools()->rectForRowAtIndexPath({0, 1}).height(), ModeratorToolsView::kChooserHeight);
    ASSERT_TRUE(ui.tap(durationCell(0)->buttonRight));
    EXPECT_EQ(panel->arrayItems()[0]->role(), ModeratorToolBlockFor);
    EXPECT_EQ(panel->arrayItems()[1]->role(), ModeratorToolMute) << "the block chooser closed the mute chooser";
    ui.saveScreen("moderator_tools_block_chooser");
    // The second button is one hour, reported as 3600 with the timed block code instead of the
    // plain one.
    ASSERT_TRUE(ui.tap(durationCell(0)->arrayButtons[1]));
    ASSERT_TRUE(tapRow(table, 0)) << "picking the open chooser closes it";
    EXPECT_EQ(panel->arrayItems()[0]->role(), ModeratorToolBlock);
    // The rows are block, mute, kick, rate, 11 and olga, so index 2 kicks the speaker and index 5
    // picks the staff user.
    ASSERT_TRUE(tapRow(table, 2));
    ASSERT_TRUE(tapRow(table, 5));
    // Four reports for all the taps above: opening, switching and closing the choosers report
    // nothing, and choices without a duration carry -1.
    EXPECT_EQ(reports->told, (std::vector<Report>{{"ben", ModeratorToolBlock, -1},
                                                  {"ben", ModeratorToolBlockFor, 3600},
                                                  {"ben", ModeratorToolKick, -1},
                                                  {"olga", ModeratorToolTalkToStaffUser, -1}}));
}

// A speaker without a known profile: the rate row's picture is the placeholder the
// other rows of him show, not an empty tile.
TEST_F(ModeratorToolsViewTest, TheRateRowShowsThePlaceholderForASpeakerWithoutAPicture) {
    online({{"olga", ChannelRoleOwner}, {"ben", 0}});
    spoke("ben", "v1");
    show();
    // Fixes the order first, since the lookups below take index 3 as the rate row and index 1 as
    // the mute row.
    ASSERT_EQ(rows(), (std::vector<std::string>{"15", "16", "19", "21", "11", "olga"}));
    const auto rate = std::dynamic_pointer_cast<VoteTableViewCell>(panel->tableTools()->cellForRowAtIndexPath({0, 3}));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->imageProfile->image, ThemeSettings::imageNamed("UserPlaceholder.png"));
    EXPECT_EQ(durationCell(1)->imageLeft->image, rate->imageProfile->image) << "as the mute row shows him";
}

// The panel rebuilds its rows whenever a profile or a list comes in: an open chooser
// of durations stays open for the same speaker, and closes for another.
TEST_F(ModeratorToolsViewTest, ARebuildKeepsTheOpenChooserWhileItsSpeakerStays) {
    online({{"olga", ChannelRoleOwner}, {"ben", 0}, {"cai", 0}});
    // Each pass opens the mute chooser while ben is the speaker and then names the speaker for the
    // rebuild: ben again keeps it open, cai closes it.
    for (const auto& [speaker, open] : {std::pair{"ben", true}, std::pair{"cai", false}}) {
        SCOPED_TRACE(speaker);
        spoke("ben", "v1");
        show();
        ASSERT_TRUE(ui.tap(durationCell(1)->buttonRight));
        ASSERT_EQ(panel->arrayItems()[1]->role(), ModeratorToolMuteFor);
        spoke(speaker, "v1");
        // The event makes the panel rebuild; the new speaker was set on the channel alone, without
        // telling the panel.
        hub->sendEvent(Event::initWithType(EVENT_PROFILELIST_UPATED));
        ui.pump();
        EXPECT_EQ(panel->arrayItems()[1]->role(), open ? ModeratorToolMuteFor : ModeratorToolMute);
        EXPECT_EQ(panel->lastTalkingUser(), speaker);
    }
    // Shown again, the panel opens with its choosers closed.
    ASSERT_TRUE(ui.tap(durationCell(1)->buttonRight));
    show();
    EXPECT_EQ(panel->arrayItems()[1]->role(), ModeratorToolMute);
}

TEST_F(ModeratorToolsViewTest, BindingTheSameChannelAgainRebuildsOnlyWithoutOnlineUsers) {
    online({{"olga", ChannelRoleOwner}, {"ben", 0}});
    spoke("ben", "");
    show();
    // A copy of the item pointers. Comparing them tells whether the items are the same objects, so
    // a rebuild shows even when the new rows would look alike.
    const auto before = panel->arrayItems();
    // The count is set apart from the list of two users; it is this number, zero or not, that
    // decides whether binding the same channel rebuilds the rows.
    news->setOnlineCount(3);
    panel->viewDidLoad(news);
    EXPECT_EQ(panel->arrayItems(), before);
    news->setOnlineCount(0);
    panel->viewDidLoad(news);
    EXPECT_NE(panel->arrayItems(), before);
}

}  // namespace
}  // namespace tovik::test
