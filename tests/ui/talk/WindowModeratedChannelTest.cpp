// The owner of a moderated channel in the client's window and a listener as a client
// program of his own, both on the channel that the network in the process serves:
// ben talks, olga hears him, opens the moderator tools of the channel's talk screen
// with the mouse and mutes him for an hour; the channel tells ben, whose client
// lets go of its push-to-talk and marks the channel muted. Olga's private talk with
// the moderators shows its watermark under the talk button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "foundation/SystemHelper.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/audio/WavFile.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "testnet/LoginChannels.h"
#include "testnet/LoginServer.h"
#include "testnet/ServedChannels.h"
#include "testnet/TestNetwork.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/common/Slydeck.h"
#include "ui/history/VoteTableViewCell.h"
#include "ui/moderation/ModeratorSelectionTableViewCell.h"
#include "ui/moderation/ModeratorToolAction.h"
#include "ui/moderation/ModeratorToolsTableViewCell.h"
#include "ui/moderation/ModeratorToolsView.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using nlohmann::json;
using test::dataFolder;
using test::ok;

class WindowModeratedChannelTest : public WindowProgramFixture {
protected:
    void SetUp() override {
        WindowProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // Ben talks for longer than the test lets him: the mute ends his message.
        ASSERT_FALSE(microphoneInput("ben", 8).empty()) << "espeak-ng and sox make the phrase";
        // news: olga's moderated channel.
        location = serveChannel("news", "olga", ChannelOptionKurat);
        ASSERT_NE(location, nullptr);
    }
    // olga signed in to the window with news added: the channel once the supernode has told
    // her its status (online, moderated, her role the owner's); null, with the failure recorded,
    // when a step failed.
    std::shared_ptr<Channel> newsOfOlga() {
        deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
        if (!deck) return nullptr;
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", "news"}}).value("ok", false), true);
        std::shared_ptr<Channel> news;
        const bool told = pumpUntil([&] {
            news = Tovik::getClient()->getContactList()->getChannel("news");
            return news && news->isOnline() && news->isKurat();
        });
        EXPECT_TRUE(told) << ui_->tree();
        return told ? news : nullptr;
    }

    // olga on news's talk screen, ready for clicks, and ben, signed in before her,
    // joined with it online, the voice going as datagrams; null, with the failure
    // recorded, when a step failed.
    std::shared_ptr<TalkViewController> newsTalkScreenWithBenIn(test::ClientProgram& ben) {
        letVoiceGoAsDatagrams();
        if (!newsOfOlga()) return nullptr;
        const auto talk = talkScreenOf(deck, "news");
        if (!talk) return nullptr;
        waitForPointer();
        joinsWithItOnline(ben, "news");
        return HasFatalFailure() ? nullptr : talk;
    }
    // The header's tools button clicked until the tools show the row of the text.
    bool toolsShowingTheRow(TalkViewController& talk, const std::string& row) {
        const auto& layout = talk.layout();
        return clickUntil(
            [&]() -> std::optional<kit::Point> {
                if (layout->viewModeratorTools->visible() || talk.moderatorToolsBusy()) return std::nullopt;
                return centreOfShown(ui_->findByLabel(SystemHelper::localize("label_moderator_tools")));
            },
            [&] {
                kit::Clock::advance(0.1);
                return layout->viewModeratorTools->visible() && !talk.moderatorToolsBusy() &&
                       centreOfText(row).has_value();
            });
    }

    // From the header's tools, ben's row: a private talk with him; then the banner's
    // options button, until the user menu shows its block and mute rows.
    void openTheUserMenuOfThePrivateTalkWithBen(TalkViewController& talk) {
        const auto& layout = talk.layout();
        const std::string talkToBen = SystemHelper::localize("label_talk_to_untrusted");
        ASSERT_TRUE(toolsShowingTheRow(talk, talkToBen)) << ui_->tree();
        ASSERT_TRUE(clickUntil([&] { return centreOfText(talkToBen); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   return talk.talkType() == ModeratorToolTalkToUntrustedUser &&
                                          !layout->viewModeratorTools->visible() && !talk.moderatorToolsBusy();
                               }))
            << ui_->tree();
        ASSERT_TRUE(clickUntil([&] { return centreOfShown(layout->buttonModOptions); },
                               [&] {
                                   kit::Clock::advance(0.1);
                                   return ui_->findByLabel(SystemHelper::localize("menu_mute_duration")) != nullptr &&
                                          ui_->findByLabel(SystemHelper::localize("menu_block_duration")) != nullptr &&
                                          !talk.selectionMenuBusy();
                               }))
            << ui_->tree();
    }
    // The block and mute requests the channel's location has had, once there are that many.
    std::vector<json> restrictionsAsked(size_t count) {
        std::vector<json> found;
        pumpUntil([&] {
            found.clear();
            for (const auto& request : location->requests()) {
                const std::string command = request.body ? request.body->value("command", "") : "";
                if (command == "channel_block" || command == "channel_mute") found.push_back(*request.body);
            }
            return found.size() >= count;
        });
        return found;
    }

