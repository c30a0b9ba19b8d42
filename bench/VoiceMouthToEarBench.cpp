// Mouth-to-ear of live voice between two client programs on the testnet program:
// alice talks a spoken phrase to bob six times (the first at bob's default jitter
// length, the others with her length learnt), with 60 ms and with 20 ms Opus
// packets, on a clean link and on one with seeded loss and jitter. A message's
// mouth-to-ear is when bob plays the phrase (the segment's first sample plus the
// phrase's aligned offset in it) minus when it was on alice's microphone (the
// timeline's start plus the phrase's offset in her input). The reference, in the
// same run and case: the phrase paced in real time through bare libopus, over a
// loopback UDP socket pair with the same kind of seeded faults, decoded at
// arrival, timed alike. Then what bob learnt per sender against the lateness
// testnet added: alice's steady link, and a third sender with injected lateness.
// Each case also gives the client's own share of a learnt message: its
// mouth-to-ear minus the link's added delay and the packet's own duration, as the
// bare pipeline on the same kind of link has them, minus bob's jitter length for
// that message. The lossy link runs with five seeds, each message's figure printed,
// so that one message held back cannot hide in a median; the targets are checked
// over all of them. Beside them, the own share of the messages that no loss at
// their start held back: a jitter length counts packets that came, so a lost one
// among the first puts the start off by a packet. It runs twice: with the clients in
// their default TCP-only mode, where voice goes down the pipe and a loss costs the
// stream a retransmission, and with both out of it, where voice goes as datagrams
// and a loss is a gap. Each configuration's clean link, pipe and datagrams are jobs
// of their own, run at once in programs on CPUs of their own. Printed, not
// asserted; not run by CI.
#include "BenchHome.h"
#include "CpuPinning.h"

#include "drivers/SpeechSample.h"
#include "drivers/TalkingPair.h"
#include "kit/audio/WavFile.h"
#include "kit/clock/Clock.h"
#include "kit/storage/AtomicFile.h"
#include "kit/storage/PropertyList.h"
#include "support/Eventually.h"
#include "testnet/LinkShaper.h"
#include "testnet/VoiceAnalysis.h"

#include <nlohmann/json.hpp>
#include <opus/opus.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace tovik;
using nlohmann::json;
using testnet::LinkFaults;
using testnet::LinkShaper;
using testnet::VoiceAnalysis;
namespace fs = std::filesystem;

constexpr int32_t kInputRate = 16000;  // alice's microphone file
constexpr int kMessages = 6;
constexpr int kBareMessages = 5;
constexpr double kLeadSeconds = 0.2;   // silence before the first phrase on alice's timeline
constexpr double kGapSeconds = 2.0;    // from the end of a phrase to the next press
constexpr double kHoldSeconds = 0.3;   // the press lasts this long past the phrase
constexpr int kTimingWindowMs = 5;     // finer than the 20 ms envelope, for the offset
constexpr uint32_t kLossySeeds[] = {11, 12, 13, 14, 15};
// A learnt message may play at most this much later than its jitter length and the
// link's delay allow.
constexpr double kLearntSlackMs = 500;
constexpr double kOwnShareTargetMs = 40;  // median, 20 ms packets
constexpr double kOwnShareP95TargetMs = 40;  // 95th percentile, 60 ms packets as datagrams
constexpr double kIdleSeconds = 12;   // a message without its end plays on until it idles
constexpr double kResendPassSeconds = 2;  // a request's resend interval
constexpr int kThirdSenderMessages = 5;
constexpr int kThirdSenderLatenessMs = 120;

struct Configuration {
    const char* name;
    int frameMs;
    double targetMs;
    double lossyP95TargetMs;  // the 95th percentile of the learnt messages on the lossy link
};
const Configuration kConfigurations[] = {{"Opus 1 x 60 ms", 60, 250, 350}, {"Opus 1 x 20 ms", 20, 150, 300}};

struct LinkCase {
    const char* name;
    LinkFaults faults;
    // Both clients leave TCP-only mode, so voice goes as datagrams, which the link
    // loses; through the pipe (the default) a loss is a stream's retransmission.
    bool datagrams = false;
};
const LinkCase kClean{"clean", {}};
LinkCase lossyLink(uint32_t seed, bool datagrams) {
    return {datagrams ? "5 % loss, 0 to 40 ms jitter, datagrams" : "5 % loss, 0 to 40 ms jitter, pipe only",
            {seed, 0.05, 0, 40, 0, 0}, datagrams};
}

// What one run of a case gave for its learnt messages (2 to 6), message by message.
struct CaseFigures {
    std::vector<double> mouthToEarMs;
    std::vector<double> ownShareMs;
    // The own shares of the messages whose first packets all came (see heldBack()).
    std::vector<double> onTimeOwnShareMs;
    int overBound = 0;  // messages later than their jitter length + link delay + the slack
    int missing = 0;    // learnt messages bob did not play
    int lateEnds = 0;   // messages whose end reached bob a resend pass or more after the release
};

