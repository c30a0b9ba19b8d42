// The client's window as a person sees it on an X server of the test's own: signed
// in through the control, it shows the side menu's first list screen, a drag to the
// right on the desktop reveals the left menu, whose status row sets the status and
// whose Channels, Contacts and Recents rows install their lists, and a contact the
// control selects opens its talk screen, whose button the held space bar holds and
// whose tools button and options eye open its menu and its options by mouse; on the
// talk screen of a moderated channel the owner mutes the last speaker for an hour
// from the moderator tools by mouse, and the channel tells the listener; the options
// eye of a channel's talk screen leads to its tabs, whose history tab lists what the
// channel's history holds. The menu's options row opens the options, whose audio row
// opens the audio settings, where the held test button records a sample and its
// release plays it back. The menu's profile button opens the own profile, whose
// full name typed and saved by mouse and keyboard reaches the profile server. A
// window of another program laid over it and taken away leaves its screen showing.
// While history is off, the first talk screen says where it turns on.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/TovikAppDelegate.h"
#include "audio/PlayerRecorderHelper.h"
#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "control/ClientControl.h"
#include "foundation/NetworkAddress.h"
#include "foundation/RsaKeys.h"
#include "foundation/RsaKeysImpl.h"
#include "foundation/StringHelper.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "harness/XvfbServer.h"
#include "history/History.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/app/Application.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/window/WindowBackend.h"
#include "support/LeakCheck.h"
#include "testnet/ChannelLocation.h"
#include "testnet/ClientPresence.h"
#include "testnet/LoginServer.h"
#include "testnet/ProfileServer.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "transport/Server.h"
#include "ui/channels/ChannelViewController.h"
#include "ui/common/Slydeck.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/contacts/RecentsViewController.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/profile/UpdateUserInfoViewController.h"
#include "ui/profile/UserProfileViewController.h"
#include "ui/settings/AboutViewController.h"
#include "ui/settings/RestrictionsViewController.h"
#include "ui/settings/DebugViewController.h"
#include "ui/settings/SettingsAudioViewController.h"
#include "ui/settings/SettingsViewController.h"
#include "ui/talk/TalkViewController.h"
#include "ui/talk/TalkViewLayout.h"

// Last: it brings Xlib, whose macros (None, Always) would clash with the names above.
#include "WindowProgramFixture.h"
// After it too: the desktop's pixels read back (XGetPixel is a macro of its own).
#include <X11/Xutil.h>

namespace tovik {
namespace {

using WindowProgramTest = WindowProgramFixture;

TEST_F(WindowProgramTest, SignedInByTheControlTheWindowShowsTheFirstListScreenAndADragRevealsTheMenu) {
    auto& app = TovikAppDelegate::sharedInstance();
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; })) << ui_->tree();
    ASSERT_NE(deck->rootViewController(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<ContactsViewController>(deck->rootViewController()->topViewController()),
              nullptr)
        << ui_->tree();
    EXPECT_EQ(Tovik::getVisibleScreen(), ContactsViewController::kScreenCode);
    ui_->saveScreen("window-first-list-screen");

    waitForPointer();
    ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    EXPECT_DOUBLE_EQ(deck->getRootController()->view()->frame().x(), deck->menuDisplayedWidth());
    EXPECT_TRUE(app.isLeftNavigationVisible());
    ui_->saveScreen("window-left-menu-after-drag");

    // The status row offers the choice; busy is set on the hub.
    const auto status = centreOfText(SystemHelper::localize("status_available"));
    ASSERT_TRUE(status) << ui_->tree();
    click(*status);
    std::optional<kit::Point> busy;
    ASSERT_TRUE(pumpUntil([&] { return (busy = centreOfText(SystemHelper::localize("status_busy"))).has_value(); }))
        << ui_->tree();
    click(*busy);
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.3);
            return Tovik::getClient()->getOnlineStatus() == ContactStatusBusy;
        },
        5))
        << ui_->tree();

    // The Channels, Contacts and Recents rows each install their list screen.
    ASSERT_TRUE(installsFromTheMenu<ChannelViewController>(deck, "title_channels", "window-channel-list"));
    ASSERT_TRUE(installsFromTheMenu<ContactsViewController>(deck, "title_contacts", "window-contacts-tab"));
    ASSERT_TRUE(installsFromTheMenu<RecentsViewController>(deck, "title_recents", "window-recents-tab"));
}

