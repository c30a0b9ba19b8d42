// The local notifications, background recents rows and custom sounds of the
// application's alerter, on the manual clock.
#include "app/Alerts.h"

#include "app/CustomSoundUrl.h"
#include "hub/Recents.h"
#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ChannelUser.h"
#include "contacts/ContactList.h"
#include "contacts/Conversation.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/audio/SoundPlayer.h"
#include "kit/audio/SystemSound.h"
#include "kit/bundle/Bundle.h"
#include "kit/log/Log.h"
#include "kit/notify/LocalNotifications.h"
#include "support/ManualClockTest.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace tovik {
namespace {

namespace fs = std::filesystem;
using kit::notify::LocalNotifications;
using nlohmann::json;

class AlertsNotificationTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        test::activateStoredAccount(std::make_shared<AccountEntry>("me", "pw", "", false));
        hub->setSignedIn(true);
        for (const auto& contact : std::vector<std::shared_ptr<Contact>>{bob, news, carl})
            hub->getContactList()->add(contact);
        TovikConfig::get()->setNotificationIncoming(true);
        TovikConfig::get()->setAudioAlert(true);
        TovikConfig::get()->setAudioLocationMessage(false);
    }
    Alerts& alerts() {
        if (!alerts_) alerts_ = std::make_unique<Alerts>();
        return *alerts_;
    }
    static std::string localized(const char* key) { return SystemHelper::localize(key); }

    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
    std::shared_ptr<User> bob = User::initWithName(std::string("bob"));
    std::shared_ptr<User> carl = User::initWithName(std::string("carl"));
    std::shared_ptr<Channel> news = Channel::initWithName(std::string("news"));
    std::shared_ptr<ChannelUser> ann = ChannelUser::initWithName("ann");
    std::unique_ptr<Alerts> alerts_;
};

TEST_F(AlertsNotificationTest, NotificationContentsPerKind) {
    auto conversation = Conversation::initWithId("c##7", "Trip", std::nullopt, 2, "carl", 0);
    const struct {
        const char* name;
        std::function<void(Alerts&)> signal;
        bool background;
        std::string body;  // empty: nothing is posted
        json info;
        std::string sound;
    } rows[] = {
        {"voice in background",
         [&](Alerts& a) { a.onMessageInBegin(bob, "", {}); },
         true,
         "bob " + localized("label_is_talking"),
         {{"id", bob->getId()}, {"type", "live"}},
         ""},
        {"voice in a channel",
         [&](Alerts& a) { a.onMessageInBegin(news, "ann", {}); },
         true,
         "news \u27a4 ann " + localized("label_is_talking"),
         {{"id", news->getId()}, {"type", "live"}},
         ""},
        {"voice in front", [&](Alerts& a) { a.onMessageInBegin(bob, "", {}); }, false, "", {}, ""},
        {"waiting message",
         [&](Alerts& a) { a.onPendingMessage(news, "ann"); },
         true,
         "news \u27a4 ann " + localized("label_sent_message"),
         {{"id", news->getId()}, {"type", "pending"}},
         ""},
        {"waiting message in front", [&](Alerts& a) { a.onPendingMessage(bob, ""); }, false, "", {}, ""},
        {"added to a conversation",
         [&](Alerts& a) { a.onAdHocConversation(conversation); },
         true,
         "carl " + localized("label_added_you_to_conversation"),
         {{"id", "c##7"}, {"type", "conversation"}},
         ""},
        {"text alert",
         [&](Alerts& a) { a.onCallAlert(bob, "hi"); },
         false,
         "bob: hi",
         {{"id", bob->getId()}, {"alertmessage", "hi"}, {"type", "alert"}, {"background", false}},
         "alert.wav"},
        {"empty text alert",
         [&](Alerts& a) { a.onCallAlert(bob, ""); },
         false,
         "bob: " + localized("tovik_me"),
         {{"id", bob->getId()}, {"alertmessage", ""}, {"type", "alert"}, {"background", false}},
         "alert.wav"},
        {"text alert of nobody", [&](Alerts& a) { a.onCallAlert(nullptr, "hi"); }, false, "", {}, ""},
        {"channel alert",
         [&](Alerts& a) { a.onChannelAlert(news, ann, "hello"); },
         true,
         "news \u27a4 ann: hello",
         {{"id", news->getId()},
          {"alertmessage", "hello"},
          {"type", "channel_alert"},
          {"author", "ann"},
          {"background", true}},
         "channel_alert.wav"},
        {"empty channel alert", [&](Alerts& a) { a.onChannelAlert(news, ann, ""); }, false, "", {}, ""},
        {"picture",
         [&](Alerts& a) { a.onImageMessageAlert(bob, ChannelUser::initWithName(""), "p1"); },
         false,
         "bob " + localized("user_image_channel"),
         {{"id", bob->getId()}, {"messageGuid", "p1"}, {"type", "image_alert"}, {"author", ""}, {"background", false}},
         "image_message.wav"},
        {"channel picture",
         [&](Alerts& a) { a.onImageMessageAlert(news, ann, "p2"); },
         false,
         "news \u27a4 ann " + localized("user_image_channel"),
         {{"id", news->getId()},
          {"messageGuid", "p2"},
          {"type", "image_alert"},
          {"author", "ann"},
          {"background", false}},
         "image_message.wav"},
        {"location",
         [&](Alerts& a) { a.onLocationMessageAlert(bob, "", 1, 2, 3, "s1", "h1"); },
         false,
         "bob: " + localized("send_location_default"),
         {{"id", bob->getId()},
          {"locationmessage", ""},
          {"type", "location"},
          {"serverId", "s1"},
          {"background", false}},
         ""},
        {"location of nobody",
         [&](Alerts& a) { a.onLocationMessageAlert(nullptr, "x", 1, 2, 3, "s1", "h1"); },
         false,
         "",
         {},
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        hub->setBackground(row.background);
        LocalNotifications::clearDelivered();
        row.signal(alerts());
        const auto delivered = LocalNotifications::delivered();
        if (row.body.empty()) {
            EXPECT_TRUE(delivered.empty());
            continue;
        }
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].alertBody, row.body);
        EXPECT_EQ(delivered[0].userInfo, row.info);
        EXPECT_EQ(delivered[0].soundName, row.sound);
    }
}

