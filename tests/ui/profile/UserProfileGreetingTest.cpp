// A user's voice greeting on the profile, stored on the test network's profile
// server: downloaded once and replayed from memory, counted down second by second on
// the manual clock, stopped by a second tap or by leaving, dropped when the profile
// list changes, and a failed download when the server answers 404.
#include "ui/profile/UserProfileFixture.h"

#include <cstring>

#include "contacts/UserProfile.h"
#include "hub/events/Event.h"
#include "kit/ui/AlertView.h"
#include "support/LocalHttpServer.h"
#include "testnet/ProfileServer.h"
#include "wire/TovikProtocol.h"

namespace tovik {
namespace {

// A silent WAV file of that many seconds: 8 kHz, 16-bit, mono.
std::vector<uint8_t> silence(double seconds) {
    const uint32_t samples = static_cast<uint32_t>(seconds * 8000);
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> wav;
    const auto chunk = [&](const char* name) { wav.insert(wav.end(), name, name + 4); };
    const auto number = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    chunk("RIFF");
    number(36 + dataBytes, 4);
    chunk("WAVE");
    chunk("fmt ");
    number(16, 4);
    number(1, 2);      // PCM
    number(1, 2);      // mono
    number(8000, 4);   // sample rate
    number(16000, 4);  // bytes a second
    number(2, 2);      // block
    number(16, 2);     // bits
    chunk("data");
    number(dataBytes, 4);
    wav.resize(wav.size() + dataBytes, 0);
    return wav;
}

class UserProfileGreeting : public UserProfileFixture {
protected:
    // bob, a contact whose profile names the greeting the profile server holds.
    void showBob(bool served) {
        auto& profiles = ui.network()->profileServer();
        profiles.setVoice("bob", false, served ? silence(7.4) : std::vector<uint8_t>(), "wav");
        showBobWithGreetingAt(profiles.profile("bob", false)->value(TovikProtocol::voice(), std::string()));
    }
    void showBobWithGreetingAt(const std::string& url) {
        auto bob = User::initWithName("bob", std::string("bob"));
        Tovik::getContactList()->add(bob);
        bob = Tovik::getContactList()->getUser("bob");
        auto profile = UserProfile::initWithContactName("bob");
        profile->setVoiceUrl(url);
        bob->setProfile(profile);
        show(UserProfileViewController::initWithContact(bob));
    }
    std::shared_ptr<CustomTableViewCell> voiceCell() {
        return std::dynamic_pointer_cast<CustomTableViewCell>(infoCell(UserProfileRowVoice));
    }
    // A tap on the row's play button.
    void tapPlay() {
        const auto cell = voiceCell();
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ui.tap(cell->buttonPlay)) << ui.tree();
        ui.pump();
    }
    // How often bob's greeting was asked of the item server.
    int greetingRequests() const { return ui.network()->profileServer().itemRequests("bob", false, "voice.wav"); }
    // A tap on play that sends the greeting's download out: the server is asked for it
    // (its answer may have come within the tap already).
    bool tapPlayDownloads() {
        const int before = greetingRequests();
        tapPlay();
        return test::eventually([&] { return greetingRequests() == before + 1; });
    }
    // Pumps, without moving the clock, until the download has ended.
    bool downloaded() {
        return test::eventually([&] {
            ui.pump();
            return !screen->greetingDownload;
        });
    }
    std::string alertMessage() const {
        const auto alert = std::dynamic_pointer_cast<kit::ui::AlertView>(ui.visibleAlert());
        return alert ? alert->message : std::string();
    }
};

TEST_F(UserProfileGreeting, ARowLaidOutAgainWhileTheGreetingDownloadsStillShowsTheDownload) {
    test::LocalHttpServer server;
    server.server().Get("/bob.wav", [&](const httplib::Request&, httplib::Response& response) {
        server.held().hold();
        const auto wav = silence(1);
        response.set_content(std::string(wav.begin(), wav.end()), "audio/wav");
    });
    showBobWithGreetingAt(server.url("/bob.wav"));
    tapPlay();
    server.held().waitUntilArrived();
    screen->tablePublicInfo->reloadData();
    ui.pump();
    EXPECT_FALSE(voiceCell()->labelLoading->hidden) << "the row still shows the download";
    EXPECT_TRUE(voiceCell()->playerView->hidden);

    server.held().release();
    ASSERT_TRUE(downloaded());
    EXPECT_TRUE(screen->isPlaying);
    EXPECT_TRUE(voiceCell()->labelLoading->hidden);
    EXPECT_FALSE(voiceCell()->playerView->hidden);
}

TEST_F(UserProfileGreeting, ItIsDownloadedOnceCountedDownAndReplayedFromMemory) {
    showBob(true);
    ASSERT_TRUE(tapPlayDownloads()) << "the first play downloads";
    // Found first: finding the row pumps the main loop, where the download may end.
    const auto cell = voiceCell();
    ASSERT_TRUE(cell);
    if (screen->greetingDownload) {
        EXPECT_FALSE(cell->labelLoading->hidden) << "the row shows the download";
    }
    ASSERT_TRUE(downloaded());
    ASSERT_TRUE(screen->isPlaying);
    ASSERT_TRUE(screen->avPlayer);
    EXPECT_NEAR(screen->avPlayer->duration(), 7.4, 0.01);
    EXPECT_EQ(screen->currentProgress, 0);
    // From the start the row shows the seconds left beside its stop button.
    EXPECT_FALSE(voiceCell()->labelPlayTime->hidden);
    EXPECT_EQ(voiceCell()->labelPlayTime->text, SystemHelper::durationStringEx(7));
    ui.saveScreen("user-profile-greeting");
    for (int second = 1; second <= 7; ++second) {
        ui.advance(1);
        EXPECT_NEAR(screen->avPlayer->duration() - screen->currentProgress, 7.4 - second, 0.01) << second;
        EXPECT_EQ(voiceCell()->labelPlayTime->text, SystemHelper::durationStringEx(7 - second)) << second;
    }
    EXPECT_TRUE(test::eventually([&] {
        ui.advance(0.1);
        return !screen->isPlaying;
    })) << "the end of playback resets the row";
    EXPECT_FALSE(screen->avPlayTimer);

    // Again from memory, without a request; a second tap stops it.
    const int requests = greetingRequests();
    tapPlay();
    EXPECT_FALSE(screen->greetingDownload);
    EXPECT_EQ(greetingRequests(), requests);
    EXPECT_TRUE(screen->isPlaying);
    tapPlay();
    EXPECT_FALSE(screen->isPlaying);
    EXPECT_FALSE(screen->avPlayer);

    // Leaving the screen while it plays stops it.
    tapPlay();
    ASSERT_TRUE(screen->isPlaying);
    navigation->popViewControllerAnimated(false);
    ui.pump();
    EXPECT_FALSE(screen->isPlaying);
    EXPECT_FALSE(screen->avPlayer);
}

TEST_F(UserProfileGreeting, AChangedProfileListDropsTheGreeting) {
    showBob(true);
    tapPlay();
    ASSERT_TRUE(downloaded());
    tapPlay();
    EXPECT_FALSE(screen->receivedMp3.empty());
    Tovik::getClient()->sendEvent(Event::initWithType(EVENT_PROFILELIST_UPATED));
    ui.pump();
    EXPECT_TRUE(screen->receivedMp3.empty());
    EXPECT_TRUE(tapPlayDownloads()) << "the next play downloads again";
}

TEST_F(UserProfileGreeting, AnAnswerOf404IsAFailedDownload) {
    showBob(false);
    ASSERT_TRUE(tapPlayDownloads());
    ASSERT_TRUE(downloaded());
    EXPECT_EQ(alertMessage(), L("text_failed_to_locate_voice"));
    EXPECT_TRUE(screen->receivedMp3.empty()) << "the error page is no greeting";
    EXPECT_FALSE(screen->isPlaying);
    EXPECT_FALSE(voiceCell()->playerView->hidden) << "the row is back to its play button";
}

}  // namespace
}  // namespace tovik
