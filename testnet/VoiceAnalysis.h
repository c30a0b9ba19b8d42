#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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

    // One piece of the reference and where its windows lie in the output: the
    // first splitAt windows at lagWindows, the rest at endLagWindows (a gap the
    // player inserted inside the piece makes the two differ).
    struct Piece {
        size_t from = 0;
        size_t windows = 0;
        size_t splitAt = 0;
        int lagWindows = 0;
        int endLagWindows = 0;
        double correlation = -1;
    };
    struct Pieces {
        // The pieces with speech, in the reference's order.
        std::vector<Piece> pieces;
        // The lowest piece correlation; -1 without a piece with speech.
        double leastCorrelation = -1;
        // Windows of output inserted between the first piece and the end of the last.
        int insertedWindows = 0;
    };
    // Whether every part of the reference is in the output, in order, with late
    // parts allowed to come late: a starved player plays silence and goes on, so
    // that the output is the reference with gaps inserted. The reference is cut
    // into consecutive pieces of pieceWindows (the last takes the remainder);
    // those with speech in at least a quarter of their windows (speechFraction of
    // the reference's peak) are compared. The first lies anywhere in
    // [-maxLag, maxLag]; each one after it no earlier than where the one before
    // it ended and at most maxShiftWindows later. Within a piece the lag may step
    // up once, for a gap inside it. Every window of a piece must meet the output.
    static Pieces alignPieces(const std::vector<double>& reference, const std::vector<double>& output, int maxLag,
                              size_t pieceWindows = 50, int maxShiftWindows = 25, double speechFraction = 0.1);
    // Each piece's start in the reference, lags and correlation, for a test's failure message.
    static std::string describe(const Pieces& pieces);

    // The longest run of windows of the output (aligned) that are silent (below
    // silentFraction of the reference's peak level) where the reference has speech
    // (at least speechFraction of its peak).
    static int longestSilenceInSpeech(const std::vector<double>& reference, const std::vector<double>& output,
                                      int lagWindows, double speechFraction = 0.1, double silentFraction = 0.01);
};

}  // namespace tovik::testnet