TEST_F(WindowProgramTest, TheControlsSelectOpensTheTalkScreenAndTheHeldSpaceBarTalks) {
    // bob: another user of the network, present to ann.
    const auto bobsSide = ui_->network()->voicePeer("bob");
    ASSERT_NE(bobsSide, nullptr);
    ui_->network()->presence().addPeer("bob", bobsSide->location(20));
    signInByTheControl("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    if (HasFatalFailure()) return;
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] {
        const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
        return bob && bob->isOnline() && deck->rootViewController() != nullptr;
    })) << ui_->tree();

    TovikConfig::get()->setAllowSendLocationMessages(true);
    EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(kFastSeconds);
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk != nullptr && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    EXPECT_EQ(talk->contact()->name(), "bob");
    ASSERT_TRUE(pumpUntil([&] { return talk->layout()->buttonPressToTalk->enabled; })) << ui_->tree();
    ui_->saveScreen("window-talk-screen");

    // The tools button slides the user's menu down; the eye flips the options in.
    waitForPointer();
    const auto& menu = talk->layout()->viewModeratorSelections;
    ASSERT_FALSE(talk->layout()->buttonTools->hidden) << "the location row makes a menu for bob";
    click(centreOf(talk->layout()->buttonTools));
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return menu->visible() && menu->frame().y() == 0 && !talk->conversationMenuBusy();
        },
        5))
        << ui_->tree();
    ui_->saveScreen("window-talk-menu");
    click(centreOf(talk->layout()->buttonTools));
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return !menu->visible();
        },
        5));

    // The space bar, held over the window, holds the talk button down.
    kit::log::Capture log;
    waitForPointer();
    const KeyCode space = XKeysymToKeycode(display_, XK_space);
    XTestFakeKeyEvent(display_, space, True, 0);
    XFlush(display_);
    EXPECT_TRUE(pumpUntil([&] { return log.contains("[PTTController] pttDown [screen button]"); }));
    XTestFakeKeyEvent(display_, space, False, 0);
    XFlush(display_);
    EXPECT_TRUE(pumpUntil([&] { return log.contains("[PTTController] pttUp [screen button]"); }));

    const auto eye = ui_->findByIdentifier("button_eye");
    ASSERT_NE(eye, nullptr) << ui_->tree();
    click(centreOf(eye));
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            const auto profile =
                std::dynamic_pointer_cast<UserProfileViewController>(deck->rootViewController()->topViewController());
            return profile && profile->contact() == talk->contact();
        },
        5))
        << "without history the eye opens bob's profile alone " << ui_->tree();
    ui_->saveScreen("window-talk-options");
}

TEST_F(WindowProgramTest, TheOwnerMutesTheLastSpeakerOfAModeratedChannelFromTheTalkScreensTools) {
    // news: olga's moderated channel, served from a location that tells the users it
    // mutes.
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    const auto location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    // Shared with the sink, which the location's thread may call until it stops.
    struct Told {
        std::mutex mutex;
        std::vector<std::string> users;
    };
    const auto told = std::make_shared<Told>();
    location->tellUsersThrough([told](const std::string& username, std::vector<uint8_t>) {
        std::lock_guard lock(told->mutex);
        told->users.push_back(username);
        return true;
    });
    const auto [deck, talk, news] =
        olgasTalkScreenOf(*location, *keys, [](Channel& channel) { channel.setChannelOptions(ChannelOptionKurat); });
    if (!talk) return;
    ASSERT_EQ(talk->toolMenu(), ToolMenuModeratorTools);
    // olga has heard ben, who is still on the channel.
    const std::vector<std::shared_ptr<ChannelUser>> online{ChannelUser::initWithName("ben")};
    news->setOnlineUserList(&online);
    news->setConnectedListValid(true);
    news->setLastAuthor("ben", std::nullopt, std::nullopt, 0, nullptr);

    waitForPointer();
    const auto& tools = talk->layout()->viewModeratorTools;
    click(centreOf(talk->layout()->buttonTools));
    ASSERT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return tools->visible() && !talk->moderatorToolsBusy();
        },
        5))
        << ui_->tree();
    ui_->saveScreen("window-talk-moderator-tools");
    const double chosenAt = kit::Clock::now();
    ASSERT_TRUE(clickMuteForAnHour()) << ui_->tree();
    std::optional<nlohmann::json> sent;
    EXPECT_TRUE(pumpUntil([&] {
        for (const auto& request : location->requests())
            if (request.body && request.body->value("command", "") == "channel_mute") sent = *request.body;
        return sent.has_value();
    })) << "the mute reached the channel " << ui_->tree();
    if (sent) {
        EXPECT_EQ(sent->value("username", ""), "ben");
        EXPECT_EQ(sent->value("duration", 0.0), 3600);
        EXPECT_NEAR(sent->value("release", 0.0), chosenAt + 3600, 30);
    }
    {
        std::lock_guard lock(told->mutex);
        EXPECT_EQ(told->users, std::vector<std::string>{"ben"}) << "the channel told ben";
    }
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.1);
            return !tools->visible();
        },
        5))
        << "the chosen row closes the tools";
    location->stop();
}

