// The application delegate's toasts: the text of every toast type from the English
// string table, also passed to the watch.
#include "app/ToastText.h"
#include "app/TovikAppDelegate.h"

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/NoticeEvents.h"
#include "kit/audio/SystemSound.h"
#include "kit/log/Log.h"
#include "kit/ui/ButtonAlert.h"
#include "kit/watch/FakeWatch.h"
#include "support/ManualClockTest.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using nlohmann::json;

class ToastTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        test::ManualClockTest::SetUp();
        test::activateStoredAccount(std::make_shared<AccountEntry>("Me", "pw", "", false));
        auto news = Channel::initWithName(std::string("news"));
        news->setFullName(std::string("News Room"));
        auto mods = Channel::initWithName(std::string("mods"));
        mods->setImageMessageType("PreMod");
        hub->getContactList()->add(news);
        hub->getContactList()->add(mods);
    }
    // What a toast event shows, or "-" for nothing.
    static std::string shown(int type, std::string subject = "news", std::string str = "", std::string str2 = "",
                             int value = 0) {
        auto event = ToastEvent::initWithType(type, std::move(subject), std::move(str), std::move(str2), value);
        return ToastText::textFor(*event).value_or("-");
    }
    const std::shared_ptr<TovikClient>& hub = Tovik::getClient();
};

