// The member's profile in the client's window, as a channel owner uses it with the
// mouse: from the talk screen of her channel the options eye leads to the channel's
// users, a click on a member opens his profile, whose mute row's duration button
// offers the durations; five minutes reach the channel, and the member's reputation
// opens from the profile's button bar. The member's action rows, the tab bar and the
// channel's own profile rows show what they say where a person reads it.
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/RsaKeysImpl.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "testnet/ChannelLocation.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/SmartSupernode.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/common/CustomTableViewCell.h"
#include "ui/common/SelectionViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/ReputationViewController.h"
#include "ui/profile/UserProfileViewController.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowUserProfileTest : public WindowProgramFixture {
protected:
    // olga on the talk screen of her channel news (moderated when asked), whose one
    // user is ben: the eye, then the users tab once ben's row shows; that tab's stack,
    // or null (the failure recorded) when a step failed.
    std::shared_ptr<kit::ui::NavigationController> newsUsersTab(bool moderated = false) {
        location = std::make_shared<testnet::ChannelLocation>("news", keys);
        if (!location->start()) {
            ADD_FAILURE() << "the channel's location did not start";
            return nullptr;
        }
        location->setUsersAnswer({{{"users_online", 1}, {"subscribers", {{{"n", "ben"}}}}}});
        ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
        testnet::LoginChannel directory;
        if (moderated) directory.type = "protected";
        ui_->network()->loginServers().channels()->add("news", directory);
        ui_->network()->lists().setReputation("news", "ben", {12, 3, 5, 2});
        ui_->network()->lists().setReputation("", "ben", {40, 9, 30, 8});
        const auto screen = olgasTalkScreenOf(*location, *keys, [moderated](Channel& channel) {
            channel.setIsEnabled(true);
            channel.setKurat(moderated);
        });
        if (!screen.talk) return nullptr;
        waitForPointer();
        if (HasFatalFailure()) return nullptr;
        tabs = tabsFromTheEye(screen.deck);
        if (!tabs) {
            ADD_FAILURE() << "no tabs\n" << ui_->tree();
            return nullptr;
        }
        const auto stack = clickTabOf<ChannelUsersViewController>(*tabs, [&](const kit::ui::NavigationController& tab) {
            return std::dynamic_pointer_cast<ChannelUsersViewController>(tab.topViewController()) && ui_->findByText("ben");
        });
        if (!stack) ADD_FAILURE() << "no users tab\n" << ui_->tree();
        return stack;
    }
    // ben's profile, opened by a click on his row of the users tab, once its action
    // rows are there; null when it does not open.
    std::shared_ptr<UserProfileViewController> bensProfile(const std::shared_ptr<kit::ui::NavigationController>& stack) {
        std::shared_ptr<UserProfileViewController> profile;
        const bool opened = pumpUntil([&] {
            kit::Clock::advance(0.1);
            profile = std::dynamic_pointer_cast<UserProfileViewController>(stack->topViewController());
            if (!profile) {
                if (const auto row = ui_->findByText("ben")) click(centreOf(row));
            }
            return profile && !profile->arrayValidActionRows.empty();
        });
        return opened ? profile : nullptr;
    }

    // ben's profile from the users tab of news, settled; null when a step failed.
    std::shared_ptr<UserProfileViewController> bensSettledProfile() {
        const auto stack = newsUsersTab();
        if (!stack) return nullptr;
        const auto profile = bensProfile(stack);
        if (!profile) return nullptr;
        settle();
        return profile;
    }

    std::shared_ptr<RsaKeyPairImpl> keys = std::make_shared<RsaKeyPairImpl>(1024);
    std::shared_ptr<testnet::ChannelLocation> location;
    std::shared_ptr<kit::ui::TabBarController> tabs;
};

// The middle row, in the window's points, of the picture's pixels in the rectangle
// that are darker than its middle grey; none without such pixels.
std::optional<double> middleOfTheDark(const kit::Image& image, kit::Rect rect) {
    const double scale = image.scale();
    double sum = 0;
    int dark = 0;
    for (int y = int(rect.y() * scale); y < int((rect.y() + rect.height()) * scale); ++y)
        for (int x = int(rect.x() * scale); x < int((rect.x() + rect.width()) * scale); ++x)
            if (x >= 0 && y >= 0 && x < image.pixelWidth() && y < image.pixelHeight() &&
                image.pixelAt(x, y).red < 128) {
                sum += y;
                ++dark;
            }
    if (dark == 0) return std::nullopt;
    return sum / dark / scale;
}