TEST_F(WindowProgramTest, ATapOnTheOverlayOfAContactWhoTalksOpensItsTalkScreen) {
    const auto bobsSide = ui_->network()->voicePeer("bob");
    ASSERT_NE(bobsSide, nullptr);
    ui_->network()->presence().addPeer("bob", bobsSide->location(20));
    // bob's voice comes over UDP to the client's own port.
    letVoiceGoAsDatagrams();
    signInByTheControl("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    if (HasFatalFailure()) return;
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] {
        const auto bob = Tovik::getClient()->getContactList()->getUser("bob");
        return bob && bob->isOnline() && deck->rootViewController() != nullptr && Server::get()->localPort() > 0 &&
               Tovik::getVisibleScreen() == ContactsViewController::kScreenCode;
    })) << ui_->tree();

    // bob talks to ann: two seconds of a tone, its end held back.
    testnet::VoicePeer::OutgoingMessage message;
    message.messageId = 9;
    message.header = testnet::VoicePeer::opusHeader();
    message.recipientKey = Tovik::getClient()->getRSAKeyPair()->getKeyPublic();
    const int port = Server::get()->localPort();
    bobsSide->sendMessage("127.0.0.1", port, message);
    std::vector<int16_t> tone(32000);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(8000 * std::sin(double(i) * 0.2));
    const auto packets = testnet::VoicePeer::encodeOpus(tone);
    bobsSide->sendVoice("127.0.0.1", port, 9, packets);

    const std::string announced = SystemHelper::localize("statusbar_contact_talking", "%user%", "bob");
    std::optional<kit::Point> overlay;
    ASSERT_TRUE(pumpUntil([&] { return (overlay = centreOfText(announced)).has_value(); })) << ui_->tree();
    ui_->saveScreen("window-overlay-contact-talking");
    click(*overlay);
    std::shared_ptr<TalkViewController> talk;
    EXPECT_TRUE(pumpUntil([&] {
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk != nullptr && Tovik::getVisibleScreen() == ScreenNameTable::kTalkScreen;
    })) << ui_->tree();
    if (talk) {
        EXPECT_EQ(talk->contact()->name(), "bob");
    }
    bobsSide->sendEnd("127.0.0.1", port, 9, int32_t(packets.size()));
}

TEST_F(WindowProgramTest, TheOptionsRowOpensTheOptionsAndTheAudioTestRecordsAndPlaysBack) {
    Tovik::setMicrophoneEnabled(true);
    TovikConfig::get()->setSpeakerMode(false);
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    ui_->saveScreen("window-options");

    const auto audio = pushedByRow<SettingsAudioViewController>(stack, "advanced_audio_title");
    ASSERT_TRUE(audio) << ui_->tree();

    // The test button held with the mouse records; let go, it plays the sample.
    const auto button = audio->buttonTalk()->convertRectToView(audio->buttonTalk()->bounds(), nullptr);
    moveTo({button.x() + button.width() / 2, button.y() + button.height() / 2});
    pumpUntil([] { return false; }, 0.05);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XFlush(display_);
    ASSERT_TRUE(pumpUntil([&] { return audio->playerRecorder()->totalPlaybackTime() >= 1; })) << ui_->tree();
    EXPECT_FALSE(audio->levelMeter()->hidden);
    ui_->saveScreen("window-audio-test-recording");
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
    EXPECT_TRUE(pumpUntil([&] { return audio->playerRecorder()->isPlaying(); }));
    EXPECT_TRUE(pumpUntil([&] { return !audio->playerRecorder()->isPlaying(); }));
}

