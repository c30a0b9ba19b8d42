// The talk screen following the voice engine, playing a channel's voice intro and
// passing its button's presses to the push-to-talk controller.
#include <gtest/gtest.h>

#include "TalkScreenFixture.h"
#include "config/ThemeSettings.h"
#include "config/TovikConfig.h"
#include "contacts/ChannelUser.h"
#include "contacts/Crosslink.h"
#include "foundation/SystemHelper.h"
#include "foundation/Version.h"
#include "hub/VoiceIntroEntry.h"
#include "kit/audio/AudioDevice.h"
#include "kit/audio/AudioSession.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/WavFile.h"
#include "kit/clock/Clock.h"
#include "kit/graphics/Image.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/ImageLoading.h"
#include "kit/ui/VolumeButtons.h"
#include "ptt/PTTController.h"
#include "support/Eventually.h"
#include "support/LocalHttpServer.h"
#include "ui/common/Glimbar.h"
#include "voice/MessageInContext.h"
#include "voice/MessageManager.h"

namespace tovik {
namespace {

class TalkScreenStateTest : public test::TalkScreenFixture {
protected:
    // Makes the message current in the engine, playing for the seconds so far.
    std::shared_ptr<MessageInContext> receive(const std::shared_ptr<Contact>& from, const std::string& author = "",
                                              double playedFor = 0, std::optional<std::string> subChannel = {},
                                              const std::string& target = "") {
        return receiveFrom(from, author.empty() ? nullptr : ChannelUser::initWithName(author), playedFor, subChannel,
                           target);
    }
    std::shared_ptr<MessageInContext> receiveFrom(const std::shared_ptr<Contact>& from,
                                                  const std::shared_ptr<ChannelUser>& author, double playedFor = 0,
                                                  std::optional<std::string> subChannel = {},
                                                  const std::string& target = "") {
        auto message = MessageInContext::initWithClient(hub, ++messageId);
        message->configure(from, author, 1000, kit::Clock::now(), 0, std::nullopt, nullptr, false, subChannel,
                           target.empty() ? nullptr : ChannelUser::initWithName(target), 0, std::nullopt);
        message->setPlayStartTime(kit::Clock::nowSinceReferenceDate() - playedFor);
        hub->getMessageManager()->setInContext(message);
        return message;
    }
    void idle() { hub->getMessageManager()->setInContext(nullptr); }
    // The title once the posted time work has run.
    std::string titleAfterPump(const TalkViewController& talk) {
        ui.pump();
        return talk.navigationItem()->title;
    }
    std::shared_ptr<const kit::Image> talkButtonImage(const TalkViewController& talk) const {
        return talk.layout()->buttonPressToTalk->imageForState(kit::ui::ControlState::Normal);
    }
    void TearDown() override { idle(); }
    int32_t messageId = 0;
};

TEST_F(TalkScreenStateTest, AUserTalkingToThisScreenStaysInTheDefaultHeaderWithTheTimeRunning) {
    const auto talk = show(bob);
    toWholeSecond();
    receive(bob, "", 3);
    talk->onMessageStateChanged();
    EXPECT_EQ(talkButtonImage(*talk), ThemeSettings::imageNamed("ts_talk_button_receiving.png"));
    EXPECT_EQ(titleAfterPump(*talk), "00:03.0");
    EXPECT_EQ(talk->talkingUser(), nullptr);
    EXPECT_FALSE(talk->layout()->viewDefault->hidden);
    ui.advance(0.5);
    EXPECT_EQ(talk->navigationItem()->title, "00:03.5");
    EXPECT_TRUE(talk->layout()->levelMeterWide->isRunning());
    ui.saveScreen("talk-receiving");

    idle();
    talk->onMessageStateChanged();
    EXPECT_EQ(titleAfterPump(*talk), "");
    EXPECT_FALSE(talk->isTimeRunning());
    EXPECT_EQ(talkButtonImage(*talk), ThemeSettings::imageNamed("ts_talk_button_normal.png"));
}

TEST_F(TalkScreenStateTest, AMessageAnnouncedAgainKeepsTheTimeItShows) {
    const auto talk = show(bob);
    toWholeSecond();
    ui.advance(0.6);
    receive(bob);
    talk->onMessageStateChanged();
    const std::string first = titleAfterPump(*talk);
    // Past the next whole second, where a start counted again from whole seconds moves.
    ui.advance(0.7);
    const std::string shown = talk->navigationItem()->title;
    talk->onMessageStateChanged();
    EXPECT_EQ(titleAfterPump(*talk), shown) << "first shown: " << first;
    EXPECT_TRUE(talk->isTimeRunning());
}

TEST_F(TalkScreenStateTest, AChannelAuthorOutsideTheListFlipsInAsANewUser) {
    const auto talk = show(news);
    receive(news, "zed");
    talk->onMessageStateChanged();
    ui.advance(TalkViewController::kFlipSeconds);
    ASSERT_NE(talk->talkingUser(), nullptr);
    EXPECT_EQ(talk->talkingUser()->name(), "zed");
    EXPECT_EQ(talk->layout()->labelReceivingUser->text, "zed");
    EXPECT_FALSE(talk->layout()->viewReceiving->hidden);
    EXPECT_TRUE(talk->layout()->viewDefault->hidden);

    idle();
    talk->onMessageStateChanged();
    ui.advance(TalkViewController::kFlipSeconds);
    EXPECT_EQ(talk->talkingUser(), nullptr);
    EXPECT_FALSE(talk->layout()->viewDefault->hidden);
    EXPECT_TRUE(talk->layout()->viewReceiving->hidden);
}

TEST_F(TalkScreenStateTest, AMutedAuthorIsMarkedAsMuted) {
    list->addMuted("zed");
    const auto talk = show(news);
    receive(news, "zed");
    talk->onMessageStateChanged();
    EXPECT_EQ(talk->layout()->labelReceivingUser->text, "zed - (" + SystemHelper::localize("label_muted") + ")");
}

TEST_F(TalkScreenStateTest, AMessageForAnotherContactIsAnnouncedAndLeavesTheHeader) {
    const auto talk = show(bob);
    toWholeSecond();
    receive(bob, "", 1);
    talk->onMessageStateChanged();
    ASSERT_EQ(titleAfterPump(*talk), "00:01.0");

    auto alice = User::initWithName("alice");
    alice->setStatus(ContactStatusOnline);
    ASSERT_TRUE(list->add(alice));
    receive(alice);
    talk->onMessageStateChanged();
    EXPECT_EQ(titleAfterPump(*talk), "") << "the time stopped";
    EXPECT_EQ(talkButtonImage(*talk), ThemeSettings::imageNamed("ts_talk_button_normal.png"));
    EXPECT_FALSE(talk->layout()->viewDefault->hidden);
    EXPECT_EQ(talk->talkingUser(), nullptr);
    EXPECT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return Glimbar::sharedInstance().visibleText() ==
               SystemHelper::localize("statusbar_contact_talking", "%user%", alice->displayName());
    })) << Glimbar::sharedInstance().visibleText();
}

