#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tovik::test {

// The normalised correlation of reference with output shifted by lag samples
// (a negative lag: output runs ahead of the reference), over reference[from, to).
inline double correlationAt(const std::vector<int16_t>& reference, const std::vector<int16_t>& output, long lag,
                            long from = 0, long to = -1) {
    if (to < 0) to = long(reference.size());
    double cross = 0, energyIn = 0, energyOut = 0;
    for (long i = std::max(from, -lag); i < to && i + lag < long(output.size()); ++i) {
        const double a = reference[size_t(i)];
        const double b = output[size_t(i + lag)];
        cross += a * b;
        energyIn += a * a;
        energyOut += b * b;
    }
    return energyIn > 0 && energyOut > 0 ? cross / std::sqrt(energyIn * energyOut) : 0;
}

// Where the loudest stretch of window samples starts.
inline long loudestStretch(const std::vector<int16_t>& samples, long window) {
    long loudest = 0;
    double most = -1;
    for (long from = 0; from + window <= long(samples.size()); from += window / 2) {
        double energy = 0;
        for (long i = from; i < from + window; ++i) energy += double(samples[size_t(i)]) * samples[size_t(i)];
        if (energy > most) {
            most = energy;
            loudest = from;
        }
    }
    return loudest;
}

// The whole signal's correlation at the shift (up to maxLag samples either way:
// codec delays, and frames an encoder left out) that best aligns the loudest
// stretch of window samples; the shift is searched in steps of step samples first.
inline double alignedCorrelation(const std::vector<int16_t>& reference, const std::vector<int16_t>& output,
                                 long maxLag, long window, long step = 1) {
    const long from = loudestStretch(reference, window);
    long bestLag = 0;
    double best = -2;
    const auto tryLags = [&](long first, long last, long by) {
        for (long lag = first; lag <= last; lag += by) {
            const double correlation = correlationAt(reference, output, lag, from, from + window);
            if (correlation > best) {
                best = correlation;
                bestLag = lag;
            }
        }
    };
    tryLags(-maxLag, maxLag, step);
    tryLags(bestLag - step, bestLag + step, 1);
    return correlationAt(reference, output, bestLag);
}

// Mean squared difference of two equally long stretches.
inline double meanSquaredError(const int16_t* a, const int16_t* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return count ? sum / double(count) : 0;
}

}  // namespace tovik::test