    std::shared_ptr<testnet::ChannelLocation> location;
    std::shared_ptr<Slydeck> deck;
};

TEST_F(WindowModeratedChannelTest, TheOwnerMutesTheListenerSheHearsFromTheToolsAndHisClientLetsGoAndMarksTheChannelMuted) {
    // Ben signs in before olga's window moves its clock on, so that his proofs fall
    // within the login server's time window.
    const auto ben = signedInSpeaker("ben");
    ASSERT_TRUE(ben);

    letVoiceGoAsDatagrams();
    const auto news = newsOfOlga();
    ASSERT_TRUE(news);
    auto talk = talkScreenOf(deck, "news");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    ASSERT_EQ(talk->toolMenu(), ToolMenuModeratorTools);
    // Made ready before ben talks, so that its trial clicks land on a quiet screen.
    waitForPointer();

    // Ben joins and talks; olga hears him.
    kit::log::Capture log;
    joinsWithItOnline(*ben, "news");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "news"}})); })) << ben->log();
    ASSERT_TRUE(pumpUntil([&] { return news->lastActiveAuthor() == "ben"; }, test::kHangBoundSeconds))
        << "olga hears ben\n"
        << ben->log();
    // The engine names its author before it reports the message begun.
    EXPECT_TRUE(pumpUntil([&] { return log.contains("[QC] Incoming message begins:"); }));
    // The message selects news again: the talk screen on top is the one to use.
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk != nullptr && talk->contact() == news && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();

    const auto& tools = talk->layout()->viewModeratorTools;
    // While ben talks, the tools button is the one beside his name, once his header
    // has slid in.
    std::shared_ptr<kit::ui::View> toolsButton;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        toolsButton = ui_->findByLabel(SystemHelper::localize("label_moderator_tools"));
        return toolsButton == talk->layout()->buttonToolsReceiving;
    })) << ui_->tree();
    click(centreOf(toolsButton));
    ASSERT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return tools->visible() && !talk->moderatorToolsBusy();
        },
        5))
        << ui_->tree();
    ASSERT_NE(ui_->findByText(SystemHelper::localize("label_mute_last_user", "%username%", "ben")), nullptr)
        << "the tools offer to mute the speaker olga heard\n"
        << ui_->tree();
    ui_->saveScreen("window-moderated-channel-tools-for-a-listener");
    // The mute's durations each show their title whole beside their clock.
    const auto hour = hourOfTheOpenedMuteDurations();
    ASSERT_NE(hour, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-moderated-channel-mute-durations");
    for (const char* key : {"voice_over_duration_5_minutes", "voice_over_duration_1_hour",
                            "voice_over_duration_5 hours", "voice_over_duration_1_day"}) {
        const auto button = std::dynamic_pointer_cast<kit::ui::Button>(ui_->findByLabel(SystemHelper::localize(key)));
        ASSERT_NE(button, nullptr) << key << ui_->tree();
        const auto image = button->currentImage();
        const double room = button->bounds().width() - (image ? image->size().width : 0);
        EXPECT_LE(kit::TextLayout::measure(button->currentTitle(), button->titleLabel->font, 0,
                                           kit::TextLayout::Lines::Single)
                      .width,
                  room)
            << key << " is cut";
    }
    ASSERT_TRUE(clickView(hour)) << ui_->tree();
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return !tools->visible();
        },
        5))
        << "the chosen row closes the tools";

    EXPECT_TRUE(pumpUntil([&] { return ben->log().find("[PTTController] pttUp [muted]") != std::string::npos; },
                          test::kHangBoundSeconds))
        << "ben's client lets go at the channel's word\n"
        << ben->log();
    EXPECT_TRUE(holdsWhilePumping([&] { return ben->send({{"op", "select"}, {"channel", "news"}}).value("muted", false); }))
        << "ben's channel is marked muted\n"
        << ben->log();
    EXPECT_FALSE(news->amIMuted()) << "the owner is not muted";
    ui_->saveScreen("window-moderated-channel-after-the-mute");

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