TEST_F(WindowUserProfileTest, AnOwnerMutesAMemberForFiveMinutesAndReadsHisReputation) {
    const auto stack = newsUsersTab();
    ASSERT_NE(stack, nullptr);
    auto profile = bensProfile(stack);
    ASSERT_TRUE(profile) << ui_->tree();
    ui_->saveScreen("window-user-profile-member");

    // The mute row's duration button, then five minutes.
    const auto durations = ui_->findByLabel(SystemHelper::localize("menu_mute_duration"));
    ASSERT_NE(durations, nullptr) << ui_->tree();
    click(centreOf(durations));
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<SelectionViewController>(stack->topViewController()) &&
               ui_->findByText(SystemHelper::localize("voice_over_duration_5_minutes"));
    })) << ui_->tree();
    click(*centreOfText(SystemHelper::localize("voice_over_duration_5_minutes")));
    std::optional<nlohmann::json> sent;
    EXPECT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        for (const auto& request : location->requests())
            if (request.body && request.body->value("command", "") == "channel_mute") sent = *request.body;
        return sent.has_value();
    })) << "the mute reached the channel " << ui_->tree();
    if (sent) {
        EXPECT_EQ(sent->value("username", ""), "ben");
        EXPECT_EQ(sent->value("duration", 0.0), 300);
        EXPECT_FALSE(sent->contains("release")) << sent->dump();
    }
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return std::dynamic_pointer_cast<ChannelUsersViewController>(stack->topViewController()) != nullptr;
    })) << "the profile has closed " << ui_->tree();

    // Again on ben's profile: the bar's reputation button, brought back by a click on
    // the picture when it has hidden.
    profile = bensProfile(stack);
    ASSERT_TRUE(profile) << ui_->tree();
    std::shared_ptr<ReputationViewController> reputation;
    ASSERT_TRUE(pumpUntil([&] {
        reputation = std::dynamic_pointer_cast<ReputationViewController>(stack->topViewController());
        if (reputation) return true;
        if (const auto button = ui_->findByLabel(SystemHelper::localize("title_reputation"))) {
            click(centreOf(button));
        } else {
            click(centreOf(profile->buttonProfile));
        }
        return false;
    })) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        return !reputation->tableResults()->hidden && reputation->tableResults()->numberOfRowsInSection(0) == 4;
    })) << ui_->tree();
    EXPECT_EQ(reputation->channel(), std::optional<std::string>("news"));
    ui_->saveScreen("window-user-profile-reputation");
    location->stop();
}

// The member's name is the title the bar draws over his profile, in a plain and in a
// moderated channel, where every member has a role that the screen reader says with it.
class WindowMemberTitleTest : public WindowUserProfileTest, public testing::WithParamInterface<bool> {};

TEST_P(WindowMemberTitleTest, AMembersProfileIsTitledWithHisName) {
    const bool moderated = GetParam();
    const auto stack = newsUsersTab(moderated);
    ASSERT_NE(stack, nullptr);
    const auto profile = bensProfile(stack);
    ASSERT_TRUE(profile) << ui_->tree();
    settle();
    ui_->saveScreen(moderated ? "window-user-profile-title-moderated" : "window-user-profile-title-plain");
    const auto& bar = *stack->navigationBar();
    EXPECT_EQ(bar.shownTitle(), "ben");
    // Drawn where a person reads it: the letters stand out from the bar around them.
    const auto title = bar.convertRectToView(bar.titleFrame(), nullptr);
    const auto ground = ui_->screenshot()->pixelAtPoint({title.x() + 2, title.y() + title.height() / 2});
    const kit::Rect middle{centreOf(title).x - 30, title.y() + 8, 60, title.height() - 16};
    EXPECT_GE(strongestContrastIn(middle, kit::Color::rgb255(ground.red, ground.green, ground.blue)), 4.5);
    const std::string role = SystemHelper::localize("label_untrusted_user");
    EXPECT_EQ(profile->navigationItem()->accessibilityLabel, moderated ? "ben, " + role : "");
    location->stop();
}

INSTANTIATE_TEST_SUITE_P(PlainAndModerated, WindowMemberTitleTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Moderated" : "Plain"; });

TEST_F(WindowUserProfileTest, AMembersActionTitlesSitLevelWithTheirIconsAndTheSelectedTabShowsItsTitle) {
    const auto profile = bensSettledProfile();
    ASSERT_TRUE(profile) << ui_->tree();
    ui_->saveScreen("window-user-profile-actions");
    const auto image = ui_->screenshot();
    const auto& bar = *tabs->tabBar();
    const double barTop = bar.convertRectToView(bar.bounds(), nullptr).y();
    int rows = 0;
    for (int64_t row = 0; row < profile->tableActions->numberOfRowsInSection(0); ++row) {
        const auto cell = profile->tableActions->cellForRowAtIndexPath({0, row});
        if (!cell || !cell->window() || !cell->imageView->image) continue;
        // Only the rows the tab bar leaves whole.
        const auto shown = cell->convertRectToView(cell->bounds(), nullptr);
        if (shown.y() + shown.height() > barTop) continue;
        const auto& title = *cell->textLabel;
        const auto icon = cell->imageView->convertRectToView(cell->imageView->bounds(), nullptr);
        const auto drawn = middleOfTheDark(*image, title.convertRectToView(title.bounds(), nullptr));
        if (!drawn) continue;
        ++rows;
        EXPECT_NEAR(*drawn, icon.y() + icon.height() / 2, 3) << "\"" << title.text << "\" beside its icon";
    }
    EXPECT_GT(rows, 0) << "no action row shows\n" << ui_->tree();

    // The selected users tab shows its title, in a colour of its own on the bar.
    ASSERT_TRUE(bar.selectedIndex.has_value());
    const double share = bar.bounds().width() / double(bar.items.size());
    const auto band = bar.convertRectToView({share * double(*bar.selectedIndex), 32, share, 14}, nullptr);
    const auto ground = image->pixelAt(int((band.x() + 2) * image->scale()), int((band.y() + 7) * image->scale()));
    int lettered = 0;
    for (int y = int(band.y() * image->scale()); y < int((band.y() + band.height()) * image->scale()); ++y)
        for (int x = int(band.x() * image->scale()); x < int((band.x() + band.width()) * image->scale()); ++x) {
            const auto p = image->pixelAt(x, y);
            lettered += std::abs(p.red - ground.red) + std::abs(p.green - ground.green) + std::abs(p.blue - ground.blue) > 150;
        }
    EXPECT_GT(lettered, 20) << "the selected tab's title \"" << bar.items[*bar.selectedIndex]->title << "\" does not show";
    location->stop();
}

// Every action row of a member draws its icon at one size, and every title starts
// where the others do.
TEST_F(WindowUserProfileTest, AMembersActionRowsShowTheirIconsAtOneSizeAndTheirTitlesFromOneStart) {
    const auto profile = bensSettledProfile();
    ASSERT_TRUE(profile) << ui_->tree();
    std::optional<kit::Size> iconSize;
    std::optional<double> titleStart;
    int rows = 0;
    for (int64_t row = 0; row < profile->tableActions->numberOfRowsInSection(0); ++row) {
        profile->tableActions->scrollToRowAtIndexPath({0, row}, kit::ui::ScrollPosition::Middle, false);
        pumpUntil([] { return false; }, 0.05);
        const auto cell = profile->tableActions->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell && cell->window() && cell->imageView->image) << "row " << row << "\n" << ui_->tree();
        const auto& title = *cell->textLabel;
        const kit::Size size = inWindow(*cell->imageView).size;
        const double start = inWindow(title).x();
        if (!iconSize) iconSize = size, titleStart = start;
        ++rows;
        EXPECT_EQ(size.width, iconSize->width) << "\"" << title.text << "\"'s icon";
        EXPECT_EQ(size.height, iconSize->height) << "\"" << title.text << "\"'s icon";
        EXPECT_EQ(start, *titleStart) << "\"" << title.text << "\"";
    }
    // The page turned down with the wheel to the last rows, for the picture.
    for (int notch = 0; notch < 6; ++notch) wheelNotch({160, 300}, false);
    settle();
    ui_->saveScreen("window-user-profile-action-icons");
    EXPECT_GE(rows, 4) << "the owner's rows on a member: mute, channel mute, block, kick and the roles";
    location->stop();
}

// ben's picture on the network is dark: over it the icons of his profile's picture
// bar read (saving the screen fails on any that a person could not make out).
TEST_F(WindowUserProfileTest, OverADarkPictureTheBarsIconsRead) {
    const auto dark = kit::Image::filled({400, 400}, kit::Color::rgb255(20, 20, 40));
    ui_->network()->profileServer().setPicture("ben", false, dark->jpegData(), dark->jpegData());
    const auto stack = newsUsersTab();
    ASSERT_NE(stack, nullptr);
    const auto profile = bensProfile(stack);
    ASSERT_TRUE(profile) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto& shown = profile->imageProfile->image;
        return !profile->imageLoading && shown && shown->pixelAt(0, 0).red < 60;
    })) << "ben's picture shows\n"
        << ui_->tree();
    // The bar shown over it, as a click on the picture brings it.
    const auto& bar = *profile->viewMenu;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (!bar.hidden && bar.frame().height() == profile->fmMenuView.height()) return std::nullopt;
            return centreOfShown(profile->buttonProfile);
        },
        [&] { return !bar.hidden && bar.frame().height() == profile->fmMenuView.height(); }))
        << ui_->tree();
    ui_->saveScreen("window-user-profile-bar-dark-picture");
    int icons = 0;
    for (const auto& icon : {profile->imageFlag, profile->imageSms, profile->imageCall, profile->imageReputation,
                             profile->imageQrCode}) {
        if (icon->hidden) continue;
        ++icons;
        EXPECT_GE(glyphContrastOf(*icon), 3) << icon->image->name();
    }
    EXPECT_EQ(icons, 3) << "the reputation, the report and the QR code";
    location->stop();
}

// ben's reputation in news, as the network's control gave it (12 all time, 3 in six
// months), opened from his profile's bar: its chart draws the two figures, the
// longer bar for all time, not an empty box.
TEST_F(WindowUserProfileTest, TheReputationsChartDrawsTheFiguresTheNetworkGave) {
    const auto stack = newsUsersTab();
    ASSERT_NE(stack, nullptr);
    const auto profile = bensProfile(stack);
    ASSERT_TRUE(profile) << ui_->tree();
    std::shared_ptr<ReputationViewController> reputation;
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != profile) return std::nullopt;
            if (profile->viewMenu->hidden || profile->viewMenu->frame().height() < profile->fmMenuView.height())
                return centreOfShown(profile->buttonProfile);
            return centreOfShown(profile->buttonReputation);
        },
        [&] {
            kit::Clock::advance(0.1);
            reputation = std::dynamic_pointer_cast<ReputationViewController>(stack->topViewController());
            return reputation != nullptr;
        }))
        << ui_->tree();
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] {
        return !reputation->imageLoading() && !reputation->imageGraph()->hidden && reputation->imageGraph()->image &&
               reputation->tableResults()->numberOfRowsInSection(0) == 4;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-user-profile-reputation-chart");
    // The chart's bars: the columns of the two colours that are not its ground, and how
    // tall each stands.
    const auto& chart = *reputation->imageGraph()->image;
    const kit::Pixel ground = chart.pixelAt(1, 1);
    std::map<std::tuple<int, int, int>, int> tallest;
    for (int x = 0; x < chart.pixelWidth(); ++x) {
        std::map<std::tuple<int, int, int>, int> column;
        for (int y = 0; y < chart.pixelHeight(); ++y) {
            const kit::Pixel p = chart.pixelAt(x, y);
            if (p != ground) ++column[{p.red, p.green, p.blue}];
        }
        for (const auto& [colour, count] : column) tallest[colour] = std::max(tallest[colour], count);
    }
    std::vector<int> bars;
    for (const auto& [colour, height] : tallest)
        if (height > chart.pixelHeight() / 20) bars.push_back(height);
    std::sort(bars.begin(), bars.end());
    ASSERT_GE(bars.size(), 2u) << "a bar for each figure on the chart's ground";
    EXPECT_NEAR(double(bars[bars.size() - 2]) / bars.back(), 3.0 / 12, 0.05) << "six months' bar against all time's";
    location->stop();
}

TEST_F(WindowUserProfileTest, TheChannelsProfileShowsEachRowsWholeTitleAndValue) {
    ASSERT_NE(newsUsersTab(), nullptr);
    const auto profile = clickTabShowing<ChannelProfileViewController>(*tabs);
    ASSERT_NE(profile, nullptr) << ui_->tree();
    // The wheel turned down to the rows under the picture.
    const auto middle = centreOf(profile->scrollEx);
    for (int notch = 0; notch < 6; ++notch) wheelNotch(middle, false);
    settle();
    ui_->saveScreen("window-channel-profile-values");
    int values = 0;
    for (const auto& cell : ui_->findAll<CustomTableViewCell>()) {
        const auto& value = *cell->labelRight;
        if (value.hidden || value.text.empty() || !cell->window()) continue;
        ++values;
        EXPECT_TRUE(showsWhole(*cell->labelLeft)) << "the row's title";
        // Readable: the title takes the room its value leaves before it shrinks.
        EXPECT_GE(cell->labelLeft->fittedFont().pointSize, 14) << "\"" << cell->labelLeft->text << "\"";
        EXPECT_TRUE(showsWhole(value)) << "the value of " << cell->labelLeft->text;
    }
    EXPECT_GT(values, 0) << ui_->tree();
    location->stop();
}

}  // namespace
}  // namespace tovik
