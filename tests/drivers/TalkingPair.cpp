/*
 * Drives two client programs through a live talk and measures what came of it. Connecting comes
 * first, then any number of talks, then quitting; each step stops at its first failure and returns
 * it as text with the log of the program concerned. The free functions then work on collected
 * data: event lines become audio segments, log text becomes jitter lengths, and a phrase becomes a
 * microphone timeline.
 */
#include "drivers/TalkingPair.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <regex>
#include <thread>

namespace tovik::test {

namespace {

using nlohmann::json;

std::string failed(const std::string& what, const ControlledProgram& program) {
    return what + "; its log:\n" + program.log();
}

}  // namespace

TalkingPair::TalkingPair(TestnetProgram& network, const std::filesystem::path& aliceInput,
                         const std::string& aliceResources, const std::string& bobResources)
    : testnet(network),
      alice("alice", aliceResources.empty() ? network.resources() : aliceResources,
            {"--audio-in", aliceInput.string()}),
      bob("bob", bobResources.empty() ? network.resources() : bobResources,
          {"--audio-out", (dataFolder() / "bob-out").string()}) {}

// Each client is registered and keeps history before the link switches are set, so sign-in runs
// without them, while the contact requests and presence that follow are already subject to them.
std::string TalkingPair::connect(const json& bobLink) {
    for (auto [client, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
        if (auto failure = client->registerAndSignIn(name); !failure.empty()) return failure;
        if (!ok(client->send({{"op", "history"}, {"enable", true}})))
            return failed(std::string(name) + " kept no history", *client);
    }
    // The caller's switches are copied, and op and to are set last, so they override any such keys
    // in bobLink.
    json link = bobLink;
    link["op"] = "link";
    link["to"] = "bob";
    if (!ok(testnet.send(link))) return failed("testnet refused the link " + link.dump(), testnet);
    if (!ok(alice.send({{"op", "add"}, {"username", "bob"}}))) return failed("alice could not add bob", alice);
    if (!ok(bob.send({{"op", "add"}, {"username", "alice"}}))) return failed("bob could not add alice", bob);
    if (alice.wait("EVENT_CONTACT_LIST_CHANGED").is_null()) return failed("alice's list did not change", alice);
    // Presence of each other, through the relays, taken in by both before the first press.
    if (!alice.awaitPresenceOf("bob")) return failed("alice heard no presence of bob", alice);
    if (!bob.awaitPresenceOf("alice")) return failed("bob heard no presence of alice", bob);
    return "";
}

std::string TalkingPair::quit() {
    for (auto* client : {&alice, &bob}) {
        // The short circuit asks for the exit status only after the quit request was accepted; if
        // alice fails, bob is not asked to quit.
        if (!ok(client->send({{"op", "quit"}})) || client->finish() != 0) return failed("a client did not quit", *client);
    }
    return "";
}

std::string TalkingPair::aliceTalksToBob(double seconds) {
    // Taken before the request, so the time spent waiting for its reply counts towards the hold
    // rather than lengthening it.
    const auto pressed = std::chrono::steady_clock::now();
    if (!ok(alice.send({{"op", "talk"}, {"user", "bob"}}))) return failed("the talk button did not go down", alice);
    std::this_thread::sleep_until(pressed + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
    if (!ok(alice.send({{"op", "release"}}))) return failed("the talk button did not come up", alice);
    return "";
}

std::vector<PlayedSegment> playedSegments(const std::vector<json>& events, size_t from) {
    std::vector<PlayedSegment> segments;
    // A from at or past the end gives no segments.
    for (size_t i = from; i < events.size(); ++i) {
        const auto& event = events[i];
        if (event.value("event", "") != "audio_out_segment") continue;
        std::string error;
        if (auto audio = kit::audio::WavFile::read(event.value("file", ""), error))
            segments.push_back({event.value("monotonic", 0.0), std::move(*audio)});
    }
    return segments;
}

PlayedSegment longestSegment(const std::vector<PlayedSegment>& segments) {
    // Length is the sample count, and on a tie the earliest segment wins, since max_element
    // returns the first maximum.
    const auto longest = std::max_element(segments.begin(), segments.end(), [](const auto& one, const auto& other) {
        return one.audio.samples.size() < other.audio.samples.size();
    });
    return longest == segments.end() ? PlayedSegment{} : *longest;
}

std::vector<int> jitterLengths(const std::string& log) {
    // Static, so the pattern is compiled once; only the number before "vs" is captured.
    static const std::regex line(R"(\[MIC\]->C Jitter buffer: (\d+) vs available)");
    std::vector<int> lengths;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        lengths.push_back(std::stoi((*it)[1].str()));
    return lengths;
}

// Takes its own copy because it sorts. For 10 values, 95 percent gives ceil(9.5) = 10, the largest
// value; 0 percent gives rank 0, which the clamp raises to 1, the smallest.
double percentile(std::vector<double> values, double percent) {
    if (values.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(percent / 100 * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

std::vector<int16_t> repeatedPhrase(const std::vector<int16_t>& phrase, int32_t sampleRate, int count,
                                    double periodSeconds, double leadSeconds) {
    // Each start is rounded from its own time, so rounding errors do not add up over the copies.
    const auto at = [&](double seconds) { return static_cast<size_t>(std::llround(seconds * sampleRate)); };
    // Ends exactly with the last copy: at 16000 Hz, a lead of 1 s, 3 copies 4 s apart and a
    // 48000-sample phrase start at 16000, 80000 and 144000, making 192000 samples.
    std::vector<int16_t> timeline(at(leadSeconds + (count - 1) * periodSeconds) + phrase.size(), 0);
    for (int copy = 0; copy < count; ++copy)
        std::copy(phrase.begin(), phrase.end(), timeline.begin() + static_cast<std::ptrdiff_t>(at(leadSeconds + copy * periodSeconds)));
    return timeline;
}

}  // namespace tovik::test