// Where a label draws its text's first line, in the window's points: a one-line
// label and wrapped lines sit in the middle of a taller frame.
double drawnTextTop(const kit::ui::Label& label) {
    const kit::Rect frame = label.convertRectToView(label.bounds(), nullptr);
    const double height =
        label.numberOfLines == 1
            ? kit::TextLayout::measure(label.text, label.fittedFont(), 0, kit::TextLayout::Lines::Single).height
            : kit::TextLayout::measure(label.text, label.font, frame.width(), kit::TextLayout::Lines::Wrapped).height;
    return frame.y() + std::max(0.0, (frame.height() - height) / 2);
}

// While ben talks on olga's plain channel plaza, the tools offer his rows of every
// kind (the timed block and mute, the bounce, the rating of his message) and the
// channel's: each shows its picture at one size and place, its title at one height in
// the row and its detail right under the title.
TEST_F(WindowModeratedChannelTest, EveryRowOfTheToolsShowsItsPictureAtOneSizeAndItsDetailUnderItsTitle) {
    ASSERT_NE(serveChannel("plaza", "olga", 0), nullptr);
    const auto ben = signedInSpeaker("ben");
    ASSERT_TRUE(ben);
    letVoiceGoAsDatagrams();
    deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    ASSERT_NE(deck, nullptr);
    ASSERT_EQ(send({{"op", "channeladd"}, {"channel", "plaza"}}).value("ok", false), true);
    std::shared_ptr<Channel> plaza;
    ASSERT_TRUE(pumpUntil([&] {
        plaza = Tovik::getClient()->getContactList()->getChannel("plaza");
        return plaza && plaza->isOnline();
    })) << ui_->tree();
    auto talk = talkScreenOf(deck, "plaza");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    waitForPointer();
    joinsWithItOnline(*ben, "plaza");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(holdsWhilePumping([&] { return ok(ben->send({{"op", "talk"}, {"channel", "plaza"}})); })) << ben->log();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && plaza->lastActiveAuthor() == "ben" &&
               ui_->findByLabel(SystemHelper::localize("label_moderator_tools")) ==
                   talk->layout()->buttonToolsReceiving;
    })) << ui_->tree();
    const auto& tools = talk->layout()->viewModeratorTools;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (tools->visible() || talk->moderatorToolsBusy()) return std::nullopt;
            return centreOfShown(talk->layout()->buttonToolsReceiving);
        },
        [&] {
            kit::Clock::advance(0.1);
            return tools->visible() && !talk->moderatorToolsBusy();
        }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-moderated-channel-tools-rows");

    struct Row {
        std::string title;
        kit::Rect cell, picture;
        double titleTop, detailTop;
    };
    std::vector<Row> rows;
    const auto take = [&](const kit::ui::TableViewCell& cell, const kit::ui::View& picture, const kit::ui::Label& title,
                          const kit::ui::Label& detail) {
        if (!cell.window() || title.text.empty() || detail.text.empty()) return;
        rows.push_back({title.text, inWindow(cell), inWindow(picture), drawnTextTop(title), drawnTextTop(detail)});
    };
    for (const auto& cell : tools->tableTools()->visibleCells()) {
        if (const auto timed = std::dynamic_pointer_cast<ModeratorSelectionTableViewCell>(cell))
            take(*timed, *timed->imageLeft, *timed->labelTitle, *timed->labelDetail);
        else if (const auto tool = std::dynamic_pointer_cast<ModeratorToolsTableViewCell>(cell))
            take(*tool, *tool->imageProfile, *tool->labelTitleText, *tool->labelDetailText);
        else if (const auto vote = std::dynamic_pointer_cast<VoteTableViewCell>(cell))
            take(*vote, *vote->imageProfile, *vote->labelTitle, *vote->labelDetail);
    }
    ASSERT_GE(rows.size(), 4u) << ui_->tree();
    const Row& first = rows.front();
    for (const auto& row : rows) {
        EXPECT_EQ(row.picture.size, first.picture.size) << "the picture of \"" << row.title << "\"";
        EXPECT_NEAR(row.picture.x(), first.picture.x(), 0.5) << row.title;
        EXPECT_NEAR(row.titleTop - row.cell.y(), first.titleTop - first.cell.y(), 1) << "the title of " << row.title;
        EXPECT_NEAR(row.detailTop - row.titleTop, first.detailTop - first.titleTop, 1) << "the detail of " << row.title;
    }
    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "release"}})); })) << ben->log();
}

