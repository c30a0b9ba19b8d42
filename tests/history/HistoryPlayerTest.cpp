/*
 * Drives a HistoryPlayer by hand, with a scripted history on one side and a scripted decoder on
 * the other, so no real reading or decoding takes place. Opening an entry makes the player ask
 * HeldHistory for its audio; answer() sends header and packets back through the request's events,
 * and the player prepares a PullDecoder with them. The test then draws packets with pull() and
 * finishes with end(), while Heard logs what the player reports. An entry has to be opened before
 * answer() and answered before its packets can be pulled.
 */
#include "history/HistoryPlayer.h"

#include <gtest/gtest.h>

#include "audio/Decoder.h"
#include "audio/Player.h"
#include "config/TovikConfig.h"
#include "contacts/ChannelUser.h"
#include "history/History.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"

namespace tovik {
namespace {

// A decoder whose packets the test pulls as its player would; it is ready as soon
// as it is prepared.
class PullDecoder : public Decoder {
public:
    // The constructor is private, so a decoder is made here and goes through attached() before a
    // player gets it.
    static std::shared_ptr<PullDecoder> make() { return attached(new PullDecoder()); }
    CodecId getId() const override { return kCodecOpus; }
    std::string getName() const override { return "opus"; }
    void setPacketDuration(std::int32_t duration) override { packetDuration = duration; }
    // Reports ready before returning, despite the name, so a test can look at prepared straight
    // after answering a read, without waiting.
    void prepareAsync(const std::vector<std::uint8_t>& header, std::int32_t gain) override {
        prepared.push_back({header, gain});
        tellListener([](DecoderListener& listener, const std::shared_ptr<void>& context) {
            listener.onDecoderReady(context);
        });
    }
    // Later gain changes leave no trace; the gain test reads the value handed to prepareAsync().
    void setGain(std::int32_t) override {}
    // The lambda fills a local by reference, so this relies on tellListener() running it before
    // returning.
    PacketData pull() {
        PacketData packet;
        tellListener([&](DecoderListener& listener, const std::shared_ptr<void>& context) {
            packet = listener.onDecoderData(context);
        });
        return packet;
    }
    // Getting the stop cookie from pull() doesn't lead here by itself: a test that wants the
    // decoder's end reported has to call this.
    void end() {
        tellListener([](DecoderListener& listener, const std::shared_ptr<void>& context) {
            listener.onDecoderStop(context);
        });
    }

    // One pair of header and gain per prepareAsync() call, so the size tells how often playback
    // was prepared.
    std::vector<std::pair<std::vector<std::uint8_t>, std::int32_t>> prepared;
    std::int32_t packetDuration = 0;

private:
    PullDecoder() = default;
};

// A history that keeps read requests until the test answers them.
class HeldHistory : public History {
public:
    bool readAudioMessage(const std::shared_ptr<HistoryItemAudio>& item,
                          const std::shared_ptr<HistoryAudioEvents>& events) override {
        requests.push_back({item, events});
        return true;
    }
    // Answers the latest request, so there must be one: back() on an empty vector is undefined.
    // The pair is copied out first, which keeps item and events valid even if the callback leads
    // to another request and the vector grows. An empty optional among the packets is a lost slot,
    // and 20 is the packet duration the decoder should end up with.
    void answer(std::optional<std::vector<uint8_t>> header, std::vector<AudioPacket> packets) {
        auto [item, events] = requests.back();
        auto queue = std::make_shared<AudioPacketQueue>();
        queue->setQueue(std::move(packets));
        events->delegate()->onHistoryItemAudioReady(events, item, std::move(header), 20, queue);
    }
    // Answered requests stay here, so the size counts the reads since the last clear().
    std::vector<std::pair<std::shared_ptr<HistoryItemAudio>, std::shared_ptr<HistoryAudioEvents>>> requests;
};

// Keeps all reports in one list, so tests compare their order across kinds too. A null entry is
// logged as "none", which is how closing shows up: "changed:none".
struct Heard : HistoryPlayerDelegate {
    std::vector<std::string> calls;
    void note(const char* what, const std::shared_ptr<HistoryItemAudio>& item) {
        calls.push_back(std::string(what) + ":" + (item ? item->itemId().value_or("?") : "none"));
    }
    void onChanged(const std::shared_ptr<HistoryItemAudio>& item) override { note("changed", item); }
    void onReady(const std::shared_ptr<HistoryItemAudio>& item) override { note("ready", item); }
    void onStarted(const std::shared_ptr<HistoryItemAudio>& item) override { note("started", item); }
    void onPaused(const std::shared_ptr<HistoryItemAudio>& item) override { note("paused", item); }
    void onStopped(const std::shared_ptr<HistoryItemAudio>& item) override { note("stopped", item); }
    void onError(const std::shared_ptr<HistoryItemAudio>& item) override { note("error", item); }
};

// Gives a braced list a type, since EXPECT_EQ cannot deduce one from bare braces.
std::vector<uint8_t> bytes(std::initializer_list<uint8_t> list) { return list; }

// The members are public because the lambdas of a test's case table reach them through a
// HistoryPlayerTest&, which protected access would not allow from a derived test class.
class HistoryPlayerTest : public ::testing::Test {
public:
    // One test calls this again between its cases. It replaces the player and puts the history
    // back on the client, but leaves what heard_, decoders_ and history_ have gathered.
    void SetUp() override {
        auto client = Tovik::getClient();
        client->setHistory(history_);
        // Three different gains, 3 in general, -6 for bob and 12 for carol, so the number alone
        // tells whose was applied.
        TovikConfig::get()->setPlaybackAmplifierGain(3);
        client->setPlaybackAmplifierGain(-6, "bob");
        client->setPlaybackAmplifierGain(12, "carol");
        player_ = std::make_shared<HistoryPlayer>(
            client, [this](std::int32_t codec) -> std::shared_ptr<Decoder> {
                // A null decoder is a legal answer and lets a test open an entry that nothing can
                // play.
                if (codec == 0) return nullptr;
                decoders_.push_back(PullDecoder::make());
                return decoders_.back();
            });
        player_->setDelegate(heard_);
        // The flag is static and would otherwise carry over from a test that ended while playing.
        HistoryPlayer::setPlayingAudio(false);
    }
    // The held requests' events lead back to the player: let go of them.
    void TearDown() override { history_->requests.clear(); }
    // For a channel message, from is the channel and author the one who spoke; for a direct
    // message, from is the sender and no author is given.
    static std::shared_ptr<HistoryItemAudioIn> received(const char* id, std::string from, std::string author = {}) {
        auto item = std::make_shared<HistoryItemAudioIn>();
        item->setItemId(std::string(id));
        item->setCodec(std::string("opus"));
        item->setFrom(std::move(from));
        item->setAuthor(ChannelUser::initWithName(std::move(author)));
        return item;
    }
    // Opens the entry and answers its read with a header and three slots, the middle one lost.
    void openAndRead(const std::shared_ptr<HistoryItemAudio>& item) {
        player_->open(item);
        history_->answer(bytes({7}), {bytes({1}), std::nullopt, bytes({3})});
    }
    // The decoder made last; valid only once the factory has made one.
    PullDecoder& decoder() { return *decoders_.back(); }

