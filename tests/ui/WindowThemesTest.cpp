// The client's window as a person uses it: from the options, the themes row opens the
// theme selection, whose server themes list testnet's archives; a theme chosen by
// mouse is downloaded, installed and applied, and the screens take its look: the
// selection itself, the options and the screens opened from them, whose icons show
// on its dark rows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "foundation/LocalLog.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationController.h"
#include "testnet/TestNetwork.h"
#include "testnet/ThemeArchives.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "ui/channels/ChannelTableViewCell.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/DebugViewController.h"
#include "ui/settings/SettingsViewController.h"
#include "ui/settings/ThemeSelectionViewController.h"
#include "ui/settings/TovikThemesViewController.h"

// Last: it brings Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"

namespace tovik {
namespace {

class WindowThemesTest : public WindowProgramFixture {
protected:
    static bool inOcean(const std::optional<kit::Color>& colour) {
        return colour && std::round(colour->red * 255) == testnet::ThemeArchives::kOceanRed;
    }
    // From the options, the theme selection's server themes, once they list Ocean: that screen.
    std::shared_ptr<TovikThemesViewController> serverThemes(const kit::ui::NavigationController& stack) {
        const auto themes = clickTextFor<TovikThemesViewController>(stack, SystemHelper::localize("button_tovik_theme"));
        if (!themes || !pumpUntil([&] { return !themes->busy() && ui_->findByText("Ocean") != nullptr; })) return nullptr;
        return themes;
    }
    // The theme of that title clicked among the server themes: downloaded, installed and
    // applied under its folder's name, and the stack back at the selection.
    testing::AssertionResult themeChosen(const kit::ui::NavigationController& stack,
                                         const std::shared_ptr<ThemeSelectionViewController>& selection,
                                         const std::string& title = "Ocean", const std::string& folder = "ocean") {
        settle();
        const auto row = centreOfText(title);
        if (!row) return testing::AssertionFailure() << "no " << title << "\n" << ui_->tree();
        click(*row);
        // The server themes go back to the selection, which is the stack's top from the start
        // of that move: a click on its back button before the move ends is lost.
        if (!pumpUntil([&] { return stack.topViewController() == selection && !stack.isTransitioning() &&
                                    TovikConfig::get()->getThemeName() == folder; }, 10))
            return testing::AssertionFailure() << title << " not applied\n" << ui_->tree();
        return testing::AssertionSuccess();
    }
    // From the options, the theme selection's server themes, and the theme chosen there.
    testing::AssertionResult themeChosenFromTheOptions(const kit::ui::NavigationController& stack,
                                                       const std::string& title = "Ocean",
                                                       const std::string& folder = "ocean") {
        const auto selection = clickTextFor<ThemeSelectionViewController>(stack, SystemHelper::localize("label_themes"));
        if (!selection) return testing::AssertionFailure() << "no theme selection\n" << ui_->tree();
        if (!serverThemes(stack)) return testing::AssertionFailure() << "no themes on the server\n" << ui_->tree();
        return themeChosen(stack, selection, title, folder);
    }
    // A click on the back button until the stack's top is a screen of the kind.
    template <class Screen>
    bool backTo(const kit::ui::NavigationController& stack) {
        return clickUntil(
            [&]() -> std::optional<kit::Point> { return centreOfShown(ui_->findByIdentifier("button_back")); },
            [&] {
                return std::dynamic_pointer_cast<Screen>(stack.topViewController()) && !stack.isTransitioning() &&
                       stack.topViewController()->isViewLoaded();
            });
    }
};

TEST_F(WindowThemesTest, AThemeFromTestnetChangesTheLookOfTheScreens) {
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    const auto selection = clickTextFor<ThemeSelectionViewController>(*stack, SystemHelper::localize("label_themes"));
    ASSERT_NE(selection, nullptr) << ui_->tree();
    ui_->saveScreen("window-theme-selection");
    ASSERT_NE(serverThemes(*stack), nullptr) << ui_->tree();
    ui_->saveScreen("window-server-themes");
    ASSERT_TRUE(themeChosen(*stack, selection));
    EXPECT_TRUE(inOcean(selection->view()->backgroundColor));
    ui_->saveScreen("window-theme-ocean");

    // The options and the screens opened from them.
    const auto optionsInOcean = [&] {
        return std::dynamic_pointer_cast<SettingsViewController>(stack->topViewController()) &&
               stack->topViewController()->isViewLoaded() &&
               inOcean(stack->topViewController()->view()->backgroundColor);
    };
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (stack->topViewController() != selection) return std::nullopt;
            return centreOfShown(ui_->findByIdentifier("button_back"));
        },
        optionsInOcean))
        << ui_->tree();
    ui_->saveScreen("window-options-ocean");
    const auto about = clickTextFor<AboutViewController>(*stack, SystemHelper::localize("label_support"));
    ASSERT_NE(about, nullptr) << ui_->tree();
    EXPECT_TRUE(inOcean(about->view()->backgroundColor));
    ui_->saveScreen("window-about-ocean");
}