TEST_F(WindowModeratedChannelTest, TheOwnersPrivateTalkWithTheModeratorsDrawsItsWatermarkUnderTheTalkButton) {
    const auto news = newsOfOlga();
    ASSERT_TRUE(news);
    const auto talk = talkScreenOf(deck, "news");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    waitForPointer();

    // The tools button of the header, then the moderators' row: a private talk with them.
    const auto& layout = talk->layout();
    ASSERT_TRUE(toolsShowingTheRow(*talk, SystemHelper::localize("menu_moderators"))) << ui_->tree();
    ASSERT_TRUE(clickUntil([&] { return centreOfText(SystemHelper::localize("menu_moderators")); },
                           [&] {
                               kit::Clock::advance(0.1);
                               return talk->talkType() == ModeratorToolTalkToModerators &&
                                      layout->imageTransparent->image != nullptr;
                           }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-moderated-private-talk");

    // The watermark's branch of the screen comes before the talk area, which is drawn over it.
    const auto& drawn = layout->subviews();
    const auto branchOf = [&](const kit::ui::View& view) {
        return std::distance(drawn.begin(), std::find_if(drawn.begin(), drawn.end(), [&](const auto& branch) {
                                 return view.isDescendantOfView(branch.get());
                             }));
    };
    EXPECT_LT(branchOf(*layout->imageTransparent), branchOf(*layout->transformView)) << ui_->tree();

    // The watermark shows whole, clear of the talk area and of the small buttons: a
    // part of it under the talk button left a grey fragment peeking out below.
    const kit::Rect mark = inWindow(*layout->imageTransparent);
    EXPECT_GE(mark.width(), 48) << "big enough to make out";
    const std::shared_ptr<kit::ui::View> parts[] = {layout->transformView, layout->buttonCamera, layout->buttonAlert,
                                                    layout->viewNew};
    for (const auto& part : parts) {
        const kit::Rect shown = inWindow(*part);
        EXPECT_FALSE(mark.x() < shown.x() + shown.width() && shown.x() < mark.x() + mark.width() &&
                     mark.y() < shown.y() + shown.height() && shown.y() < mark.y() + mark.height())
            << "the watermark at " << mark.y() << "-" << mark.y() + mark.height() << " lies under a part at "
            << shown.y() << "-" << shown.y() + shown.height();
    }
    // Drawn there: its glyph is darker than the screen's ground beside it.
    const auto screen = ui_->screenshot();
    const auto ground = screen->pixelAtPoint({2, mark.y() + mark.height() / 2});
    int marked = 0;
    for (double y = mark.y(); y < mark.y() + mark.height(); y += 1)
        for (double x = mark.x(); x < mark.x() + mark.width(); x += 1)
            marked += screen->pixelAtPoint({x, y}).red + 12 < ground.red;
    EXPECT_GT(marked, 100) << "the watermark shows";
}

// In a private talk with ben, an untrusted listener, the banner's options open the
// user menu, whose mute row's clock offers the durations: an hour mutes him.
TEST_F(WindowModeratedChannelTest, ThePrivateTalksMuteRowOffersDurationsAndAnHourMutesTheListener) {
    const auto ben = signedInSpeaker("ben");
    ASSERT_TRUE(ben);
    const auto talk = newsTalkScreenWithBenIn(*ben);
    ASSERT_NE(talk, nullptr) << ui_->tree();

    openTheUserMenuOfThePrivateTalkWithBen(*talk);
    if (HasFatalFailure()) return;
    ui_->saveScreen("window-moderated-private-talk-user-menu");
    ASSERT_TRUE(clickMuteForAnHour()) << ui_->tree();
    EXPECT_TRUE(holdsWhilePumping([&] { return ben->send({{"op", "select"}, {"channel", "news"}}).value("muted", false); }))
        << "ben's channel is marked muted\n"
        << ben->log();

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

// A choice in the user menu of a private talk with ben: a row itself, or its clock
// and then one of the durations it opens in the row.
struct RestrictionCase {
    const char* name;
    const char* row;       // the row's title
    const char* clock;     // its clock button, or null: the row itself is clicked
    const char* duration;  // the chooser's button
    const char* command;
    double seconds;  // -1: no limit
};
void PrintTo(const RestrictionCase& c, std::ostream* out) { *out << c.name; }

class WindowPrivateTalkRestrictionTest : public WindowModeratedChannelTest,
                                         public testing::WithParamInterface<RestrictionCase> {};

// A guard of the user menu in a private talk with ben: a click on the block or mute
// row itself restricts him without a time limit; its clock opens the durations in
// the row, and the one clicked goes with the request. Each choice ends the private talk.
// Each case starts from a ben not yet restricted: once blocked, any change of the
// contact list ends a new private talk with him, as it ends one with a user blocked
// meanwhile, and the network's notice of the first block may come during the next.
TEST_P(WindowPrivateTalkRestrictionTest, TheChoiceRestrictsTheListenerAndEndsThePrivateTalk) {
    const RestrictionCase& c = GetParam();
    const auto ben = signedInSpeaker("ben");
    ASSERT_TRUE(ben);
    const auto talk = newsTalkScreenWithBenIn(*ben);
    ASSERT_NE(talk, nullptr) << ui_->tree();

    openTheUserMenuOfThePrivateTalkWithBen(*talk);
    if (HasFatalFailure()) return;
    const double chosenAt = kit::Clock::now();
    if (c.clock) {
        ASSERT_TRUE(durationOpenedBy(c.clock, c.duration)) << "the clock opens the durations\n" << ui_->tree();
        settle();
        ui_->saveScreen(std::string("window-moderated-private-talk-durations-") + c.name);
        // Looked for again: the menu builds its rows anew on the hub's events (a profile or
        // the contact list coming meanwhile), and the button first found may stand in
        // another row's cell by now.
        ASSERT_TRUE(clickView(ui_->findByLabel(SystemHelper::localize(c.duration)))) << ui_->tree();
    } else {
        const auto at = centreOfText(SystemHelper::localize(c.row));
        ASSERT_TRUE(at) << ui_->tree();
        click(*at);
    }
    const auto asked = restrictionsAsked(1);
    ASSERT_FALSE(asked.empty()) << "the request reached the channel";
    // A datagram's request may come more than once: every copy is the one asked.
    for (const auto& body : asked) {
        EXPECT_EQ(body.value("command", ""), c.command);
        EXPECT_EQ(body.value("username", ""), "ben");
        if (c.seconds == -1) {
            EXPECT_FALSE(body.contains("release")) << "no time limit: " << body.dump();
            EXPECT_FALSE(body.contains("duration")) << body.dump();
        } else {
            EXPECT_NEAR(body.value("release", 0.0), chosenAt + c.seconds, 2) << body.dump();
            EXPECT_EQ(body.value("duration", 0.0), c.seconds);
        }
    }
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return talk->talkType() == TalkViewController::kTalkChannel && !talk->selectionMenuBusy();
    }, 5))
        << "the choice ends the private talk\n"
        << ui_->tree();
    settle();
    ui_->saveScreen(std::string("window-moderated-private-talk-after-") + c.name);
    if (std::string(c.command) == "channel_mute") {
        EXPECT_TRUE(holdsWhilePumping([&] { return ben->send({{"op", "select"}, {"channel", "news"}}).value("muted", false); }))
            << "ben's channel is marked muted\n"
            << ben->log();
    }

    EXPECT_TRUE(whilePumping([&] { return ok(ben->send({{"op", "quit"}})); }));
    EXPECT_EQ(whilePumping([&] { return ben->finish(); }), 0) << ben->log();
}

INSTANTIATE_TEST_SUITE_P(
    BlockAndMute, WindowPrivateTalkRestrictionTest,
    testing::Values(RestrictionCase{"block_by_the_row", "menu_block_user", nullptr, nullptr, "channel_block", -1},
                    RestrictionCase{"block_for_5_hours", "menu_block_user", "menu_block_duration",
                                    "voice_over_duration_5 hours", "channel_block", 18000},
                    RestrictionCase{"mute_by_the_row", "menu_channel_mute", nullptr, nullptr, "channel_mute", -1}),
    [](const testing::TestParamInfo<RestrictionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovik
