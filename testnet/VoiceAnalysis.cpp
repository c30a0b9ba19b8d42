/*
 * Judges how well a recording follows a reference by comparing loudness per window instead of
 * samples. envelope() turns both sides into levels; align() then finds one delay for the whole,
 * while alignPieces() follows a delay that may grow along the way. Lags count windows, and a
 * positive one means the output comes later, so both envelopes need the same window length. The
 * functions keep no state between calls.
 */
#include "testnet/VoiceAnalysis.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace tovik::testnet {

// The root mean square of each full window; a shorter rest is dropped. At 8000 Hz and 20 ms a
// window is 160 samples, so 1000 samples give 6 levels and leave out the last 40.
std::vector<double> VoiceAnalysis::envelope(const std::vector<int16_t>& samples, int32_t sampleRate, int windowMs) {
    const size_t window = static_cast<size_t>(sampleRate) * static_cast<size_t>(windowMs) / 1000;
    std::vector<double> levels;
    if (window == 0) return levels;
    for (size_t at = 0; at + window <= samples.size(); at += window) {
        double sum = 0;
        for (size_t i = at; i < at + window; ++i) sum += double(samples[i]) * double(samples[i]);
        levels.push_back(std::sqrt(sum / double(window)));
    }
    return levels;
}

namespace {

// Pearson correlation of the overlapping windows, which ignores overall gain. It gives -1 when the
// overlap is shorter than least or either side is flat.
double correlationAt(const std::vector<double>& reference, const std::vector<double>& output, int lag, size_t least) {
    // Reference window i meets output window i + lag.
    const long from = std::max(0L, -static_cast<long>(lag));
    // With 100 reference and 110 output windows, lag 30 leaves windows 0 to 79. The casts keep the
    // arithmetic signed, as the difference can be negative.
    const long to = std::min(static_cast<long>(reference.size()), static_cast<long>(output.size()) - lag);
    if (to - from < static_cast<long>(least) || to <= from) return -1;
    double sumR = 0, sumO = 0;
    for (long i = from; i < to; ++i) {
        sumR += reference[size_t(i)];
        sumO += output[size_t(i + lag)];
    }
    const double count = double(to - from);
    const double meanR = sumR / count, meanO = sumO / count;
    double cross = 0, varR = 0, varO = 0;
    for (long i = from; i < to; ++i) {
        const double r = reference[size_t(i)] - meanR, o = output[size_t(i + lag)] - meanO;
        cross += r * o;
        varR += r * r;
        varO += o * o;
    }
    // A flat stretch has no variance, and the division below would be by zero.
    if (varR <= 0 || varO <= 0) return -1;
    return cross / std::sqrt(varR * varO);
}

}  // namespace

VoiceAnalysis::Alignment VoiceAnalysis::align(const std::vector<double>& reference, const std::vector<double>& output,
                                              int maxLag) {
    Alignment best;
    // At least half the reference has to overlap, so a few windows at the edge cannot win by
    // chance. The minimum of 1 covers an empty reference.
    const size_t least = std::max<size_t>(1, reference.size() / 2);
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        const double value = correlationAt(reference, output, lag, least);
        // Lags rise and the comparison is strict, so among equal values the smallest lag stays.
        if (value > best.correlation) best = {lag, value};
    }
    return best;
}

