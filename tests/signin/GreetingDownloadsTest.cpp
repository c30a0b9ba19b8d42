#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/VoiceIntroEntry.h"
#include "hub/events/NoticeEvents.h"
#include "signin/DownLoadEntry.h"
#include "testnet/WebServer.h"
#include "transport/EngineFixture.h"

#include "support/Eventually.h"
#include "support/Recorder.h"

#include <algorithm>
#include <cctype>

namespace tovik::test {
namespace {

// The channel and outcome of each greeting event, in order.
class Outcomes : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        const auto object = std::dynamic_pointer_cast<const ObjectEvent>(event);
        if (!object) return;
        const auto entry = std::any_cast<std::shared_ptr<DownLoadEntry>>(object->object());
        seen.add((event->type() == EVENT_VOICE_INTRO_READY ? "ready " : "failed ") + entry->name);
    }
    Recorder<std::string> seen;
};

// Downloads on the running transport thread from a testnet web server.
class GreetingDownloads : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(web.start());
        hub->addListener(outcomes);
    }
    void TearDown() override {
        web.stop();
        EngineTest::TearDown();
    }
    void request(const std::string& channel, const std::string& path) {
        hub->scheduleVoiceDownload(DownLoadEntry::initWithName(channel, web.url("/greetings/" + path)));
    }
    std::vector<std::string> outcomesOnce(size_t count) {
        eventually([&] {
            kit::RunLoop::main()->runUntilIdle();
            return outcomes->seen.values().size() >= count;
        });
        return outcomes->seen.values();
    }
    // The greeting paths the server was asked for, in order.
    std::vector<std::string> asked() {
        std::vector<std::string> paths;
        for (const auto& hit : web.pages().hits("/greetings/")) paths.push_back(hit.path.substr(11));
        return paths;
    }

    testnet::WebServer web;
    std::shared_ptr<TovikClient> hub = std::make_shared<TovikClient>("device-1");
    std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
};

TEST_F(GreetingDownloads, GreetingsDownloadOneAfterAnotherInRequestOrder) {
    for (const char* channel : {"alpha", "beta"}) Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>(channel));
    request("alpha", "a");
    request("beta", "b");
    request("gamma", "c");
    EXPECT_EQ(outcomesOnce(3), (std::vector<std::string>{"ready alpha", "ready beta", "ready gamma"}));
    EXPECT_EQ(asked(), (std::vector<std::string>{"a", "b", "c"}));
    const auto greeting = Tovik::getVoiceIntroPlayed("alpha")->voiceMessage();
    ASSERT_TRUE(greeting);
    EXPECT_EQ(std::string(greeting->begin(), greeting->end()), "voice of a");
    EXPECT_TRUE(hub->voiceDownloads().empty());
}

TEST_F(GreetingDownloads, ASecondRequestForTheSameGreetingInOtherLettersJoinsTheFirst) {
    request("alpha", "slow");
    std::string shouted = web.url("/greetings/slow");
    std::transform(shouted.begin(), shouted.end(), shouted.begin(), [](unsigned char c) { return std::toupper(c); });
    hub->scheduleVoiceDownload(DownLoadEntry::initWithName("ALPHA", shouted));
    ASSERT_TRUE(eventually([&] { return asked().size() == 1; }));
    ASSERT_TRUE(Server::get()->runLoop()->performAndWait([] {}));
    EXPECT_EQ(hub->voiceDownloads().size(), 1u);
    web.pages().releaseSlowGreetings();
    EXPECT_EQ(outcomesOnce(1), std::vector<std::string>{"ready alpha"});
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(GreetingDownloads, AFailedOrMissingGreetingIsReportedAndTheNextStillDownloads) {
    Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>("alpha"));
    request("alpha", "missing");
    hub->scheduleVoiceDownload(DownLoadEntry::initWithName("beta", "http://127.0.0.1:1/greetings/none"));
    hub->scheduleVoiceDownload(DownLoadEntry::initWithName("delta", "no address"));
    request("gamma", "c");
    EXPECT_EQ(outcomesOnce(3), (std::vector<std::string>{"failed alpha", "failed beta", "ready gamma"}))
        << "an entry that cannot start is dropped without an event";
    EXPECT_FALSE(Tovik::getVoiceIntroPlayed("alpha")->voiceMessage()) << "an error page is no greeting";
}

TEST_F(GreetingDownloads, ADownloadWhoseTransportStopsFailsAndFreesTheQueue) {
    request("alpha", "slow");
    ASSERT_TRUE(eventually([&] { return asked().size() == 1; }));
    Server::get()->stop();
    web.pages().releaseSlowGreetings();
    EXPECT_EQ(outcomesOnce(1), std::vector<std::string>{"failed alpha"});
    ASSERT_TRUE(eventually([&] { return hub->voiceDownloads().empty(); }));

    request("beta", "b");
    EXPECT_TRUE(hub->voiceDownloads().empty()) << "no transport: dropped";
    startEngine();
    request("gamma", "c");
    EXPECT_EQ(outcomesOnce(2).back(), "ready gamma");
}

TEST_F(GreetingDownloads, AChannelProfileBringsItsGreetingWhileTheIntroIsStillToBePlayed) {
    for (const char* channel : {"alpha", "beta", "played"})
        Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>(channel));
    Tovik::getVoiceIntroPlayed("played")->setPlayed(true);
    hub->addSaveProfile({{"channel", "played"}, {"voice", web.url("/greetings/p")}});
    hub->addSaveProfile({{"channel", "beta"}});
    EXPECT_TRUE(Tovik::getVoiceIntroPlayed("beta")->played()) << "nothing to play";
    hub->addSaveProfile({{"channel", "alpha"}, {"voice", web.url("/greetings/a")}});
    // A channel added later whose cached profile names a greeting.
    hub->addSaveProfile({{"channel", "gamma"}, {"voice", web.url("/greetings/c")}});
    hub->checkVoiceIntroState("gamma");
    EXPECT_EQ(outcomesOnce(2), (std::vector<std::string>{"ready alpha", "ready gamma"}));
    EXPECT_EQ(asked(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace tovik::test
