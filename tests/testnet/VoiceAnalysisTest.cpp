// The piecewise comparison passes what a starved player makes of a phrase (the
// phrase whole, with silence inserted) and fails what loses or mangles any part of it.
#include "testnet/VoiceAnalysis.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace tovik::testnet {
namespace {

using Envelope = std::vector<double>;

// Six seconds of 20 ms windows: syllables of varying length and level with
// short pauses, as the envelope of speech looks.
Envelope phrase(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_real_distribution<double> level(500, 8000);
    Envelope levels;
    while (levels.size() < 300) {
        const double peak = level(random);
        const int syllable = length(random);
        for (int i = 0; i < syllable; ++i) levels.push_back(peak * (0.6 + 0.4 * std::sin(3.14159 * i / syllable)));
        for (int i = length(random) / 3; i > 0; --i) levels.push_back(20);
    }
    levels.resize(300);
    return levels;
}

Envelope silence(size_t windows) { return Envelope(windows, 20); }

Envelope cat(std::initializer_list<Envelope> parts) {
    Envelope all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Envelope slice(const Envelope& levels, size_t from, size_t to) {
    return Envelope(levels.begin() + long(from), levels.begin() + long(to));
}

Envelope noisy(const Envelope& levels, double amount) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> noise(0, amount);
    Envelope out = levels;
    for (auto& level : out) level += noise(random);
    return out;
}

struct Played {
    std::string name;
    std::function<Envelope(const Envelope&)> make;
    bool whole;
    int insertedWindows;
};

class VoicePieces : public ::testing::TestWithParam<Played> {};

// Whole speech passes the end-to-end tests' usual threshold; damage fails even
// the lowest one they set (for a lossy link and for a late third sender).
constexpr double kWhole = 0.9;
constexpr double kLowestThreshold = 0.8;

TEST_P(VoicePieces, PassOnlyWhatHoldsEveryPartInOrder) {
    const auto said = phrase(3);
    const auto played = GetParam().make(said);
    const auto pieces = VoiceAnalysis::alignPieces(said, played, int(played.size()));
    std::string figures;
    for (const auto& piece : pieces.pieces) figures += std::to_string(piece.correlation) + " ";
    if (GetParam().whole) {
        EXPECT_GE(pieces.leastCorrelation, kWhole) << figures;
        EXPECT_EQ(pieces.insertedWindows, GetParam().insertedWindows) << figures;
    } else {
        EXPECT_LT(pieces.leastCorrelation, kLowestThreshold) << figures;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, VoicePieces,
    ::testing::Values(
        Played{"Whole", [](const Envelope& said) { return cat({silence(15), said, silence(15)}); }, true, 0},
        Played{"WithLightNoise", [](const Envelope& said) { return cat({silence(15), noisy(said, 300)}); }, true, 0},
        // 200 ms inside a piece and 300 ms at a piece's edge.
        Played{"WithGapsInserted",
               [](const Envelope& said) {
                   return cat({silence(15), slice(said, 0, 137), silence(10), slice(said, 137, 200), silence(15),
                               slice(said, 200, 300)});
               },
               true, 25},
        Played{"APieceDropped",
               [](const Envelope& said) { return cat({silence(15), slice(said, 0, 100), slice(said, 150, 300)}); },
               false, 0},
        Played{"AFifthOfAPieceDropped",
               [](const Envelope& said) { return cat({silence(15), slice(said, 0, 120), slice(said, 130, 300)}); },
               false, 0},
        Played{"APieceSilenced",
               [](const Envelope& said) {
                   return cat({silence(15), slice(said, 0, 100), silence(50), slice(said, 150, 300)});
               },
               false, 0},
        Played{"PiecesSwapped",
               [](const Envelope& said) {
                   return cat({silence(15), slice(said, 0, 100), slice(said, 150, 200), slice(said, 100, 150),
                               slice(said, 200, 300)});
               },
               false, 0},
        Played{"APiecePlayedTwice",
               [](const Envelope& said) {
                   return cat({silence(15), slice(said, 0, 150), slice(said, 100, 300)});
               },
               false, 0},
        Played{"CutShort", [](const Envelope& said) { return cat({silence(15), slice(said, 0, 260)}); }, false, 0},
        Played{"DrownedInNoise", [](const Envelope& said) { return noisy(said, 20000); }, false, 0},
        Played{"AnotherPhrase", [](const Envelope&) { return cat({silence(15), phrase(4)}); }, false, 0}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tovik::testnet