// testnet's "link" switches for the faults.
json linkSwitches(const LinkFaults& faults) {
    if (faults.loss == 0 && faults.jitterMs == 0 && faults.delayMs == 0) return json::object();
    return {{"loss", faults.loss}, {"delay_ms", faults.delayMs}, {"jitter_ms", faults.jitterMs}, {"seed", faults.seed}};
}

double now() { return kit::Clock::monotonic(); }
void sleepUntil(double monotonic) {
    const double left = monotonic - now();
    if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
}

using test::percentile;
double median(const std::vector<double>& values) { return percentile(values, 50); }

// Where the phrase plays in a recording, and how well it lines up.
struct Placement {
    double playedAt = 0;  // monotonic seconds of the phrase's first sample
    double correlation = -1;
};
Placement place(const std::vector<int16_t>& phrase, int32_t phraseRate, const std::vector<int16_t>& output,
                int32_t outputRate, double outputStart) {
    const auto said = VoiceAnalysis::envelope(phrase, phraseRate);
    const auto played = VoiceAnalysis::envelope(output, outputRate);
    const auto coarse = VoiceAnalysis::align(said, played, int(played.size()));
    const auto saidFine = VoiceAnalysis::envelope(phrase, phraseRate, kTimingWindowMs);
    const auto playedFine = VoiceAnalysis::envelope(output, outputRate, kTimingWindowMs);
    const auto fine = VoiceAnalysis::align(saidFine, playedFine, int(playedFine.size()));
    return {outputStart + fine.lagWindows * kTimingWindowMs / 1000.0, coarse.correlation};
}

// ---- The bare pipeline ------------------------------------------------------------

