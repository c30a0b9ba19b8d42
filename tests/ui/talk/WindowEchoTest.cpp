// The echo test user in the client's window, as a new user tries his microphone:
// the echo is online in the contacts, a click on his row opens his talk screen, and
// what the held space bar says there comes back from him at once.
#include <memory>
#include <string>

#include "config/ThemeSettings.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "ui/WindowProgramFixture.h"

namespace tovik {
namespace {

using WindowEchoTest = WindowProgramFixture;

TEST_F(WindowEchoTest, WhatIsSaidToTheEchoUserComesBackFromHim) {
    const auto deck = signInToTheContacts("ann", R"({"clts":1,"contact_list":[{"name":"echo"}]})");
    if (!deck) return;
    std::shared_ptr<User> echo;
    ASSERT_TRUE(pumpUntil([&] {
        echo = Tovik::getClient()->getContactList()->getUser("echo");
        return echo && echo->isOnline();
    })) << "the echo user stays offline\n" << ui_->tree();
    const auto stack = deck->rootViewController();
    const auto contacts = std::dynamic_pointer_cast<ContactsViewController>(stack->topViewController());
    ASSERT_NE(contacts, nullptr) << ui_->tree();
    waitForPointer({160, 10});

    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(clickUntil([&] { return centreOfShown(contacts->myTableView()->cellForRowAtIndexPath({0, 0})); },
                           [&] {
                               kit::Clock::advance(0.1);
                               talk = std::dynamic_pointer_cast<TalkViewController>(stack->topViewController());
                               return talk && talk->isVisible() && talk->contact() == echo;
                           }))
        << ui_->tree();
    const auto& button = talk->layout()->buttonPressToTalk;
    ASSERT_TRUE(pumpUntil([&] { return button->enabled; })) << ui_->tree();
    settle();
    ui_->saveScreen("window-echo-talk");

    // A moment of the microphone said with the space bar held.
    kit::log::Capture log;
    waitForPointer({160, 10});
    const KeyCode space = XKeysymToKeycode(display_, XK_space);
    XTestFakeKeyEvent(display_, space, True, 0);
    XFlush(display_);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[PTTController] pttDown [screen button]"); }));
    pumpUntil([] { return false; }, 0.5);
    XTestFakeKeyEvent(display_, space, False, 0);
    XFlush(display_);
    ASSERT_TRUE(pumpUntil([&] { return log.contains("[PTTController] pttUp [screen button]"); }));

    const auto receiving = ThemeSettings::imageNamed("ts_talk_button_receiving.png");
    EXPECT_TRUE(pumpUntil([&] { return button->imageForState(kit::ui::ControlState::Normal) == receiving; }))
        << "nothing comes back from the echo\n" << ui_->tree();
    ui_->saveScreen("window-echo-plays-back");
}

}  // namespace
}  // namespace tovik