TEST_F(WindowProgramTest, TheOptionsOfAChannelsTalkScreenLeadToItsHistoryTab) {
    const auto keys = std::make_shared<RsaKeyPairImpl>(1024);
    const auto location = std::make_shared<testnet::ChannelLocation>("news", keys);
    ASSERT_TRUE(location->start());
    ui_->network()->supernode().addRequestAnswerer(testnet::ContactPeer::routing({location}));
    // Known to the directory: the profile tab's details request would otherwise be
    // told the channel is closed, and its alert would take the clicks.
    ui_->network()->loginServers().channels()->add("news", {});
    (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
    const auto deck = signInToTheContacts("olga", R"({"clts":5,"contact_list":[]})");
    if (!deck) return;
    ASSERT_TRUE(pumpUntil([] { return Tovik::getClient()->getHistory() != nullptr; }));
    const auto news = channelAt(*location, *keys);
    ASSERT_TRUE(Tovik::getClient()->getContactList()->add(news));
    // What the channel's members wrote, kept by olga's store.
    const auto store = Tovik::getClient()->getHistory();
    const double now = History::datestamp();
    store->addAlertIn(std::string("Welcome to the news"), news, now - 20, std::nullopt, std::nullopt, 0,
                      ChannelUser::initWithName("ben"), 0);
    store->addAlertIn(std::string("The match starts at eight"), news, now - 10, std::nullopt, std::nullopt, 0,
                      ChannelUser::initWithName("cleo"), 0);

    ASSERT_NE(talkScreenOf(deck, "news"), nullptr) << ui_->tree();

    waitForPointer();
    const auto tabs = tabsFromTheEye(deck);
    ASSERT_NE(tabs, nullptr) << ui_->tree();
    std::shared_ptr<HistoryExViewController> history;
    ASSERT_NE(clickTabOf<HistoryExViewController>(*tabs,
                                                  [&](const kit::ui::NavigationController& tab) {
                                                      history = std::dynamic_pointer_cast<HistoryExViewController>(
                                                          tab.topViewController());
                                                      return history &&
                                                             Tovik::getVisibleScreen() ==
                                                                 HistoryExViewController::kVisibleScreenCode &&
                                                             history->arrayItems().size() == 2;
                                                  }),
              nullptr)
        << ui_->tree();
    EXPECT_EQ(history->contact(), news);
    EXPECT_NE(ui_->findByText("The match starts at eight"), nullptr) << ui_->tree();
    ui_->saveScreen("window-channel-history");
    location->stop();
}

TEST_F(WindowProgramTest, TheMenusProfileButtonOpensTheOwnProfileWhoseNewFullNameIsSaved) {
    auto& app = TovikAppDelegate::sharedInstance();
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    const auto deck = app.menuController();
    ASSERT_TRUE(pumpUntil([&] { return app.window()->rootViewController() == deck; })) << ui_->tree();
    waitForPointer();
    ASSERT_TRUE(revealMenu(deck)) << ui_->tree();
    click(centreOf(deck->leftViewController()->layout()->buttonProfile));
    std::shared_ptr<UpdateUserInfoViewController> editor;
    ASSERT_TRUE(pumpUntil([&] {
        kit::Clock::advance(0.1);
        const auto stack = std::dynamic_pointer_cast<kit::ui::NavigationController>(deck->presentedViewController());
        editor = stack ? std::dynamic_pointer_cast<UpdateUserInfoViewController>(stack->topViewController()) : nullptr;
        return editor && editor->userInfoCalled();
    })) << ui_->tree();
    EXPECT_EQ(Tovik::getVisibleScreen(), UpdateUserInfoViewController::kVisibleScreenCode);
    ui_->saveScreen("window-own-profile");

    // The full name's field, scrolled into view, takes a click and typed keys.
    const auto field = std::dynamic_pointer_cast<kit::ui::TextField>(ui_->findByIdentifier("field_100"));
    ASSERT_NE(field, nullptr) << ui_->tree();
    const auto inScroll = field->convertRectToView(field->bounds(), editor->scrollView().get());
    editor->scrollView()->setContentOffset({0, inScroll.y() - 100}, false);
    pumpUntil([] { return false; }, 0.2);
    click(centreOf(field));
    ASSERT_TRUE(pumpUntil([&] { return field->isFirstResponder(); })) << ui_->tree();
    for (const KeySym key : {XK_a, XK_n, XK_n}) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
        pumpUntil([] { return false; }, 0.05);
    }
    ASSERT_TRUE(pumpUntil([&] { return field->text == "ann"; })) << field->text;
    // Save, a button the bar draws, by its frame in the bar.
    const auto& bar = editor->navigationController()->navigationBar();
    std::optional<kit::Point> save;
    for (const auto& drawn : bar->drawnButtons()) {
        if (drawn.item->accessibilityIdentifier != "button_save") continue;
        const auto rect = bar->convertRectToView(drawn.frame, nullptr);
        save = kit::Point{rect.x() + rect.width() / 2, rect.y() + rect.height() / 2};
    }
    ASSERT_TRUE(save) << ui_->tree();
    ui_->saveScreen("window-own-profile-edited");
    click(*save);
    EXPECT_TRUE(pumpUntil(
        [&] {
            kit::Clock::advance(0.3);
            const auto stored = ui_->network()->profileServer().profile("ann", false);
            return stored && stored->value("name", "") == "ann" && deck->presentedViewController() == nullptr;
        },
        15))
        << ui_->tree();
}