TEST_F(AlertsNotificationTest, ATextAlertRemindsEveryMinuteAChannelAlertNever) {
    alerts().onChannelAlert(news, ann, "hello");
    EXPECT_TRUE(LocalNotifications::scheduledLocalNotifications().empty());
    alerts().onCallAlert(bob, "hi");
    const auto scheduled = LocalNotifications::scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled[0].fireDate, kit::Clock::now() + 60);
    EXPECT_EQ(scheduled[0].repeatInterval, 60);
    LocalNotifications::clearDelivered();
    advanceAndPump(60);
    advanceAndPump(60);
    EXPECT_EQ(LocalNotifications::delivered().size(), 2u);
}

TEST_F(AlertsNotificationTest, ArrivalsInTheBackgroundAddRecentsRows) {
    hub->setBackground(true);
    alerts().onImageMessageAlert(bob, ChannelUser::initWithName(""), "pic9");
    alerts().onLocationMessageAlert(carl, "here", 1.5, 2.5, 7, "s", "h7");
    ASSERT_TRUE(Recents::hasEntry(bob));
    EXPECT_EQ(Recents::getEntry(bob)->mediaGuid, "pic9");
    const auto located = *Recents::getEntry(carl);
    EXPECT_TRUE(located.isLocation);
    EXPECT_EQ(located.historyId, "h7");
    EXPECT_EQ(located.latitude, 1.5);

    hub->setBackground(false);
    alerts().onCallAlert(User::initWithName(std::string("dan")), "x");
    EXPECT_EQ(Recents::getRecents().size(), 2u) << "in front no row is added";
}

TEST_F(AlertsNotificationTest, WaitingMessageVibratesInTheBackgroundWhenSet) {
    TovikConfig::get()->setVibrateIncomingBusy(true);
    const auto before = kit::audio::SystemSound::vibrations().size();
    hub->setBackground(false);
    alerts().onPendingMessage(bob, "");
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), before);
    hub->setBackground(true);
    alerts().onPendingMessage(bob, "");
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), before + 1);
}

TEST_F(AlertsNotificationTest, WithTheScreenReaderTheOwnMessageEndVibratesAndPlaysOver) {
    TovikConfig::get()->setAudioPttUp(true);
    kit::ScreenReader::setRunning(true);
    const auto before = kit::audio::SystemSound::vibrations().size();
    alerts().onMessageOutEnd();
    alerts().alert(AlertSoundOver)->isCustom();  // the play has run on the alert's queue
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), before + 1);
    EXPECT_NE(kit::audio::SoundPlayer::played().back().source.find("over.wav"), std::string::npos);
    kit::ScreenReader::setRunning(false);
}