namespace {

// Sums over a piece of the reference against the output at one lag, as prefix
// sums, so that any run of the piece's windows costs O(1).
struct LagSums {
    // True when no window in begin to end, end excluded, falls outside the output: the running
    // count of outside windows does not change between them.
    bool valid(size_t begin, size_t end) const { return invalid[end] == invalid[begin]; }
    std::vector<double> output, outputSquared, cross;
    std::vector<size_t> invalid;
};

// Entry k holds the sum over the first k windows, hence the extra element and the leading zero; a
// run from a to b is entry b minus entry a.
LagSums lagSums(const std::vector<double>& reference, const std::vector<double>& output, size_t from, size_t windows,
                int lag) {
    LagSums sums;
    sums.output.assign(windows + 1, 0);
    sums.outputSquared.assign(windows + 1, 0);
    sums.cross.assign(windows + 1, 0);
    sums.invalid.assign(windows + 1, 0);
    for (size_t i = 0; i < windows; ++i) {
        const long at = static_cast<long>(from + i) + lag;
        const bool inside = at >= 0 && at < static_cast<long>(output.size());
        // A window outside the output adds zero to the sums and one to the invalid count, by which
        // alignPieces() turns down runs that contain it.
        const double o = inside ? output[size_t(at)] : 0;
        sums.output[i + 1] = sums.output[i] + o;
        sums.outputSquared[i + 1] = sums.outputSquared[i] + o * o;
        sums.cross[i + 1] = sums.cross[i] + o * reference[from + i];
        sums.invalid[i + 1] = sums.invalid[i] + (inside ? 0 : 1);
    }
    return sums;
}

}  // namespace

// Walks the reference piece by piece, allowing one change of delay inside a piece. Where one piece
// ends sets the lags the next may take, so the pieces must be handled in order.
VoiceAnalysis::Pieces VoiceAnalysis::alignPieces(const std::vector<double>& reference,
                                                 const std::vector<double>& output, int maxLag, size_t pieceWindows,
                                                 int maxShiftWindows, double speechFraction) {
    Pieces result;
    if (reference.empty() || pieceWindows == 0) return result;
    const double peak = *std::max_element(reference.begin(), reference.end());
    const size_t count = std::max<size_t>(1, reference.size() / pieceWindows);
    bool first = true;
    int nextLeast = -maxLag, nextMost = maxLag;
    for (size_t index = 0; index < count; ++index) {
        const size_t from = index * pieceWindows;
        // The last piece takes the remainder: 250 windows in pieces of 100 make one of 100 and one
        // of 150.
        const size_t windows = index + 1 == count ? reference.size() - from : pieceWindows;
        size_t speech = 0;
        std::vector<double> sumR(windows + 1, 0), sumRR(windows + 1, 0);
        for (size_t i = 0; i < windows; ++i) {
            const double r = reference[from + i];
            speech += r >= speechFraction * peak ? 1 : 0;
            sumR[i + 1] = sumR[i] + r;
            sumRR[i + 1] = sumRR[i] + r * r;
        }
        // A piece with less than a quarter of speech windows is skipped and leaves the search
        // range as it was; of 100 windows, 25 must be speech.
        if (4 * speech < windows) continue;

        std::vector<LagSums> byLag;
        // Reaches past nextMost because the first piece's end lag may lie up to maxShiftWindows
        // beyond it.
        for (int lag = nextLeast; lag <= nextMost + maxShiftWindows; ++lag)
            byLag.push_back(lagSums(reference, output, from, windows, lag));
        // Lags can be negative, so the index counts from nextLeast.
        const auto sums = [&](int lag) -> const LagSums& { return byLag[size_t(lag - nextLeast)]; };
        const double n = double(windows);
        // The sum of squared deviations from the mean, worked out from running sums; varO below
        // has the same form, so the factor n cancels in the correlation.
        const double varR = sumRR[windows] - sumR[windows] * sumR[windows] / n;
        const auto correlation = [&](int lag, int endLag, size_t splitAt) {
            const LagSums& head = sums(lag);
            const LagSums& tail = sums(endLag);
            if (!head.valid(0, splitAt) || !tail.valid(splitAt, windows)) return -1.0;
            // Joins the output's head at the first lag with its tail at the end lag. The reference
            // does not move, so its sums need no split.
            const double so = head.output[splitAt] + tail.output[windows] - tail.output[splitAt];
            const double soo = head.outputSquared[splitAt] + tail.outputSquared[windows] - tail.outputSquared[splitAt];
            const double sro = head.cross[splitAt] + tail.cross[windows] - tail.cross[splitAt];
            const double varO = soo - so * so / n;
            // Subtracting large sums leaves rounding residue where the exact result is zero, hence
            // a small threshold instead of zero.
            if (varR <= 1e-9 || varO <= 1e-9) return -1.0;
            return (sro - sumR[windows] * so / n) / std::sqrt(varR * varO);
        };
        // Every candidate, the least delay first: one lag for the whole piece, or
        // lag for the first splitAt windows and endLag after them. The callback
        // returns true to stop.
        const auto candidates = [&](const auto& take) {
            const int endLagMost = first ? nextMost + maxShiftWindows : nextMost;
            for (int endLag = nextLeast; endLag <= endLagMost; ++endLag) {
                // The first piece searches a wide range, so its start is held to within
                // maxShiftWindows of its end lag. Later pieces have a range that is already just
                // that wide.
                const int lagLeast = first ? std::max(nextLeast, endLag - maxShiftWindows) : nextLeast;
                // The start lag does not exceed the end lag, so a delay can only grow. With a
                // range of 2 to 3 the order is 2 throughout, 3 throughout, then 2 changing to 3 at
                // each split.
                for (int lag = std::min(endLag, nextMost); lag >= lagLeast; --lag)
                    for (size_t splitAt = lag == endLag ? windows : 1; splitAt <= windows; ++splitAt)
                        if (take(Piece{from, windows, splitAt, lag, endLag, correlation(lag, endLag, splitAt)}))
                            return;
            }
        };
        double highest = -1;
        candidates([&](const Piece& piece) {
            highest = std::max(highest, piece.correlation);
            return false;
        });
        // Where silence makes lags alike, the least delay that comes near the best:
        // a later one would hold the next piece back from its place.
        constexpr double kNear = 0.01;
        Piece best{from, windows, windows, 0, 0, -1};
        candidates([&](const Piece& piece) {
            // If the highest is 0.97, a candidate with 0.965 at end lag 4 is taken before the 0.97
            // at end lag 7.
            if (piece.correlation < highest - kNear) return false;
            best = piece;
            return true;
        });
        result.pieces.push_back(best);
        // The failed piece is already stored, so leastCorrelation shows it; without a usable end
        // lag the later pieces have nothing to start from.
        if (best.correlation < 0) break;
        first = false;
        // The next piece starts no earlier than this one ended: end lag 5 with a shift of 3 allows
        // 5 to 8.
        nextLeast = best.endLagWindows;
        nextMost = best.endLagWindows + maxShiftWindows;
    }
    if (result.pieces.empty()) return result;
    result.leastCorrelation = result.pieces.front().correlation;
    for (const auto& piece : result.pieces) result.leastCorrelation = std::min(result.leastCorrelation, piece.correlation);
    // The growth of the delay over the whole: a first lag of 2 and a last end lag of 9 give 7.
    result.insertedWindows = result.pieces.back().endLagWindows - result.pieces.front().lagWindows;
    return result;
}

std::string VoiceAnalysis::describe(const Pieces& pieces) {
    std::string text = "pieces (from window: lag, end lag, correlation):";
    for (const auto& piece : pieces.pieces)
        text += fmt::format(" {}: {}, {}, {:.3f};", piece.from, piece.lagWindows, piece.endLagWindows, piece.correlation);
    return text + fmt::format(" inserted {} windows", pieces.insertedWindows);
}

// Counts the longest run of windows where the reference speaks and the output does not. Both
// thresholds are shares of the reference's peak: with a peak of 1000 and fractions 0.2 and 0.05,
// speech starts at 200 and silence lies below 50. An output quieter overall can therefore count as
// silent.
int VoiceAnalysis::longestSilenceInSpeech(const std::vector<double>& reference, const std::vector<double>& output,
                                          int lagWindows, double speechFraction, double silentFraction) {
    const double peak = reference.empty() ? 0 : *std::max_element(reference.begin(), reference.end());
    int longest = 0, run = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const long at = static_cast<long>(i) + lagWindows;
        const bool speech = reference[i] >= speechFraction * peak;
        // Windows outside the output count as silent, so a recording cut short shows up as a long
        // run.
        const bool silent = at < 0 || at >= static_cast<long>(output.size()) || output[size_t(at)] < silentFraction * peak;
        // A pause in the reference also ends the run, so gaps on either side of it are not added
        // together.
        run = speech && silent ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace tovik::testnet
