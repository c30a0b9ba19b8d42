// Two client programs on a moderated channel that the testnet program serves:
// ben, a listener, talks on it and olga, its owner, hears him; she mutes him for an
// hour as her moderator tools do, the channel tells ben, and his client lets go of
// its push-to-talk and marks the channel muted.
#include "drivers/ControlledProgram.h"
#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "kit/audio/WavFile.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tovik::test {
namespace {

using nlohmann::json;

constexpr int32_t kRate = 16000;

// Whether the check holds within the hang bound (real time); it asks a program,
// so it is asked again only every 50 ms.
bool within(const std::function<bool()>& check) {
    return eventually([&] {
        if (check()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
    });
}

// Whether an event line read so far names the contact.
bool toldAbout(const ClientProgram& client, const std::string& contact) {
    for (const auto& event : client.events()) {
        if (event.value("contact", "") == contact) return true;
        const auto contacts = event.find("contacts");
        if (contacts != event.end() && contacts->is_array())
            for (const auto& name : *contacts)
                if (name == contact) return true;
    }
    return false;
}

class ModeratedChannel : public ::testing::Test {
protected:
    void SetUp() override {
        const auto phrase = speechSample(kRate);
        ASSERT_FALSE(phrase.empty()) << "espeak-ng and sox make the phrase";
        // Ben talks for longer than the test lets him: the mute ends his message.
        const double period = double(phrase.size()) / kRate + 0.5;
        ASSERT_TRUE(kit::audio::WavFile::write(dataFolder() / "ben-in.wav",
                                               {kRate, 1, repeatedPhrase(phrase, kRate, 8, period)}));
        ASSERT_EQ(testnet_.ready().value("event", ""), "ready") << testnet_.log();
        ASSERT_TRUE(ok(testnet_.send({{"op", "channel"}, {"name", "news"}, {"owner", "olga"}, {"moderated", true}})))
            << testnet_.log();
    }

    TestnetProgram testnet_;
};

TEST_F(ModeratedChannel, TheOwnerMutesAListenerSheHearsAndHisClientLetsGoAndMarksTheChannelMuted) {
    ClientProgram olga("olga", testnet_.resources(), {"--audio-out", (dataFolder() / "olga-out").string()});
    ClientProgram ben("ben", testnet_.resources(), {"--audio-in", (dataFolder() / "ben-in.wav").string()});
    for (auto [client, name] : {std::pair{&olga, "olga"}, std::pair{&ben, "ben"}}) {
        ASSERT_EQ(client->registerAndSignIn(name), "");
        ASSERT_TRUE(ok(client->send({{"op", "channeladd"}, {"channel", "news"}}))) << client->log();
    }
    // Each hears the channel's status from the supernode: online at its location.
    for (auto* client : {&olga, &ben})
        ASSERT_TRUE(within([&] { return ok(client->send({{"op", "state"}})) && toldAbout(*client, "news"); }))
            << client->log();

    ASSERT_TRUE(within([&] { return ok(ben.send({{"op", "talk"}, {"channel", "news"}})); })) << ben.log();
    EXPECT_TRUE(within([&] { return olga.log().find("[QC] Incoming message begins:") != std::string::npos; }))
        << "olga hears ben: " << olga.log() << testnet_.log();
    // Some of his speech has passed on before she mutes him.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    EXPECT_FALSE(ok(olga.send({{"op", "channelmute"}, {"channel", "nowhere"}, {"username", "ben"}})))
        << "a channel that is not listed";
    EXPECT_FALSE(ok(olga.send({{"op", "channelmute"}, {"channel", "news"}, {"username", "ben"}, {"duration", 0}})))
        << "a mute of no time";
    ASSERT_TRUE(ok(olga.send({{"op", "channelmute"}, {"channel", "news"}, {"username", "ben"}, {"duration", 3600}})))
        << olga.log();

    EXPECT_TRUE(within([&] { return ben.log().find("[PTTController] pttUp [muted]") != std::string::npos; }))
        << "ben's client lets go at the channel's word: " << ben.log();
    EXPECT_TRUE(within([&] {
        const auto reply = ben.send({{"op", "select"}, {"channel", "news"}});
        return reply.value("muted", false);
    })) << "ben's channel is marked muted";
    EXPECT_TRUE(within([&] { return ben.log().find("[MM]->SCOM") != std::string::npos; }))
        << "the mute ended ben's message: " << ben.log();
    EXPECT_EQ(ben.send({{"op", "release"}}).value("error", ""), "no message is being sent")
        << "nothing is left to release";
    const auto own = olga.send({{"op", "select"}, {"channel", "news"}});
    EXPECT_EQ(own.value("muted", true), false) << "the owner is not muted";

    // Olga's loudspeaker played the seconds of ben's speech that came before the mute.
    EXPECT_TRUE(within([&] {
        olga.send({{"op", "state"}});
        const auto played = longestSegment(playedSegments(olga.events())).audio;
        return played.sampleRate > 0 && double(played.frames()) / played.sampleRate >= 1;
    })) << olga.log();

    for (auto* client : {&olga, &ben}) {
        EXPECT_TRUE(ok(client->send({{"op", "quit"}})));
        EXPECT_EQ(client->finish(), 0) << client->log();
    }
}

}  // namespace
}  // namespace tovik::test
