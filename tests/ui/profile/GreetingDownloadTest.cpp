#include "ui/profile/GreetingDownload.h"

#include "drivers/SourceFolders.h"
#include "kit/runloop/RunLoop.h"
#include "testnet/ProfileServer.h"
#include "wire/TovikProtocol.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace tovik::test {
namespace {

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Greetings served by the test network's profile server, downloaded on the main loop.
class GreetingDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profiles.start());
        profiles.setVoice("news", true, wav, "wav");
        profiles.setProfile({{TovikProtocol::channel(), "quiet"}});
    }
    std::string voiceUrlOf(const std::string& channel) {
        const auto profile = profiles.profile(channel, true);
        return profile ? profile->value(TovikProtocol::voice(), std::string()) : "";
    }
    // What the download handed over, once it has ended.
    std::optional<std::vector<uint8_t>> download(const std::string& url) {
        bool ended = false;
        std::optional<std::vector<uint8_t>> heard;
        auto running = GreetingDownload::start(url, [&](std::optional<std::vector<uint8_t>> greeting) {
            heard = std::move(greeting);
            ended = true;
        });
        EXPECT_TRUE(running);
        if (running) {
            EXPECT_TRUE(kit::RunLoop::main()->runUntil([&] { return ended; }));
        }
        return heard;
    }

    const std::vector<uint8_t> wav = fileBytes(test::resourcesFolder().string() + "/sounds/alert.wav");
    testnet::ProfileServer profiles;
};

TEST_F(GreetingDownloadTest, HandsOverAServedGreetingWhole) {
    const std::string url = voiceUrlOf("news");
    ASSERT_NE(url.find("/profiles/c/news/voice.wav"), std::string::npos) << url;
    ASSERT_FALSE(wav.empty());
    EXPECT_EQ(download(url), wav);
}

TEST_F(GreetingDownloadTest, AnErrorStatusOrNoAnswerIsAFailedDownloadWithoutData) {
    const std::string items = voiceUrlOf("news").substr(0, voiceUrlOf("news").find("/profiles/"));
    const struct {
        const char* why;
        std::string url;
    } cases[] = {
        {"a profile without a greeting: 404 with a page", items + "/profiles/c/quiet/voice.wav"},
        {"no such profile: 404", items + "/profiles/c/nobody/voice.mp3"},
        {"nothing listens", "http://127.0.0.1:1/profiles/c/news/voice.wav"},
    };
    for (const auto& c : cases) EXPECT_EQ(download(c.url), std::nullopt) << c.why;
}

TEST_F(GreetingDownloadTest, StartsNothingForAnAddressThatIsNoWebAddress) {
    for (const char* url : {"", "voice.wav", "ftp://127.0.0.1/voice.wav"})
        EXPECT_EQ(GreetingDownload::start(url, [](auto) { ADD_FAILURE() << "heard"; }), nullptr) << url;
}

TEST_F(GreetingDownloadTest, ACancelledOrDroppedDownloadTellsNothing) {
    int heard = 0;
    auto cancelled = GreetingDownload::start(voiceUrlOf("news"), [&](auto) { ++heard; });
    cancelled->cancel();
    auto dropped = GreetingDownload::start(voiceUrlOf("news"), [&](auto) { ++heard; });
    dropped.reset();
    // A third download that ends shows the other two have had their time.
    EXPECT_TRUE(download(voiceUrlOf("news")).has_value());
    kit::RunLoop::main()->runUntilIdle();
    EXPECT_EQ(heard, 0);
}

}  // namespace
}  // namespace tovik::test
