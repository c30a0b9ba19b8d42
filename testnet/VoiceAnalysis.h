#pragma once

#include <cstdint>
#include <vector>

namespace tovik::testnet {

// Compares what a listener played with what a talker said: both as energy
// envelopes (the RMS level of each window), aligned by the lag at which their
// normalised cross-correlation is highest. Pure functions; any thread.
class VoiceAnalysis {
public:
    static constexpr int kWindowMs = 20;

    // The RMS of each whole window of windowMs in the samples.
    static std::vector<double> envelope(const std::vector<int16_t>& samples, int32_t sampleRate,
                                        int windowMs = kWindowMs);

    struct Alignment {
        // Windows to skip in the output so that it lines up with the reference
        // (negative: the output starts that many windows into the reference).
        int lagWindows = 0;
        // Pearson correlation over the overlap at that lag; -1 without overlap.
        double correlation = -1;
    };
    // The lag in [-maxLag, maxLag] windows with the highest correlation over an
    // overlap of at least half the reference.
    static Alignment align(const std::vector<double>& reference, const std::vector<double>& output, int maxLag);

    // The longest run of windows of the output (aligned) that are silent (below
    // silentFraction of the reference's peak level) where the reference has speech
    // (at least speechFraction of its peak).
    static int longestSilenceInSpeech(const std::vector<double>& reference, const std::vector<double>& output,
                                      int lagWindows, double speechFraction = 0.1, double silentFraction = 0.01);
};

}  // namespace tovik::testnet