TEST_F(TalkScreenStateTest, InTheModeratedModeTheStripFollowsTheTalkTarget) {
    news->setKurat(true);
    news->setIsModerator(true);
    const auto talk = show(news);
    talk->setKuratedUser(User::initWithName("mia"));
    struct Case {
        int talkType;
        std::string title;
    };
    for (const Case& c : {Case{12, "unchanged"}, Case{11, "mia"}, Case{13, "mia"}, Case{14, "mia"}}) {
        talk->layout()->labelModTitle->text = "unchanged";
        talk->setTalkType(c.talkType);
        talk->processKuratMessage(hub->getMessageManager().get(), false);
        EXPECT_EQ(talk->layout()->labelModTitle->text, c.title) << "talk type " << c.talkType;
    }
    talk->setTalkType(TalkViewController::kTalkModerators);
    talk->processKuratMessage(hub->getMessageManager().get(), false);
    EXPECT_EQ(talk->layout()->imageUserRole->image, ThemeSettings::imageNamed("ts_moderator.png"));
}

TEST_F(TalkScreenStateTest, AReplyToTheUserInTheModeratedModeNamesThem) {
    news->setKurat(true);
    hub->setUsername("me");
    const auto talk = show(news);
    receive(news, "zed", 0, std::string(""), "me");
    talk->showReceivingNone(hub->getMessageManager().get());
    EXPECT_EQ(talk->layout()->labelReceivingUser->text, "zed > " + SystemHelper::localize("label_you"));
    EXPECT_EQ(talk->layout()->imageTransparent->image,
              ThemeSettings::imageNamed("watermark_moderator_to_untrusted.png"));
}