TEST_F(WindowProgramTest, TheSupportRowOpensTheAboutScreenWhoseThreeFingerPressOpensTheLogViewer) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto about = pushedByRow<AboutViewController>(stack, "label_support");
    ASSERT_TRUE(about) << ui_->tree();
    ui_->saveScreen("window-about");
    // Ctrl held makes the mouse three fingers; held 2 s it opens the log viewer.
    ASSERT_NE(logViewerFromTheAbout(*stack, *about), nullptr) << ui_->tree();
    ui_->saveScreen("window-debug-log");
}

TEST_F(WindowProgramTest, TheRestrictionsLockWithAPasscodeTypedTwice) {
    const auto stack = annsOptions();
    ASSERT_TRUE(stack);
    const auto screen = pushedByRow<RestrictionsViewController>(stack, "label_restrictions");
    ASSERT_TRUE(screen) << ui_->tree();
    ui_->saveScreen("window-restrictions");
    const auto lock = centreOfText(SystemHelper::localize("label_enable_lock"));
    ASSERT_TRUE(lock) << ui_->tree();
    click(*lock);
    ASSERT_TRUE(pumpUntil([&] { return screen->passcodeScreen() != nullptr; })) << ui_->tree();
    // The same four digits twice, typed on the keyboard.
    for (int entry = 0; entry < 2; ++entry) {
        for (KeySym digit : {XK_2, XK_4, XK_6, XK_8}) {
            const KeyCode key = XKeysymToKeycode(display_, digit);
            XTestFakeKeyEvent(display_, key, True, 0);
            XTestFakeKeyEvent(display_, key, False, 0);
            XFlush(display_);
            pumpUntil([] { return false; }, 0.05);
        }
        pumpUntil([] {
            kit::Clock::advance(0.2);
            return false;
        }, 0.5);
    }
    EXPECT_TRUE(pumpUntil([] { return TovikConfig::get()->lockRestrictions(); })) << ui_->tree();
    EXPECT_TRUE(TovikConfig::get()->isRestrictionPasscodeEqual("2468"));
}