// Custom sounds live in the documents folder's "sounds".
class CustomSoundTest : public AlertsNotificationTest {
protected:
    fs::path soundFile(const std::string& name) {
        fs::create_directories(CustomSoundUrl::soundsFolder());
        const auto path = CustomSoundUrl::soundsFolder() / name;
        fs::copy_file(*kit::Bundle::resourcePath("alert", "wav", "sounds"), path, fs::copy_options::overwrite_existing);
        return path;
    }
    static std::string stored(AlertSoundType type) {
        return (*TovikConfig::get()->getConfig()).value(Alerts::customSoundKey(type), std::string());
    }
};

TEST_F(CustomSoundTest, SetResetAndDeleteWhenUnused) {
    const auto mine = soundFile("my tune.wav");
    EXPECT_TRUE(alerts().setCustomSound(mine, AlertSoundAlert));
    EXPECT_TRUE(alerts().isCustom(AlertSoundAlert));
    EXPECT_EQ(stored(AlertSoundAlert), "file://" + CustomSoundUrl::soundsFolder().string() + "/my%20tune.wav");
    EXPECT_EQ(alerts().getSoundName(AlertSoundAlert), "my tune");
    EXPECT_EQ(alerts().getSoundName(AlertSoundKicked), std::nullopt);
    EXPECT_TRUE(alerts().setCustomSound(mine, AlertSoundKicked));

    EXPECT_TRUE(alerts().resetCustomSound(AlertSoundAlert));
    EXPECT_FALSE(alerts().isCustom(AlertSoundAlert));
    EXPECT_EQ(stored(AlertSoundAlert), "");
    EXPECT_TRUE(fs::exists(mine)) << "still used by the kicked sound";
    EXPECT_TRUE(alerts().resetCustomSound(AlertSoundKicked));
    EXPECT_FALSE(fs::exists(mine)) << "unused now";
    EXPECT_TRUE(alerts().resetCustomSound(AlertSoundKicked)) << "true in every case";

    // Replacing one custom sound by another deletes the first.
    const auto first = soundFile("first.wav");
    const auto second = soundFile("second.wav");
    EXPECT_TRUE(alerts().setCustomSound(first, AlertSoundError));
    EXPECT_TRUE(alerts().setCustomSound(second, AlertSoundError));
    EXPECT_FALSE(fs::exists(first));
}

TEST_F(CustomSoundTest, AFileThatDoesNotLoadChangesNothingStored) {
    fs::create_directories(CustomSoundUrl::soundsFolder());
    const auto broken = CustomSoundUrl::soundsFolder() / "broken.wav";
    std::ofstream(broken) << "not a sound";
    EXPECT_FALSE(alerts().setCustomSound(broken, AlertSoundAlert));
    EXPECT_FALSE(alerts().isCustom(AlertSoundAlert));
    EXPECT_EQ(stored(AlertSoundAlert), "");
    EXPECT_FALSE(alerts().setCustomSound("", AlertSoundAlert));
}

TEST_F(CustomSoundTest, StoredSoundsAreTakenOnlyAsPlainFilesOfTheSoundsFolder) {
    soundFile("moved.wav");
    const auto outside = CustomSoundUrl::soundsFolder().parent_path() / "outside.wav";
    fs::copy_file(*kit::Bundle::resourcePath("alert", "wav", "sounds"), outside);
    auto config = TovikConfig::get();
    (*config->getConfig())[Alerts::customSoundKey(AlertSoundAlert)] = "file:///old/device/folder/moved.wav";
    (*config->getConfig())[Alerts::customSoundKey(AlertSoundError)] = "file:///x/..%2Foutside.wav";
    (*config->getConfig())[Alerts::customSoundKey(AlertSoundKicked)] = "file:///x/%2E%2E";
    (*config->getConfig())[Alerts::customSoundKey(AlertSoundOver)] = "file:///x/bad%zz";

    EXPECT_TRUE(alerts().isCustom(AlertSoundAlert));
    EXPECT_EQ(stored(AlertSoundAlert), CustomSoundUrl::urlForPath(CustomSoundUrl::soundsFolder() / "moved.wav"))
        << "rewritten to the sounds folder";
    for (auto type : {AlertSoundError, AlertSoundKicked, AlertSoundOver}) {
        EXPECT_FALSE(alerts().isCustom(type)) << type;
        EXPECT_FALSE(alerts().resetCustomSound(type) && !fs::exists(outside));
    }
    EXPECT_EQ(stored(AlertSoundError), "file:///x/..%2Foutside.wav") << "left as it was, unused";
    EXPECT_TRUE(fs::exists(outside));
}

}  // namespace
}  // namespace tovik