TEST_F(TalkScreenStateTest, AnEnterpriseChannelShowsTheCompanyLogoOfACrossLinkedAuthor) {
    test::LocalHttpServer server;
    const auto logo = kit::Image::filled({4, 4}, kit::Color::redColor(), 1)->pngData();
    server.server().Get("/logo.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(std::string(logo.begin(), logo.end()), "image/png");
    });
    const auto talk = show(news);
    const auto& role = talk->layout()->imageReceivingRole;
    struct Case {
        bool enterprise;
        bool withLogo;
        bool shown;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "enterprise " << c.enterprise << ", logo " << c.withLogo);
        Version::setMesh(c.enterprise);
        role->image = nullptr;
        const auto author = std::make_shared<ChannelUserCrosslink>("zed", "Zed", 0);
        author->setCrosslink(
            Crosslink::create("acme", "Acme", c.withLogo ? std::optional(server.url("/logo.png")) : std::nullopt));
        receiveFrom(news, author);
        talk->onMessageStateChanged();
        EXPECT_EQ(role->hidden, !c.shown);
        EXPECT_EQ(talk->layout()->lcReceivingUserImageRoleLeading->constant(), -(role->frame().width() + 5))
            << "no picture yet";
        if (c.shown) {
            ASSERT_TRUE(test::eventually([&] {
                ui.pump();
                return role->image != nullptr;
            })) << "the logo arrives";
            EXPECT_EQ(role->image->pixelAt(0, 0).red, 255);
        } else {
            EXPECT_FALSE(kit::ui::ImageLoading::isLoading(*role));
        }
        idle();
        talk->onMessageStateChanged();
    }
}

TEST(TalkScreenTimeText, HoursAreDroppedAndTheTenthRoundsIntoTheSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{3725.4, "02:05.4"}, Case{9.0, "00:09.0"}, Case{5.94, "00:05.9"}, Case{5.96, "00:06.0"},
                          Case{59.97, "01:00.0"}, Case{0, "00:00.0"}}) {
        EXPECT_EQ(TalkViewController::formatNSTimeInterval(c.seconds, 1), c.text) << c.seconds;
    }
}

// ---- The voice intro ------------------------------------------------------------------------------

class TalkScreenIntroTest : public TalkScreenStateTest {
protected:
    void SetUp() override {
        TalkScreenStateTest::SetUp();
        if (HasFatalFailure()) return;
        kit::audio::WavAudio audio;
        audio.sampleRate = 8000;
        audio.samples.assign(8000 * 5, 1000);
        entry = VoiceIntroEntry::initWithName("news");
        entry->setVoiceMessage(kit::audio::WavFile::encode(audio));
        ASSERT_TRUE(Tovik::addVoiceIntroPlayed(entry));
        hub->setOnlineStatus(ContactStatusOnline);
    }
    // Moves the clock on in small steps, letting the audio device and the screens keep up.
    void play(double seconds) {
        for (double done = 0; done < seconds; done += 0.05) {
            ui.advance(0.05);
            kit::audio::AudioDevice::instance().callbackLoop()->performAndWait([] {});
        }
        ui.pump();
    }
    std::shared_ptr<VoiceIntroEntry> entry;
};

TEST_F(TalkScreenIntroTest, AnIntroHeardToItsEndNeverPlaysAgain) {
    const auto talk = show(news);
    play(TalkViewController::kIntroDelaySeconds);
    ASSERT_TRUE(talk->isVoiceIntroPlaying());
    EXPECT_EQ(hub->getOnlineStatus(), ContactStatusBusy);
    EXPECT_FALSE(talk->layout()->labelOnlineStatus->hidden);
    // The time left counts down in tenths.
    bool counted = false;
    for (int step = 0; step < 30 && !counted; ++step) {
        play(0.05);
        counted = talk->navigationItem()->title == "00:04.3";
    }
    EXPECT_TRUE(counted) << talk->navigationItem()->title;
    ui.saveScreen("talk-intro");

    talk->playVoiceFile(*entry->voiceMessage());
    const size_t plays = kit::audio::SoundPlayer::played().size();
    EXPECT_EQ(plays, 1u) << "a second start is ignored";

    ASSERT_TRUE(test::eventually([&] {
        play(0.2);
        return !talk->isVoiceIntroPlaying();
    }));
    EXPECT_EQ(Tovik::getVoiceIntroPlayed("news"), nullptr);
    EXPECT_EQ(hub->getOnlineStatus(), ContactStatusOnline);
    EXPECT_TRUE(talk->layout()->labelOnlineStatus->hidden);
    EXPECT_EQ(talk->navigationItem()->title, "");

    talk->onBackPressed();
    ui.advance(kFastSeconds);
    const auto again = show(news);
    play(1);
    EXPECT_FALSE(again->isVoiceIntroPlaying());
}

TEST_F(TalkScreenIntroTest, AnIntroInterruptedByLeavingPlaysNextTimeAndTheStatusComesBack) {
    hub->setOnlineStatus(ContactStatusBusy);
    const auto talk = show(news);
    play(TalkViewController::kIntroDelaySeconds + 0.2);
    ASSERT_TRUE(talk->isVoiceIntroPlaying());
    talk->onBackPressed();
    ui.advance(kFastSeconds);
    EXPECT_FALSE(talk->isVoiceIntroPlaying());
    EXPECT_EQ(hub->getOnlineStatus(), ContactStatusBusy) << "a busy user stays busy";
    EXPECT_NE(Tovik::getVoiceIntroPlayed("news"), nullptr);

    const auto again = show(news);
    play(TalkViewController::kIntroDelaySeconds + 0.05);
    EXPECT_TRUE(again->isVoiceIntroPlaying());
}