TEST_F(WindowProgramTest, AWindowThatCoveredTheClientsWindowLeavesItsScreenShowingAgain) {
    signInByTheControl("ann", R"({"clts":1,"contact_list":[]})");
    if (HasFatalFailure()) return;
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] { return deck->rootViewController() != nullptr; })) << ui_->tree();
    settle();
    const kit::Rect frame = backend_->window().desktopFrame();
    const int x = int(frame.x() + frame.width() / 2), y = int(frame.y() + frame.height() / 2);
    // The desktop's pixel at the window's middle, as the X server holds it.
    const auto desktopPixel = [&] {
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) : 0;
        if (image) XDestroyImage(image);
        return pixel & 0xffffff;
    };
    const auto shownPixel = [&] {
        const auto pixel = backend_->shownFrame()->pixelAt(int(frame.width() / 2), int(frame.height() / 2));
        return (unsigned long)(pixel.red) << 16 | (unsigned long)(pixel.green) << 8 | pixel.blue;
    };
    ASSERT_TRUE(pumpUntil([&] { return desktopPixel() == shownPixel(); }));
    ASSERT_NE(shownPixel(), 0xff0000ul) << "the screen shows no red of its own there";

    // Another program's red window over the whole of it, then gone.
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xff0000;
    const ::Window cover = XCreateWindow(display_, DefaultRootWindow(display_), int(frame.x()), int(frame.y()),
                                       unsigned(frame.width()), unsigned(frame.height()), 0, CopyFromParent,
                                       InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    // The clock held: a screen that changes meanwhile would be shown again anyway.
    ASSERT_TRUE(pumpWithTheClockHeldUntil([&] { return desktopPixel() == 0xff0000ul; })) << "the other window covers it";
    XDestroyWindow(display_, cover);
    XSync(display_, False);
    EXPECT_TRUE(pumpWithTheClockHeldUntil([&] { return desktopPixel() == shownPixel(); }, 5))
        << "the desktop still shows " << std::hex << desktopPixel() << " for " << shownPixel();
    ui_->saveScreen("window-uncovered");
}


TEST_F(WindowProgramTest, WhileHistoryIsOffTheFirstTalkScreenSaysWhereItTurnsOn) {
    const auto bobsSide = ui_->network()->voicePeer("bob");
    ASSERT_NE(bobsSide, nullptr);
    ui_->network()->presence().addPeer("bob", bobsSide->location(20));
    signInByTheControl("ann", R"({"clts":5,"contact_list":[{"name":"bob"}]})");
    if (HasFatalFailure()) return;
    ASSERT_FALSE(Tovik::getClient()->isHistoryAvailable()) << "a new device keeps no history";
    const auto deck = TovikAppDelegate::sharedInstance().menuController();
    ASSERT_TRUE(pumpUntil([&] { return deck->rootViewController() != nullptr; })) << ui_->tree();
    EXPECT_EQ(send({{"op", "select"}, {"user", "bob"}}).value("ok", false), true);
    const std::string told = SystemHelper::localize("toast_history_is_off");
    std::shared_ptr<TalkViewController> talk;
    ASSERT_TRUE(pumpUntil([&] {
        talk = std::dynamic_pointer_cast<TalkViewController>(deck->rootViewController()->topViewController());
        return talk && centreOfText(told).has_value();
    })) << ui_->tree();
    settle();
    ui_->saveScreen("window-talk-history-is-off");
    // The translucent box covers none of the talk button, the header or the small
    // buttons: they would show through it, and the talk button would be hard to find.
    const auto label = ui_->findByText(told);
    ASSERT_TRUE(label && label->superview()) << ui_->tree();
    const kit::Rect box = inWindow(*label->superview());
    const auto& l = *talk->layout();
    const std::shared_ptr<kit::ui::View> parts[] = {l.viewNew,     l.transformView, l.buttonCamera,
                                                    l.buttonAlert, l.buttonRepeat,  l.buttonQos};
    for (const auto& part : parts) {
        if (part->hidden || !part->window()) continue;
        const kit::Rect shown = inWindow(*part);
        EXPECT_FALSE(box.x() < shown.x() + shown.width() && shown.x() < box.x() + box.width() &&
                     box.y() < shown.y() + shown.height() && shown.y() < box.y() + box.height())
            << "the toast at " << box.y() << "-" << box.y() + box.height() << " covers a part at " << shown.y()
            << "-" << shown.y() + shown.height() << "\n"
            << ui_->tree();
    }
}

}  // namespace
}  // namespace tovik
