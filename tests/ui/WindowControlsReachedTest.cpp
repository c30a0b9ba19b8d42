// The client's window as a person clicks it: on each screen below, opened by clicks
// the way the window tests open it, every control that shows, is enabled and lies
// under no other screen takes a click at its middle, not a label, a picture, a badge
// or a row over it. Saving a screen checks that (the view harness's saveScreen hit-
// tests each such control's middle through the touch router, the path a click takes),
// as it checks every screen any test saves; this table opens the main screens a person
// goes through, alice's with bob in her contacts and history on, and olga's channel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "foundation/SystemHelper.h"
#include "hub/Recents.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "kit/clock/Clock.h"
#include "kit/ui/Control.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "ui/account/WelcomeViewController.h"
#include "ui/channels/ChannelUsersViewController.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/channels/SelectChannelViewController.h"
#include "ui/common/LeftNavigationViewController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/ChannelProfileViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/SettingsAudioAlertsViewController.h"
#include "ui/talk/TalkViewController.h"

// Last: they bring Xlib, whose macros would clash with the headers above.
#include "WindowProgramFixture.h"
#include "ui/history/WindowHistoryOfBob.h"

namespace tovik {
namespace {

class WindowControlsReachedTest;

struct ScreenCase {
    const char* name;
    // Opens the screen by clicks; false, with the failure recorded, when it does not show.
    bool (WindowControlsReachedTest::*open)();
    friend void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }
};

class WindowControlsReachedTest : public WindowHistoryOfBobFixture, public testing::WithParamInterface<ScreenCase> {
public:
    bool welcome() {
        launchAtWelcome();
        return !HasFatalFailure() &&
               pumpUntil([] { return Tovik::getVisibleScreen() == WelcomeViewController::kVisibleScreenCode; });
    }
    bool signInForm() { return openSignInFromWelcome() != nullptr; }
    // alice on her contacts, bob's two pictures waiting in her Recents.
    bool contacts() {
        deck_ = signInWithHistory();
        if (!deck_) return false;
        for (const std::string picture : {"picture-0", "picture-1"}) {
            receivePicture(picture);
            if (HasFatalFailure()) return false;
            Recents::addEntry(bob, "", true, picture, "bob", "", true);
        }
        waitForPointer({160, 10});
        return !HasFatalFailure();
    }
    bool menu() { return contacts() && revealMenu(deck_); }
    bool accountsGrid() {
        if (!menu()) return false;
        openTheGridShowing(deck_, "alice");
        return !HasFatalFailure();
    }
    bool recents() {
        return contacts() &&
               installsFromTheMenu<RecentsViewController>(deck_, "title_recents", "window-reach-recents-installed");
    }
    // olga's channels, her own among them.
    bool channels() {
        return channelTalkScreen() && installsFromTheMenu<ChannelViewController>(owned_.deck, "title_channels",
                                                                                 "window-reach-channels-installed");
    }
    bool addChannel() {
        return channels() && clickTextFor<SelectChannelViewController>(*owned_.deck->rootViewController(),
                                                                       SystemHelper::localize("button_add_channel"));
    }
    bool options() { return contacts() && (stack_ = optionsFromTheMenu(deck_)) != nullptr; }
    bool about() {
        return options() && clickTextFor<AboutViewController>(*stack_, SystemHelper::localize("label_support"));
    }
    bool alertSounds() {
        return options() && pushedByRow<SettingsAudioAlertsViewController>(stack_, "audio_alerts_title");
    }
    bool addContact() {
        if (!contacts()) return false;
        const auto stack = deck_->rootViewController();
        const auto list = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
        return list && chooserFromTheAddButton(*stack, *list);
    }
    bool talkScreen() {
        if (!contacts()) return false;
        EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
        return pumpUntil([&] {
            kit::Clock::advance(kFastSeconds);
            return std::dynamic_pointer_cast<TalkViewController>(deck_->rootViewController()->topViewController()) &&
                   Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
        });
    }
    bool alertComposer() { return channelTalkScreen() && composerFromTheAlertButton(owned_.deck, *owned_.talk); }
    bool userProfile() { return talkScreen() && tabFromTheEye<UserProfileViewController>(deck_); }
    bool userHistory() { return talkScreen() && tabFromTheEye<HistoryExViewController>(deck_); }
    bool channelTalkScreen() { return (owned_ = olgaOnHerChannel("club", "", 0)).talk != nullptr; }
    bool channelProfile() {
        return channelTalkScreen() && tabFromTheEye<ChannelProfileViewController>(owned_.deck);
    }
    bool channelUsers() { return channelTalkScreen() && tabFromTheEye<ChannelUsersViewController>(owned_.deck); }

private:
    // The talk screen's eye, then the tab of the screen's kind.
    template <class Screen>
    bool tabFromTheEye(const std::shared_ptr<Slydeck>& deck) {
        const auto tabs = tabsFromTheEye(deck);
        return tabs && clickTabShowing<Screen>(*tabs);
    }

    std::shared_ptr<Slydeck> deck_;
    std::shared_ptr<kit::ui::NavigationController> stack_;
    OwnedChannel owned_;
};

TEST_P(WindowControlsReachedTest, EveryShownControlTakesAClickAtItsMiddle) {
    ASSERT_TRUE((this->*GetParam().open)()) << "the screen did not open\n" << ui_->tree();
    settle();
    ASSERT_FALSE(ui_->findAll<kit::ui::Control>().empty()) << ui_->tree();
    ui_->saveScreen(std::string("window-reach-") + GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowControlsReachedTest,
    testing::Values(ScreenCase{"welcome", &WindowControlsReachedTest::welcome},
                    ScreenCase{"sign_in_form", &WindowControlsReachedTest::signInForm},
                    ScreenCase{"contacts", &WindowControlsReachedTest::contacts},
                    ScreenCase{"menu", &WindowControlsReachedTest::menu},
                    ScreenCase{"accounts_grid", &WindowControlsReachedTest::accountsGrid},
                    ScreenCase{"recents", &WindowControlsReachedTest::recents},
                    ScreenCase{"channels", &WindowControlsReachedTest::channels},
                    ScreenCase{"add_channel", &WindowControlsReachedTest::addChannel},
                    ScreenCase{"options", &WindowControlsReachedTest::options},
                    ScreenCase{"about", &WindowControlsReachedTest::about},
                    ScreenCase{"alert_sounds", &WindowControlsReachedTest::alertSounds},
                    ScreenCase{"add_contact", &WindowControlsReachedTest::addContact},
                    ScreenCase{"talk_screen", &WindowControlsReachedTest::talkScreen},
                    ScreenCase{"alert_composer", &WindowControlsReachedTest::alertComposer},
                    ScreenCase{"user_profile", &WindowControlsReachedTest::userProfile},
                    ScreenCase{"user_history", &WindowControlsReachedTest::userHistory},
                    ScreenCase{"channel_talk_screen", &WindowControlsReachedTest::channelTalkScreen},
                    ScreenCase{"channel_profile", &WindowControlsReachedTest::channelProfile},
                    ScreenCase{"channel_users", &WindowControlsReachedTest::channelUsers}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tovik