TEST_F(TalkScreenIntroTest, TheUsersOwnChannelAndAnOfflineOneDoNotStartTheirIntro) {
    for (bool mine : {true, false}) {
        news->setIsMine(mine);
        news->setStatus(mine ? ContactStatusOnline : ContactStatusOffline);
        const auto talk = show(news);
        play(1);
        EXPECT_FALSE(talk->isVoiceIntroPlaying()) << (mine ? "own channel" : "offline channel");
        talk->onBackPressed();
        ui.advance(kFastSeconds);
    }
    EXPECT_TRUE(kit::audio::SoundPlayer::played().empty());
}

// ---- The talk button ------------------------------------------------------------------------------

class TalkScreenButtonTest : public TalkScreenStateTest {
protected:
    bool controllerHeard(const std::string& line) {
        return test::eventually([&] { return log.contains(line); });
    }
    kit::log::Capture log;
};

TEST_F(TalkScreenButtonTest, PressAndReleaseReachTheControllerAsTheScreenButton) {
    const auto talk = show(bob);
    ASSERT_TRUE(ui.press(talk->layout()->buttonPressToTalk));
    EXPECT_TRUE(controllerHeard("[PTTController] pttDown [screen button]"));
    ui.release();
    EXPECT_TRUE(controllerHeard("[PTTController] pttUp [screen button]"));
}

TEST_F(TalkScreenButtonTest, InToggleModeOnlyPressesCount) {
    TovikConfig::get()->setPttButtonLock(true);
    const auto talk = show(bob);
    ASSERT_TRUE(ui.press(talk->layout()->buttonPressToTalk));
    ui.release();
    EXPECT_TRUE(controllerHeard("[PTTController] pttToggle [screen button]"));
    EXPECT_TRUE(log.contains("[TS] onPttReleased -- ignore in toggle mode"));
    EXPECT_FALSE(log.contains("[PTTController] pttUp [screen button]"));
}

TEST_F(TalkScreenButtonTest, AnUnheardIntroPlaysInsteadOfTalking) {
    kit::audio::WavAudio audio;
    audio.sampleRate = 8000;
    audio.samples.assign(8000, 1000);
    auto entry = VoiceIntroEntry::initWithName("news");
    entry->setVoiceMessage(kit::audio::WavFile::encode(audio));
    ASSERT_TRUE(Tovik::addVoiceIntroPlayed(entry));
    const auto talk = show(news);
    talk->onPttPressed();
    EXPECT_TRUE(talk->isVoiceIntroPlaying());
    ASSERT_NE(talk->toastView(), nullptr);
    EXPECT_TRUE(talk->toastView()->isToasting());
    EXPECT_EQ(talk->toastView()->getMessage(), SystemHelper::localize("must_play_intro"));
    talk->onPttPressed();
    EXPECT_EQ(kit::audio::SoundPlayer::played().size(), 1u) << "a press while it plays only explains";
    EXPECT_FALSE(log.contains("[PTTController] pttDown"));
}

TEST_F(TalkScreenButtonTest, TheVolumeKeyIsTakenOverOnlyWithTheMappingAndNoHeadset) {
    struct Case {
        bool mapping;
        bool headset;
        bool intercepting;
    };
    const auto talk = show(bob);
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        TovikConfig::get()->setPttButtonMap(c.mapping);
        kit::audio::AudioRoute route;
        route.outputs = {{c.headset ? kit::audio::port::kHeadphones : kit::audio::port::kBuiltInSpeaker, "out"}};
        kit::audio::AudioSession::shared().setRoute(route);
        talk->hookUnhookVb();
        EXPECT_EQ(kit::ui::VolumeButtons::isIntercepting(), c.intercepting)
            << "mapping " << c.mapping << ", headset " << c.headset;
    }
    TovikConfig::get()->setPttButtonMap(true);
    kit::audio::AudioSession::shared().setRoute({{}, {{kit::audio::port::kBuiltInSpeaker, "out"}}});
    talk->hookUnhookVb();
    ASSERT_TRUE(kit::ui::VolumeButtons::isIntercepting());
    talk->onBackPressed();
    ui.advance(kFastSeconds);
    EXPECT_FALSE(kit::ui::VolumeButtons::isIntercepting()) << "given back as the screen goes";
}

}  // namespace
}  // namespace tovik