// The phrase paced in real time through libopus at the client's rate and packet
// duration (its bitrate is the library's default, as the client's is), each packet
// a datagram from one loopback UDP socket to another after the shaper's delay, or
// never; the receiver decodes each at arrival, those missing before it by the
// library's concealment, and plays it at once or right after the one before. A
// packet arriving after a later one was decoded is too late and dropped.
class BareVoicePath {
public:
    BareVoicePath(int32_t rate, int frameMs, LinkFaults faults) : rate_(rate), frameSamples_(rate * frameMs / 1000) {
        shaper_.setFaults(faults);
        int error = OPUS_OK;
        encoder_ = opus_encoder_create(rate, 1, OPUS_APPLICATION_VOIP, &error);
        if (error != OPUS_OK) encoder_ = nullptr;
        decoder_ = opus_decoder_create(rate, 1, &error);
        if (error != OPUS_OK) decoder_ = nullptr;
        receiver_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sender_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ready_ = encoder_ && decoder_ && receiver_ >= 0 && sender_ >= 0 &&
                 bind(receiver_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 getsockname(receiver_, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                 connect(sender_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~BareVoicePath() {
        if (encoder_) opus_encoder_destroy(encoder_);
        if (decoder_) opus_decoder_destroy(decoder_);
        if (receiver_ >= 0) close(receiver_);
        if (sender_ >= 0) close(sender_);
    }
    BareVoicePath(const BareVoicePath&) = delete;
    BareVoicePath& operator=(const BareVoicePath&) = delete;

    // The phrase's mouth-to-ear through this path, and its placement; nothing when
    // the path could not be set up or nothing arrived.
    std::optional<std::pair<double, Placement>> talk(const std::vector<int16_t>& phrase) {
        if (!ready_) return std::nullopt;
        opus_decoder_ctl(decoder_, OPUS_RESET_STATE);
        nextExpected_ = 0;
        output_.clear();
        std::atomic<bool> sending{true};
        std::thread receiving([&] { receive(sending); });
        const double micStart = now() + 0.05;
        send(phrase, micStart);
        // The last delayed packet may still be on its way.
        sleepUntil(now() + 0.1);
        sending = false;
        receiving.join();
        if (output_.empty()) return std::nullopt;
        const auto placement = place(phrase, rate_, output_, rate_, outputStart_);
        return std::pair{placement.playedAt - micStart, placement};
    }

private:
    void send(const std::vector<int16_t>& phrase, double micStart) {
        const double packetSeconds = double(frameSamples_) / rate_;
        const size_t packets = (phrase.size() + size_t(frameSamples_) - 1) / size_t(frameSamples_);
        std::multimap<double, std::vector<uint8_t>> delayed;
        std::vector<int16_t> frame(static_cast<size_t>(frameSamples_));
        size_t captured = 0;
        while (captured < packets || !delayed.empty()) {
            // A packet's samples are all on the microphone at the end of its span.
            const double nextCapture = captured < packets ? micStart + double(captured + 1) * packetSeconds
                                                          : std::numeric_limits<double>::infinity();
            const double nextSend = delayed.empty() ? std::numeric_limits<double>::infinity() : delayed.begin()->first;
            sleepUntil(std::min(nextCapture, nextSend));
            if (nextSend <= nextCapture) {
                const auto& datagram = delayed.begin()->second;
                (void)::send(sender_, datagram.data(), datagram.size(), 0);
                delayed.erase(delayed.begin());
                continue;
            }
            const size_t first = captured * size_t(frameSamples_);
            std::fill(frame.begin(), frame.end(), 0);
            std::copy(phrase.begin() + std::ptrdiff_t(first),
                      phrase.begin() + std::ptrdiff_t(std::min(phrase.size(), first + frame.size())), frame.begin());
            std::vector<uint8_t> datagram(4 + kMaxPacketBytes);
            const uint32_t sequence = htonl(uint32_t(captured));
            std::copy_n(reinterpret_cast<const uint8_t*>(&sequence), 4, datagram.begin());
            const int length = opus_encode(encoder_, frame.data(), frameSamples_, datagram.data() + 4, kMaxPacketBytes);
            ++captured;
            if (length <= 0) continue;
            datagram.resize(4 + size_t(length));
            for (const double delay : shaper_.next()) delayed.emplace(nextCapture + delay, datagram);
        }
    }

    void receive(const std::atomic<bool>& sending) {
        std::vector<uint8_t> datagram(4 + kMaxPacketBytes);
        std::vector<int16_t> decoded(static_cast<size_t>(frameSamples_));
        while (true) {
            pollfd watched{receiver_, POLLIN, 0};
            if (poll(&watched, 1, 10) <= 0) {
                if (!sending) return;
                continue;
            }
            const ssize_t length = recv(receiver_, datagram.data(), datagram.size(), 0);
            const double arrival = now();
            if (length <= 4) continue;
            uint32_t sequence = 0;
            std::copy_n(datagram.begin(), 4, reinterpret_cast<uint8_t*>(&sequence));
            sequence = ntohl(sequence);
            // Too late: its place was concealed already.
            if (sequence < nextExpected_) continue;
            std::vector<int16_t> concealment;
            for (; nextExpected_ < sequence; ++nextExpected_) {
                const int concealed = opus_decode(decoder_, nullptr, 0, decoded.data(), frameSamples_, 0);
                concealment.insert(concealment.end(), decoded.begin(), decoded.begin() + std::max(concealed, 0));
            }
            const int samples = opus_decode(decoder_, datagram.data() + 4, opus_int32(length - 4), decoded.data(),
                                            frameSamples_, 0);
            if (samples > 0) play(concealment, decoded.data(), size_t(samples), arrival);
            nextExpected_ = sequence + 1;
        }
    }

    // The packet plays at its arrival, or right after what plays before it; the
    // concealment of those missing before it fills the silence just before it, and
    // pushes the packet later only where that silence is too short.
    void play(const std::vector<int16_t>& concealment, const int16_t* samples, size_t count, double arrival) {
        if (output_.empty()) outputStart_ = arrival;
        const auto due = static_cast<size_t>(std::max<long long>(std::llround((arrival - outputStart_) * rate_), 0));
        const size_t at = std::max(output_.size(), due > concealment.size() ? due - concealment.size() : 0);
        output_.resize(at, 0);
        output_.insert(output_.end(), concealment.begin(), concealment.end());
        output_.insert(output_.end(), samples, samples + count);
    }

    static constexpr int kMaxPacketBytes = 1500;
    const int32_t rate_;
    const int frameSamples_;
    LinkShaper shaper_;
    OpusEncoder* encoder_ = nullptr;
    OpusDecoder* decoder_ = nullptr;
    int receiver_ = -1;
    int sender_ = -1;
    bool ready_ = false;
    uint32_t nextExpected_ = 0;
    std::vector<int16_t> output_;
    double outputStart_ = 0;
};

// ---- The client programs -----------------------------------------------------------

// A copy of testnet's resources folder whose default configuration has these
// values: a client without a stored configuration runs with them. "" on failure.
std::string resourcesWithDefaults(const std::string& resources, const fs::path& target, const json& defaults) {
    std::error_code error;
    fs::copy(resources, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    const fs::path file = target / "TovikDefaultConfig.plist";
    const auto bytes = kit::storage::readWholeFile(file);
    auto config = bytes ? kit::storage::PropertyList::decode(*bytes) : std::nullopt;
    if (error || !config || !config->is_object()) return "";
    config->update(defaults);
    const auto written = kit::storage::PropertyList::encodeXml(*config);
    if (!written || !kit::storage::writeFileAtomically(file, *written, 0644)) return "";
    return target.string();
}

// The rate and packet duration bob's player was prepared with last; zeros for none.
std::pair<int32_t, int> playerFormat(const std::string& log) {
    static const std::regex line(R"(preparePlayer: (\d+) Hz, \d+ bps, (\d+) ms)");
    std::pair<int32_t, int> format{0, 0};
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found)
        format = {std::stoi((*found)[1]), std::stoi((*found)[2])};
    return format;
}

// The machine's local time of day in seconds, as the programs' log lines stamp it.
double localSecondOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t whole = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    const double fraction = std::chrono::duration<double>(now.time_since_epoch()).count() - double(whole);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

// The stamps, as seconds of the day, of a log's lines that hold what `text` matches.
std::vector<double> stampsOfLines(const std::string& log, const std::string& text) {
    const std::regex line(R"((\d\d):(\d\d):(\d\d)\.(\d{3}) [^\n]*()" + text + ")");
    std::vector<double> stamps;
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found)
        stamps.push_back(std::stoi((*found)[1]) * 3600.0 + std::stoi((*found)[2]) * 60.0 + std::stoi((*found)[3]) +
                         std::stoi((*found)[4]) / 1000.0);
    return stamps;
}

// When bob's messages from alice ended, in order: the end request or the pause that
// reached him, or his idle time-out.
std::vector<double> endsOfAlicesMessages(const std::string& log) {
    return stampsOfLines(
        log, R"(\[MM\]->MIE MessageInContext \[\d+\] from alice,|\[MIC\] Incoming message from alice is idle)");
}

// Whether bob's message was held back at its start by a lost packet (or, through
// the pipe, a retransmitted one): it is ready to play once it counts its jitter
// length of packets, which a loss among the first ones puts off by a packet at
// least, since a lost packet counts only once a later one has come. Without a loss
// the last of them reaches bob (length - 1) packets after the first, plus at most
// the link's delay and a margin; the wait is alice's first send to bob's start.
// A message without its start in both logs counts as on time.
bool heldBack(const std::vector<double>& firstSent, const std::vector<double>& ready, size_t message,
              int lengthPackets, int packetMs, const LinkFaults& faults) {
    if (message >= firstSent.size()) return false;
    const double sent = firstSent[message];
    const double next = message + 1 < firstSent.size() ? firstSent[message + 1] : std::numeric_limits<double>::max();
    const auto start = std::lower_bound(ready.begin(), ready.end(), sent);
    if (start == ready.end() || *start >= next) return false;
    const double onTimeMs = (lengthPackets - 1) * packetMs + faults.delayMs + faults.jitterMs + packetMs / 4.0;
    return (*start - sent) * 1000 > onTimeMs;
}

std::string lengthsText(const std::vector<int>& lengths) {
    std::string text;
    for (const int length : lengths) text += (text.empty() ? "" : " ") + std::to_string(length);
    return text.empty() ? "none" : text;
}

std::vector<double> addedMs(const json& reply) {
    std::vector<double> added;
    if (reply.contains("added_ms") && reply["added_ms"].is_array())
        for (const auto& value : reply["added_ms"])
            if (value.is_number()) added.push_back(value.get<double>());
    return added;
}

void printLearning(const char* sender, const std::vector<int>& lengths, int packetMs,
                   const std::vector<double>& added) {
    const int last = lengths.empty() ? 0 : lengths.back();
    std::printf("    learning, %s: bob's length by message %s packets (last %d ms) vs the lateness testnet "
                "added, 97th percentile %.1f ms (%zu packets)\n",
                sender, lengthsText(lengths).c_str(), last * packetMs, percentile(added, 97), added.size());
}

// The third sender: testnet's voice peer carol talks the phrase to bob several
// times with injected lateness; bob learns her length apart from alice's.
void thirdSender(test::TalkingPair& pair, const fs::path& phraseFile) {
    auto& testnet = pair.testnet;
    const auto made = testnet.send({{"op", "voice_peer"}, {"username", "carol"}});
    if (!test::ok(made)) {
        std::printf("    learning, carol: no third sender (%s)\n", made.dump().c_str());
        return;
    }
    if (!test::ok(pair.bob.send({{"op", "add"}, {"username", "carol"}}))) {
        std::printf("    learning, carol: bob could not add her\n");
        return;
    }
    if (!testnet.awaitPresence("bob", "carol")) std::printf("    (bob was not told carol's presence; trying anyway)\n");
    const size_t before = test::jitterLengths(pair.bob.log()).size();
    std::vector<double> added;
    for (int message = 0; message < kThirdSenderMessages; ++message) {
        const auto reply = testnet.send({{"op", "voice_peer_talk"},
                                         {"to", "bob"},
                                         {"wav", phraseFile.string()},
                                         {"lateness_ms", kThirdSenderLatenessMs},
                                         {"seed", 7 + message}},
                                        30);
        if (!test::ok(reply)) {
            std::printf("    learning, carol: message %d failed (%s)\n", message + 1, reply.dump().c_str());
            return;
        }
        const auto lateness = addedMs(reply);
        added.insert(added.end(), lateness.begin(), lateness.end());
        // Bob plays the rest of what he holds.
        sleepUntil(now() + 1.5);
    }
    const auto all = test::jitterLengths(pair.bob.log());
    const std::vector<int> hers(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end());
    char sender[64];
    std::snprintf(sender, sizeof sender, "carol (0 to %d ms late)", kThirdSenderLatenessMs);
    printLearning(sender, hers, 60, added);
}

// One configuration on one link: six messages from alice to bob, then, unless
// bareMs holds the figure of this configuration and kind of link already, the bare
// pipeline five times, its median kept in bareMs.
CaseFigures runCase(const Configuration& configuration, const LinkCase& link, const std::vector<int16_t>& phrase,
                    const fs::path& folder, bool withThirdSender, std::optional<double>& bareMs) {
    CaseFigures figures;
    figures.missing = kMessages - 1;
    std::printf("%s, %s", configuration.name, link.name);
    if (link.faults.loss > 0) std::printf(", seed %u", link.faults.seed);
    std::printf(":\n");
    std::fflush(stdout);
    fs::create_directories(folder);
    setenv("TOVIK_HOME", folder.c_str(), 1);
    test::TestnetProgram testnet;
    if (!testnet.ready().is_object() || testnet.ready().value("event", "") != "ready") {
        std::printf("    testnet did not start: %s\n", testnet.log().c_str());
        return figures;
    }
    json aliceDefaults = json::object(), bobDefaults = json::object();
    if (configuration.frameMs != 60) aliceDefaults["opusFrameSize"] = configuration.frameMs;
    if (link.datagrams) {
        for (json* defaults : {&aliceDefaults, &bobDefaults}) {
            (*defaults)["tcpOnly"] = false;
            (*defaults)["tcpWiFiOnly"] = false;
        }
    }
    std::string aliceResources, bobResources;
    for (auto [defaults, resources, name] : {std::tuple{&aliceDefaults, &aliceResources, "alice-resources"},
                                             std::tuple{&bobDefaults, &bobResources, "bob-resources"}}) {
        if (defaults->empty()) continue;
        *resources = resourcesWithDefaults(testnet.resources(), folder / name, *defaults);
        if (resources->empty()) {
            std::printf("    no resources folder with %s\n", defaults->dump().c_str());
            return figures;
        }
    }
    const double phraseSeconds = double(phrase.size()) / kInputRate;
    const double period = phraseSeconds + kGapSeconds + kLeadSeconds;
    const fs::path input = folder / "alice-in.wav";
    const fs::path phraseFile = folder / "phrase.wav";
    if (!kit::audio::WavFile::write(input, {kInputRate, 1,
                                            test::repeatedPhrase(phrase, kInputRate, kMessages, period, kLeadSeconds)}) ||
        !kit::audio::WavFile::write(phraseFile, {kInputRate, 1, phrase})) {
        std::printf("    the microphone files could not be written\n");
        return figures;
    }
    test::TalkingPair pair(testnet, input, aliceResources, bobResources);
    if (const auto failure = pair.connect(linkSwitches(link.faults)); !failure.empty()) {
        std::printf("    %s\n", failure.c_str());
        return figures;
    }

    // Message k's phrase is on alice's timeline at its start plus the lead plus k periods.
    std::optional<double> timeline;
    std::vector<double> phraseAt;
    std::vector<double> releasedAt;  // local seconds of the day
    for (int message = 0; message < kMessages; ++message) {
        if (timeline) sleepUntil(*timeline + message * period);
        if (!test::ok(pair.alice.send({{"op", "talk"}, {"user", "bob"}}))) {
            std::printf("    alice could not talk\n");
            return figures;
        }
        // The timeline begins with her first recording; its event line comes when it comes.
        for (int attempt = 0; attempt < 100 && !timeline; ++attempt) {
            for (const auto& event : pair.alice.events())
                if (event.value("event", "") == "audio_in_start") timeline = event.value("monotonic", 0.0);
            if (timeline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            pair.alice.send({{"op", "state"}});
        }
        if (!timeline) {
            std::printf("    alice's microphone did not start\n");
            return figures;
        }
        phraseAt.push_back(*timeline + kLeadSeconds + message * period);
        sleepUntil(phraseAt.back() + phraseSeconds + kHoldSeconds);
        releasedAt.push_back(localSecondOfDay());
        pair.alice.send({{"op", "release"}});
    }
    // Bob plays the messages in the order they came, each in a segment of its own
    // (alert sounds are short ones of their own), written when his player lets its
    // output go; a message whose end was lost holds the next ones back until it idles.
    const auto voiceSegments = [&] {
        std::vector<test::PlayedSegment> voice;
        for (auto& segment : test::playedSegments(pair.bob.events()))
            if (double(segment.audio.frames()) / segment.audio.sampleRate >= phraseSeconds / 2)
                voice.push_back(std::move(segment));
        return voice;
    };
    std::vector<test::PlayedSegment> segments;
    test::eventually(
        [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pair.bob.send({{"op", "state"}});
            segments = voiceSegments();
            return segments.size() >= size_t(kMessages);
        },
        period + kIdleSeconds);
    const std::string bobLog = pair.bob.log();
    const auto [rate, packetMs] = playerFormat(bobLog);

    // Message k is the first voice segment not yet taken that starts after alice
    // said it.
    std::vector<double> mouthToEar, correlations;
    std::vector<int> learntMessages;  // the message number of each mouthToEar figure
    std::optional<double> first;
    std::string byMessage;
    size_t next = 0;
    for (int message = 0; message < kMessages; ++message) {
        const double said = phraseAt[size_t(message)];
        while (next < segments.size() && segments[next].startMonotonic < said - kLeadSeconds) ++next;
        char text[64];
        std::snprintf(text, sizeof text, " -");
        if (next < segments.size()) {
            const auto& played = segments[next++];
            const auto placement = place(phrase, kInputRate, played.audio.samples, int32_t(played.audio.sampleRate),
                                         played.startMonotonic);
            const double ms = (placement.playedAt - said) * 1000;
            correlations.push_back(placement.correlation);
            if (message == 0) {
                first = ms;
            } else {
                mouthToEar.push_back(ms);
                learntMessages.push_back(message);
            }
            std::snprintf(text, sizeof text, " %.0f (%.2f)", ms, placement.correlation);
        }
        byMessage += text;
    }
    std::printf("    bob's player: %d Hz, %d ms packets; mouth-to-ear ms (correlation) by message:%s\n", rate,
                packetMs, byMessage.c_str());
    const double learnt = median(mouthToEar);
    std::printf("    first message %.0f ms; learnt (messages 2 to %d) median %.0f ms, 95th percentile %.0f ms; "
                "median / target %.0f ms: %.2f\n",
                first.value_or(std::nan("")), kMessages, learnt, percentile(mouthToEar, 95), configuration.targetMs,
                learnt / configuration.targetMs);
    std::printf("    envelope correlation: median %.3f, least %.3f\n", median(correlations),
                percentile(correlations, 0));
    // A lost end request or pause goes again one resend pass later; bob's next
    // message waits behind the open one until then.
    const auto ends = endsOfAlicesMessages(bobLog);
    std::string endsText;
    for (size_t message = 0; message < releasedAt.size(); ++message) {
        char text[24];
        std::snprintf(text, sizeof text, " -");
        if (message < ends.size()) {
            const double after = std::fmod(ends[message] - releasedAt[message] + 86400, 86400);
            if (after >= kResendPassSeconds) ++figures.lateEnds;
            std::snprintf(text, sizeof text, " %.2f", after);
        }
        endsText += text;
    }
    std::printf("    bob had each message's end this long after alice's release, s:%s\n", endsText.c_str());
    const auto counts = testnet.send({{"op", "link_counts"}, {"to", "bob"}});
    const auto lengths = test::jitterLengths(bobLog);
    const auto added = addedMs(counts);
    printLearning("alice (steady)", lengths, packetMs, added);
    if (withThirdSender) thirdSender(pair, phraseFile);
    if (const auto failure = pair.quit(); !failure.empty()) std::printf("    %s\n", failure.substr(0, 400).c_str());

    if (!bareMs) {
        // The bare pipeline at the rate bob's player ran at.
        const auto barePhrase = rate == kInputRate ? phrase : test::speechSample(rate);
        BareVoicePath bare(rate > 0 ? rate : kInputRate, configuration.frameMs, link.faults);
        std::vector<double> heardMs, bareCorrelations;
        for (int message = 0; message < kBareMessages; ++message) {
            if (const auto heard = bare.talk(barePhrase)) {
                heardMs.push_back(heard->first * 1000);
                bareCorrelations.push_back(heard->second.correlation);
            }
            sleepUntil(now() + 0.2);
        }
        bareMs = median(heardMs);
        std::printf("    bare libopus over UDP: median %.0f ms (%zu of %d heard, correlation median %.3f); "
                    "ours / bare: %.2f\n",
                    *bareMs, heardMs.size(), kBareMessages, median(bareCorrelations), learnt / *bareMs);
        // What the client holds back on purpose: the jitter length it learnt for alice.
        std::printf("    gap to bare %.0f ms, of which bob's learnt jitter length %d ms\n", learnt - *bareMs,
                    lengths.empty() ? 0 : lengths.back() * packetMs);
    }

    // The client's own share of a message: what it adds beyond the bare pipeline,
    // which has the packet's own duration and the link's delay too, and beyond the
    // jitter length bob holds back on purpose.
    const double linkMs = added.empty() ? 0 : median(added);
    const auto firstSent = stampsOfLines(pair.alice.log(), R"(\[MOC\]->send \*\*\*   sending the first packet)");
    const auto ready = stampsOfLines(bobLog, R"(\[MIC\]->OD Start decoder now)");
    std::string shares;
    int held = 0;
    figures.mouthToEarMs = mouthToEar;
    figures.missing = kMessages - 1 - int(mouthToEar.size());
    for (size_t i = 0; i < mouthToEar.size(); ++i) {
        // Bob opens one context, and learns one length, per message he hears.
        const auto message = size_t(learntMessages[i]);
        const int length = message < lengths.size() ? lengths[message] : (lengths.empty() ? 0 : lengths.back());
        const double jitterMs = double(length * packetMs);
        const double share = mouthToEar[i] - *bareMs - jitterMs;
        figures.ownShareMs.push_back(share);
        if (mouthToEar[i] > jitterMs + linkMs + kLearntSlackMs) ++figures.overBound;
        const bool late = heldBack(firstSent, ready, message, length, packetMs, link.faults);
        if (late) {
            ++held;
        } else {
            figures.onTimeOwnShareMs.push_back(share);
        }
        char text[48];
        std::snprintf(text, sizeof text, " %.0f%s", share, late ? "*" : "");
        shares += text;
    }
    std::printf("    client's own share (mouth-to-ear - bare libopus %.0f ms - bob's jitter length) ms by learnt "
                "message:%s; median %.0f ms, 95th percentile %.0f ms\n",
                *bareMs, shares.c_str(), median(figures.ownShareMs), percentile(figures.ownShareMs, 95));
    std::printf("    * held back at its start by a lost or retransmitted packet: %d; the others' own share median %.0f "
                "ms, 95th percentile %.0f ms\n",
                held, median(figures.onTimeOwnShareMs), percentile(figures.onTimeOwnShareMs, 95));
    std::printf("    learnt messages later than their jitter length + the link's median delay %.1f ms + %.0f ms: %d\n",
                linkMs, kLearntSlackMs, figures.overBound);
    std::fflush(stdout);
    return figures;
}

// The lossy runs of one configuration together, against the targets.
void printLossyTargets(const Configuration& configuration, const LinkCase& link,
                       const std::vector<CaseFigures>& runs) {
    std::vector<double> all, shares, onTimeShares;
    int over = 0, missing = 0, lateEnds = 0;
    for (const auto& run : runs) {
        all.insert(all.end(), run.mouthToEarMs.begin(), run.mouthToEarMs.end());
        shares.insert(shares.end(), run.ownShareMs.begin(), run.ownShareMs.end());
        onTimeShares.insert(onTimeShares.end(), run.onTimeOwnShareMs.begin(), run.onTimeOwnShareMs.end());
        over += run.overBound;
        missing += run.missing;
        lateEnds += run.lateEnds;
    }
    const double p95 = percentile(all, 95);
    const double share = median(shares);
    const double shareP95 = percentile(shares, 95);
    // The own share's median target is set for 20 ms packets, its 95th percentile's
    // for 60 ms ones as datagrams, where a loss is a gap and not a retransmission.
    const bool medianCounts = configuration.frameMs == 20;
    const bool p95Counts = configuration.frameMs == 60 && link.datagrams;
    const bool met = over == 0 && missing == 0 && lateEnds == 0 && p95 <= configuration.lossyP95TargetMs &&
                     (!medianCounts || share <= kOwnShareTargetMs) && (!p95Counts || shareP95 <= kOwnShareP95TargetMs);
    std::printf("%s, %s, %zu seeds: %zu learnt messages, %d not played, %d later than length + link + %.0f ms "
                "(target 0); ends a resend pass late or more: %d (target 0); 95th percentile %.0f ms (target <= "
                "%.0f); own share median %.0f ms%s, 95th percentile %.0f ms%s: targets %s; held back at their start "
                "by a lost or retransmitted packet: %zu, the others' own share median %.0f ms, 95th percentile %.0f "
                "ms\n",
                configuration.name, link.name, runs.size(), all.size(), missing, over, kLearntSlackMs, lateEnds, p95,
                configuration.lossyP95TargetMs, share, medianCounts ? " (target <= 40)" : "", shareP95,
                p95Counts ? " (target <= 40)" : "", met ? "met" : "NOT met", shares.size() - onTimeShares.size(),
                median(onTimeShares), percentile(onTimeShares, 95));
    std::fflush(stdout);
}

// One job of the benchmark: a configuration on one kind of link, its lossy seeds in
// turn. The jobs run at once, each program of the benchmark's own with its clients
// and test network on CPUs of its own, so that the whole fits in minutes while each
// case still talks in real time on its own cores.
enum class LinkKind { clean, pipe, datagrams };
struct Job {
    const Configuration* configuration;
    LinkKind kind;
};
const char* kindName(LinkKind kind) {
    switch (kind) {
        case LinkKind::clean: return "clean";
        case LinkKind::pipe: return "pipe";
        case LinkKind::datagrams: return "datagrams";
    }
    return "";
}
std::optional<Job> parseJob(const char* frameMs, const char* kind) {
    for (const auto& configuration : kConfigurations)
        if (configuration.frameMs == std::atoi(frameMs))
            for (const LinkKind candidate : {LinkKind::clean, LinkKind::pipe, LinkKind::datagrams})
                if (std::string(kind) == kindName(candidate)) return Job{&configuration, candidate};
    return std::nullopt;
}

// Runs one job in this process and prints its figures.
void runJob(const Job& job, const std::vector<int16_t>& phrase, const fs::path& folder) {
    const auto& configuration = *job.configuration;
    std::optional<double> bareMs;
    if (job.kind == LinkKind::clean) {
        // The third sender talks to a bob on defaults and a clean link; her packets
        // are 60 ms whatever alice's are, so one configuration hears her.
        runCase(configuration, kClean, phrase, folder / "case-clean", &configuration == &kConfigurations[0], bareMs);
        return;
    }
    const bool datagrams = job.kind == LinkKind::datagrams;
    std::vector<CaseFigures> lossy;
    for (const uint32_t seed : kLossySeeds) {
        lossy.push_back(
            runCase(configuration, lossyLink(seed, datagrams), phrase, folder / ("case-" + std::to_string(seed)),
                    false, bareMs));
        setenv("TOVIK_HOME", folder.c_str(), 1);
    }
    printLossyTargets(configuration, lossyLink(0, datagrams), lossy);
}

// A job running as a program of its own, its output kept in a file until it ends.
struct RunningJob {
    Job job;
    fs::path output;
    size_t slice;
};

// Starts this program again for one job, pinned to the slice's CPUs; -1 on failure.
pid_t startJob(const Job& job, const std::vector<int>& cpus, const fs::path& output) {
    const std::string frameMs = std::to_string(job.configuration->frameMs);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: only calls that are safe between fork and exec.
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
    const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file >= 0) dup2(file, STDOUT_FILENO);
    execl("/proc/self/exe", "bench_VoiceMouthToEarBench", frameMs.c_str(), kindName(job.kind), nullptr);
    _exit(127);
}

// Runs the jobs on disjoint slices of this process's CPUs, as many at once as there
// are slices, and prints each job's output as it ends.
int runJobs(const std::vector<Job>& jobs, const fs::path& folder) {
    constexpr size_t kCpusPerJob = 2;
    const auto cpus = tovik::bench::allowedCpus();
    const size_t sliceCount = std::clamp<size_t>(cpus.size() / kCpusPerJob, 1, jobs.size());
    std::vector<std::vector<int>> slices(sliceCount);
    for (size_t i = 0; i < cpus.size(); ++i) slices[i % sliceCount].push_back(cpus[i]);
    std::printf("%zu jobs, %zu at once on %zu CPUs each\n", jobs.size(), sliceCount, slices[0].size());
    std::fflush(stdout);
    std::map<pid_t, RunningJob> running;
    std::vector<size_t> freeSlices;
    for (size_t slice = sliceCount; slice-- > 0;) freeSlices.push_back(slice);
    size_t next = 0;
    int failed = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && !freeSlices.empty()) {
            const Job& job = jobs[next];
            const fs::path output = folder / ("job-" + std::to_string(next) + ".txt");
            const size_t slice = freeSlices.back();
            const pid_t pid = startJob(job, slices[slice], output);
            ++next;
            if (pid < 0) {
                std::printf("%s, %s: could not start\n", job.configuration->name, kindName(job.kind));
                ++failed;
                continue;
            }
            freeSlices.pop_back();
            running.emplace(pid, RunningJob{job, output, slice});
        }
        int status = 0;
        const pid_t ended = waitpid(-1, &status, 0);
        const auto found = running.find(ended);
        if (found == running.end()) continue;
        const auto text = kit::storage::readWholeFile(found->second.output);
        std::printf("---- %s, %s\n%s", found->second.job.configuration->name, kindName(found->second.job.kind),
                    text ? std::string(text->begin(), text->end()).c_str() : "(no output)\n");
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("(the job ended with status %d)\n", status);
            ++failed;
        }
        std::fflush(stdout);
        freeSlices.push_back(found->second.slice);
        running.erase(found);
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

// Without arguments every configuration runs; with a packet duration in ms (20 or 60),
// only that one; with a duration and a kind of link (clean, pipe or datagrams), only
// that job, in this process.
int main(int argc, char** argv) {
    tovik::bench::BenchHome home;
    if (!home.made()) {
        std::fprintf(stderr, "no data folder\n");
        return 1;
    }
    const fs::path folder = std::getenv("TOVIK_HOME");
    if (argc > 2) {
        // Line by line into the job's file, so that what a failing job printed stays.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        const auto job = parseJob(argv[1], argv[2]);
        const auto phrase = tovik::test::speechSample(kInputRate);
        if (!job || phrase.empty()) {
            std::fprintf(stderr, job ? "espeak-ng and sox make the phrase\n" : "no such job\n");
            return 1;
        }
        runJob(*job, phrase, folder);
        return 0;
    }
    const int onlyFrameMs = argc > 1 ? std::atoi(argv[1]) : 0;
    // The lossy jobs take longest, so they start first.
    std::vector<Job> jobs;
    for (const LinkKind kind : {LinkKind::datagrams, LinkKind::pipe, LinkKind::clean})
        for (const auto& configuration : kConfigurations)
            if (onlyFrameMs == 0 || configuration.frameMs == onlyFrameMs) jobs.push_back({&configuration, kind});
    return runJobs(jobs, folder);
}