    std::shared_ptr<HeldHistory> history_ = std::make_shared<HeldHistory>();
    std::vector<std::shared_ptr<PullDecoder>> decoders_;
    std::shared_ptr<Heard> heard_ = std::make_shared<Heard>();
    std::shared_ptr<HistoryPlayer> player_;
};

TEST_F(HistoryPlayerTest, PlaysThePacketsAsTheDecoderPullsThem) {
    auto item = received("m1", "bob");
    openAndRead(item);
    EXPECT_TRUE(item->isActive());
    ASSERT_EQ(decoder().prepared.size(), 1u);
    EXPECT_EQ(decoder().prepared[0].first, bytes({7}));
    EXPECT_EQ(decoder().packetDuration, 20);
    EXPECT_FALSE(player_->isPlaying());  // started, no packet handed out yet
    EXPECT_FALSE(player_->opening());

    EXPECT_EQ(*decoder().pull(), bytes({1}));
    EXPECT_TRUE(player_->isPlaying());
    EXPECT_TRUE(HistoryPlayer::isPlayingAudio());
    // The lost slot is not skipped but keeps its place, as the decoder's missing packet between 1
    // and 3.
    EXPECT_EQ(decoder().pull(), decoder().getMissingPacket());
    EXPECT_EQ(*decoder().pull(), bytes({3}));
    EXPECT_EQ(decoder().pull(), Player::stopCookie());
    decoder().end();
    EXPECT_FALSE(HistoryPlayer::isPlayingAudio());
    EXPECT_EQ(heard_->calls, (std::vector<std::string>{"changed:m1", "ready:m1", "started:m1", "stopped:m1"}));

    // A later play prepares again and starts from the first packet.
    player_->play();
    EXPECT_EQ(decoder().prepared.size(), 2u);
    EXPECT_EQ(*decoder().pull(), bytes({1}));
}

TEST_F(HistoryPlayerTest, PauseAndOpenAgainResumesWithoutReading) {
    auto item = received("m1", "bob");
    openAndRead(item);
    decoder().pull();
    player_->pause();
    EXPECT_TRUE(player_->isPaused());
    EXPECT_FALSE(HistoryPlayer::isPlayingAudio());
    player_->open(item);
    // Still the single read of the first open. One of the three slots was pulled before the pause,
    // so the next pull gives the second, the lost one.
    EXPECT_EQ(history_->requests.size(), 1u);
    EXPECT_FALSE(player_->isPaused());
    EXPECT_EQ(decoder().pull(), decoder().getMissingPacket());  // on from where it was
}

TEST_F(HistoryPlayerTest, TheSpeedSetsTheTempo) {
    // 1250 gives 1.25, but 1100 gives 1.0 and not 1.1: the speed is not simply divided by 1000.
    for (auto [speed, tempo] : std::vector<std::pair<int, float>>{{1000, 1.0f}, {1250, 1.25f}, {1500, 1.5f}, {1100, 1.0f}})
        EXPECT_EQ(HistoryPlayer::speedToTempo(speed), tempo);
    // Set once before the entry is opened and once after, so the speed must both be kept for a
    // coming decoder and reach the current one.
    player_->setSpeed(1250);
    openAndRead(received("m1", "bob"));
    EXPECT_EQ(decoder().tempo(), 1.25f);
    player_->setSpeed(1500);
    EXPECT_EQ(decoder().tempo(), 1.5f);
    EXPECT_EQ(player_->speed(), 1500);
}

TEST_F(HistoryPlayerTest, TheGainIsThatOfWhoSpoke) {
    struct Case {
        const char* name;
        std::shared_ptr<HistoryItemAudio> item;
        int gain;
    };
    auto sent = std::make_shared<HistoryItemAudioOut>();
    sent->setItemId(std::string("s1"));
    sent->setCodec(std::string("opus"));
    const Case cases[] = {
        {"a channel message: its author", received("c1", "room", "carol"), 12},
        {"a direct message: its sender", received("d1", "bob"), -6},
        {"a sender without a gain of their own: the general gain", received("d2", "dave"), 3},
        {"one's own: the general gain", sent, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openAndRead(c.item);
        // The latest preparation counts, whether the player made a new decoder for this entry or
        // used one again.
        EXPECT_EQ(decoder().prepared.back().second, c.gain);
    }
}

TEST_F(HistoryPlayerTest, OpeningAnotherStopsAndClosesTheFirst) {
    openAndRead(received("m1", "bob"));
    decoder().pull();
    heard_->calls.clear();
    auto second = received("m2", "bob");
    player_->open(second);
    // The player passes through having no entry before it takes the second. No "ready:m2" follows,
    // because that read is left unanswered.
    EXPECT_EQ(heard_->calls, (std::vector<std::string>{"stopped:m1", "changed:none", "changed:m2"}));
    EXPECT_EQ(history_->requests.size(), 2u);
}

TEST_F(HistoryPlayerTest, EntriesThatCannotPlay) {
    struct Case {
        const char* name;
        std::function<void(HistoryPlayerTest&)> act;
        std::vector<std::string> heard;
        // Reads asked of the history; 0 means the player gave up before asking.
        size_t reads;
    };
    const Case cases[] = {
        {"live",
         [](HistoryPlayerTest& t) {
             // The entry is refused without a read, yet still reported as changed, after the
             // error.
             auto live = received("l1", "bob");
             live->setLive(true);
             t.player_->open(live);
         },
         {"error:l1", "changed:l1"}, 0},
        {"an unknown codec",
         [](HistoryPlayerTest& t) {
             auto odd = received("u1", "bob");
             odd->setCodec(std::string("morse"));
             t.player_->open(odd);
             t.player_->play();  // without a decoder nothing happens
         },
         {"stopped:u1"}, 0},
        {"no history",
         [](HistoryPlayerTest& t) {
             // The next case gets its history back from SetUp().
             Tovik::getClient()->setHistory(nullptr);
             t.player_->open(received("n1", "bob"));
         },
         {"error:n1", "changed:n1"}, 0},
        {"a read answered late, for an entry closed since",
         [](HistoryPlayerTest& t) {
             // The answer reaches the player after close(), so it must neither report ready nor
             // prepare a decoder.
             t.player_->open(received("c1", "bob"));
             t.player_->close();
             t.history_->answer(bytes({7}), {bytes({1})});
         },
         {"changed:c1", "changed:none"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh player, while the logs are shared and cleared by hand.
        SetUp();
        history_->requests.clear();
        c.act(*this);
        EXPECT_EQ(heard_->calls, c.heard);
        EXPECT_EQ(history_->requests.size(), c.reads);
        EXPECT_FALSE(player_->isPlaying());
        for (const auto& made : decoders_) EXPECT_TRUE(made->prepared.empty());
        heard_->calls.clear();
        decoders_.clear();
    }
}

TEST_F(HistoryPlayerTest, AMessageWithoutPacketsEndsAtTheFirstPull) {
    player_->open(received("e1", "bob"));
    history_->answer(bytes({7}), {});
    EXPECT_EQ(decoder().pull(), Player::stopCookie());
    // Nothing read at all (a cancelled read) plays nothing either.
    player_->open(received("e2", "bob"));
    auto [item, events] = history_->requests.back();
    // A cancelled read has a null queue, not an empty one. answer() always builds a queue, so the
    // player is called directly.
    player_->onHistoryItemAudioReady(events, item, std::nullopt, 0, nullptr);
    EXPECT_EQ(decoder().pull(), Player::stopCookie());
    // True while the entry is still the open one, false once it is closed.
    EXPECT_TRUE(player_->onHistoryItemAudioCheck(events, item));
    player_->close();
    EXPECT_FALSE(player_->onHistoryItemAudioCheck(events, item));
    EXPECT_FALSE(item->isActive());
}

}  // namespace
}  // namespace tovik
