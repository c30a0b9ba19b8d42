#pragma once

#include "drivers/ControlledProgram.h"
#include "kit/audio/WavFile.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tovik::test {

// Alice and bob as client programs on the real clock on one testnet program, made
// ready to talk live over the relays: registered, signed in, keeping history (a
// tunnel carries a later message only then), each in the other's list and told
// the other's presence. Alice's microphone plays aliceInput; bob's loudspeaker
// writes each segment to $TOVIK_HOME/bob-out. One thread drives it.
class TalkingPair {
public:
    // aliceResources, bobResources: the resources folder each runs with; empty: testnet's.
    TalkingPair(TestnetProgram& testnet, const std::filesystem::path& aliceInput,
                const std::string& aliceResources = "", const std::string& bobResources = "");

    // Gets both ready, with these switches (those of testnet's "link" op; an empty
    // object for none) on the packets into bob. "" when done, else what failed,
    // with the log of the program that failed.
    std::string connect(const nlohmann::json& bobLink);
    // Alice holds the talk button to bob for that many seconds (real time), then
    // lets it go: "" when both went through, else what failed, with her log.
    std::string aliceTalksToBob(double seconds);
    // Both quit; "" when both ended with status 0, else the log of one that did not.
    std::string quit();

    TestnetProgram& testnet;
    ClientProgram alice;
    ClientProgram bob;
};

// What a client's loudspeaker wrote, from its "audio_out_segment" event lines: the
// monotonic time of the segment's first sample and its audio.
struct PlayedSegment {
    double startMonotonic = 0;
    kit::audio::WavAudio audio;
};
// The segments of the events from index `from` on, in order; unreadable files are
// left out.
std::vector<PlayedSegment> playedSegments(const std::vector<nlohmann::json>& events, size_t from = 0);
// The longest of them; empty audio when there is none.
PlayedSegment longestSegment(const std::vector<PlayedSegment>& segments);

// The jitter length in packets that each incoming message started with, in order,
// from a client's log ("[MIC]->C Jitter buffer: <n> vs available: <m>").
std::vector<int> jitterLengths(const std::string& log);

// The nearest-rank percentile (0 to 100) of the values; NaN for none.
double percentile(std::vector<double> values, double percent);

// A microphone timeline: leadSeconds of silence, then count copies of the phrase,
// each starting periodSeconds after the one before, silence between.
std::vector<int16_t> repeatedPhrase(const std::vector<int16_t>& phrase, int32_t sampleRate, int count,
                                    double periodSeconds, double leadSeconds = 0);

}  // namespace tovik::test