TEST_F(ToastTest, TextOfEveryType) {
    const struct {
        int type;
        const char* subject;
        const char* str;
        const char* str2;
        int value;
        const char* text;
    } rows[] = {
        {1, "news", "", "", 0, "News Room is busy"},
        {1, "gone", "", "", 0, "%channel% is busy"},
        {2, "news", "", "", 0, "News Room is full"},
        {3, "news", "", "", 0, "You are blocked on News Room"},
        {3, "elsewhere", "", "", 0, "You are blocked on elsewhere"},
        {3, "news", "10:30", "", 0, "You are blocked on News Room until 10:30"},
        {4, "news", "", "", 0, "You were kicked from news"},
        {4, "news", "bob", "mod", 0, "bob was kicked from news by mod"},
        {5, "", "", "", 0, "You are starting messages too often"},
        {6, "news", "", "", 0, "News Room is listen-only for you"},
        {7, "news", "x", "", 0, "-"},
        {8, "", "", "", 0, "Hold the button down while you talk"},
        {9, "news", "", "mod", 0, "-"},
        {9, "news", "bob", "", 0, "bob was blocked"},
        {9, "news", "bob", "mod", 0, "bob was blocked by mod"},
        {10, "news", "x", "", 0, "-"},
        {11, "news", "Wait a minute", "", 0, "Wait a minute"},
        {12, "news", "bob", "mod", 0, "bob was unblocked by mod"},
        {13, "", "", "", 0, "-"},
        {14, "news", "", "", 0, "Nobody received the picture"},
        {14, "mods", "", "", 0, "This channel has no moderators"},
        {15, "", "Say something", "", 0, "Say something"},
        {16, "", "Closed", "", 0, "Closed"},
        {17, "news", "bob", "", 0, "bob was muted (news)"},
        {17, "", "bob", "", 0, "bob was muted"},
        {17, "news", "bob", "mod", 0, "bob was muted by mod (news)"},
        {18, "news", "bob", "", 0, "bob was unmuted (news)"},
        {19, "news", "", "", 0, "You are muted"},
        {19, "news", "5 min", "", 0, "You are muted until 5 min"},
        {20, "", "", "", 0, "Direct messages are not allowed"},
        {21, "news", "bob", "mod", 0, "bob is trusted on news by mod"},
        {21, "news", "me", "mod", 0, "mod trusted you on news"},
        {21, "news", "", "mod", 0, "-"},
        {22, "news", "bob", "mod", 0, "bob is no longer trusted on news by mod"},
        {23, "news", "bob", "own", 0, "bob is a moderator of news by own"},
        {23, "news", "ME", "own", 0, "own made you a moderator of news"},
        {24, "news", "me", "own", 0, "own removed you as a moderator of news"},
        {25, "news", "bob", "own", 0, "bob is an admin of news by own"},
        {26, "news", "Me", "own", 0, "own removed you as an admin of news"},
        {26, "news", "bob", "", 0, "-"},
        {27, "", "", "", 0, "Allow the photo library to send pictures"},
        {28, "", "", "", 0, "Alert sent"},
        {29, "news", "", "", 0, "Nobody on News Room received the alert"},
        {29, "news", "", "", -3, "Nobody on News Room received the alert"},
        {29, "news", "", "", 1, "One user on News Room received the alert"},
        {29, "news", "", "", 12, "12 users on News Room received the alert"},
        {30, "", "Renamed", "", 0, "Renamed"},
        {31, "news", "x", "", 0, "-"},
        {0, "news", "x", "", 0, "-"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(shown(row.type, row.subject, row.str, row.str2, row.value), row.text)
            << "type " << row.type << " " << row.subject << " " << row.str << " " << row.str2 << " " << row.value;
}

TEST_F(ToastTest, RoleChangesWithoutBothNamesAreLogged) {
    kit::log::Capture log;
    EXPECT_EQ(shown(ToastEvent::TT_ADD_ADMIN, "news", "bob", ""), "-");
    EXPECT_TRUE(log.contains("[QD] handleToast TT_ADD_ADMIN mising user bob or owner "));
    EXPECT_EQ(shown(ToastEvent::TT_REMOVE_TRUSTED, "news", "", "mod"), "-");
    EXPECT_TRUE(log.contains("[QD] handleToast TT_REMOVE_TRUSTED mising user  or moderator mod"));
}

TEST_F(ToastTest, ThePromptEndsAfterFiveMinutesOfTalk) {
    TovikConfig::get()->saveTalkTime(299);
    EXPECT_NE(shown(ToastEvent::TT_PTT_PROMPT), "-");
    TovikConfig::get()->saveTalkTime(1);
    EXPECT_EQ(shown(ToastEvent::TT_PTT_PROMPT), "-");
}

TEST_F(ToastTest, ShownToastsReachTheWatchAndSilentOnesDoNot) {
    auto watch = kit::FakeWatch::pair();
    auto& app = TovikAppDelegate::sharedInstance();
    app.toastView().showToast("old", nullptr);
    app.handleToastEvent(*ToastEvent::initWithType(ToastEvent::TT_CHANNEL_BUSY, "news", ""));
    EXPECT_EQ(app.toastView().getMessage(), "") << "the last text is forgotten first";
    advanceAndPump(0);
    EXPECT_EQ(app.toastView().getMessage(), "News Room is busy");
    EXPECT_TRUE(app.toastView().isToasting());
    app.handleToastEvent(*ToastEvent::initWithType(ToastEvent::TT_SILENT_10, "news", ""));
    app.handleToastEvent(*ToastEvent::initWithType(99, "news", ""));
    advanceAndPump(0);
    auto pushes = watch->fetchAll({{"action", "readLastDarwinNotify"}});
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0]["action"], "toastMessage");
    EXPECT_EQ(pushes[0]["message"], "News Room is busy");

    app.clearToastMessage();
    advanceAndPump(0);
    EXPECT_FALSE(app.toastView().isToasting());
}

TEST_F(ToastTest, AlertSentVibratesAndTheMicrophoneShowsASettingsAlert) {
    auto& app = TovikAppDelegate::sharedInstance();
    const auto vibrations = kit::audio::SystemSound::vibrations().size();
    app.handleToastEvent(*ToastEvent::initWithType(ToastEvent::TT_ALERT_SENT, "", ""));
    advanceAndPump(0);
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), vibrations + 1);
    EXPECT_EQ(app.toastView().getMessage(), "Alert sent");

    app.handleToastEvent(*ToastEvent::initWithType(ToastEvent::TT_MICROPHONE_PERMISSION, "", ""));
    advanceAndPump(0);
    EXPECT_EQ(app.toastView().getMessage(), "") << "no toast for the microphone";
    const auto alerts = kit::ui::ButtonAlert::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->tag, TovikAppDelegate::kSettingsAlertTag);
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(1), "Settings");
}

}  // namespace
}  // namespace tovik