TEST_F(WindowThemesTest, InADownloadedThemeTheServerThemesBellsShowOnTheDarkRows) {
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(themeChosenFromTheOptions(*stack));
    // The server themes again, now in Ocean (which lists itself by its own name).
    const auto themes = clickTextFor<TovikThemesViewController>(*stack, SystemHelper::localize("button_tovik_theme"));
    ASSERT_NE(themes, nullptr) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return !themes->busy() && themes->tableThemes()->numberOfRowsInSection(0) > 1; }))
        << ui_->tree();
    settle();
    ui_->saveScreen("window-server-themes-in-ocean");
    const kit::Color behind = themes->view()->backgroundColor.value();
    ASSERT_TRUE(inOcean(behind));
    auto& table = *themes->tableThemes();
    ASSERT_GT(table.numberOfRowsInSection(0), 0);
    for (int64_t row = 0; row < table.numberOfRowsInSection(0); ++row) {
        const auto cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr) << row;
        ASSERT_NE(cell->imageView->image, nullptr) << row;
        EXPECT_GE(strongestContrastIn(inWindow(*cell->imageView), behind), 3) << "the bell of row " << row;
    }
}

TEST_F(WindowThemesTest, InADownloadedThemeTheLogViewersRawTextReadsAndStaysAboveItsButtons) {
    kit::log::addLogger(LocalLog::sharedInstance());
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(themeChosenFromTheOptions(*stack));
    ASSERT_TRUE(backTo<SettingsViewController>(*stack)) << ui_->tree();
    const auto about = clickTextFor<AboutViewController>(*stack, SystemHelper::localize("label_support"));
    ASSERT_NE(about, nullptr) << ui_->tree();
    const auto viewer = logViewerFromTheAbout(*stack, *about);
    ASSERT_NE(viewer, nullptr) << ui_->tree();
    // More lines than the text view holds, so that the raw text runs on past its foot.
    for (int i = 0; i < 60; ++i) TLOG_INFO("[WTT] A line of the log, number {}", i);
    settle();
    ASSERT_TRUE(clickView(viewer->buttonRawLog())) << ui_->tree();
    ASSERT_TRUE(pumpUntil([&] { return viewer->rawLog(); })) << ui_->tree();
    settle();
    ui_->saveScreen("window-log-viewer-raw-in-ocean");

    const kit::Color behind = viewer->view()->backgroundColor.value();
    EXPECT_TRUE(inOcean(behind));
    EXPECT_GE(strongestContrastIn(inWindow(*viewer->textViewLog()), behind), 4.5) << "the raw text reads";
    // Between the bar's first two buttons, below the text view: only the background.
    const kit::Rect clear = inWindow(*viewer->buttonClear()), pause = inWindow(*viewer->buttonPause());
    const kit::Rect gap{clear.x() + clear.width() + 1, clear.y(), pause.x() - clear.x() - clear.width() - 2,
                        clear.height()};
    ASSERT_GT(gap.width(), 0);
    EXPECT_LT(strongestContrastIn(gap, behind), 1.5) << "no text below the text view";
}

// Each server theme, chosen from the options: the screens most used afterwards read
// in it (saving a screen fails on any text or icon a person could not make out): the
// channels with the rows of ann's own channel and one she joined, and a channel's talk
// screen.
class WindowThemedScreensTest : public WindowThemesTest,
                                public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(WindowThemedScreensTest, TheChannelRowsAndTheTalkScreenRead) {
    const auto [title, folder] = GetParam();
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"alicechat","owner":"ann"})"));
    ASSERT_TRUE(madeByTheNetwork(R"({"op":"channel","name":"lounge","owner":"zoe"})"));
    const auto stack = annsOptions();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(themeChosenFromTheOptions(*stack, title, folder));
    // Back to the options, and Done.
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(clickUntil(
        [&]() -> std::optional<kit::Point> {
            if (std::dynamic_pointer_cast<SettingsViewController>(stack->topViewController()))
                return centreOfBarButton(*stack->navigationBar(), SystemHelper::localize("button_done"));
            return centreOfShown(ui_->findByIdentifier("button_back"));
        },
        [&] {
            kit::Clock::advance(0.1);
            return deck->presentedViewController() == nullptr;
        }))
        << ui_->tree();
    for (const char* name : {"alicechat", "lounge"})
        EXPECT_EQ(send({{"op", "channeladd"}, {"channel", name}}).value("ok", false), true) << name;
    ASSERT_TRUE(pumpUntil([] {
        for (const char* name : {"alicechat", "lounge"}) {
            const auto channel = Tovik::getContactList()->getChannel(name);
            if (!channel || !channel->isOnline()) return false;
        }
        return true;
    })) << ui_->tree();

    const std::string theme = std::string(folder);
    const std::string channels = "window-channels-" + theme;
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", channels.c_str()));
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        int rows = 0;
        for (const auto& cell : ui_->findAll<ChannelTableViewCell>())
            rows += cell->window() && !cell->imageRole->hidden && !cell->buttonConnect->hidden;
        return rows == 2;
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-channel-rows-" + theme);

    const auto talk = talkScreenOf(deck, "alicechat");
    ASSERT_NE(talk, nullptr) << ui_->tree();
    settle();
    ui_->saveScreen("window-talk-screen-" + theme);
}

INSTANTIATE_TEST_SUITE_P(ServerThemes, WindowThemedScreensTest,
                         testing::Values(std::pair{"Ocean", "ocean"}, std::pair{"Sunset", "sunset"}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace tovik
