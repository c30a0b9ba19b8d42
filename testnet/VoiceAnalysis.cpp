#include "testnet/VoiceAnalysis.h"

#include <algorithm>
#include <cmath>

namespace tovik::testnet {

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

double correlationAt(const std::vector<double>& reference, const std::vector<double>& output, int lag, size_t least) {
    // Reference window i meets output window i + lag.
    const long from = std::max(0L, -static_cast<long>(lag));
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
    if (varR <= 0 || varO <= 0) return -1;
    return cross / std::sqrt(varR * varO);
}

}  // namespace

VoiceAnalysis::Alignment VoiceAnalysis::align(const std::vector<double>& reference, const std::vector<double>& output,
                                              int maxLag) {
    Alignment best;
    const size_t least = std::max<size_t>(1, reference.size() / 2);
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        const double value = correlationAt(reference, output, lag, least);
        if (value > best.correlation) best = {lag, value};
    }
    return best;
}

int VoiceAnalysis::longestSilenceInSpeech(const std::vector<double>& reference, const std::vector<double>& output,
                                          int lagWindows, double speechFraction, double silentFraction) {
    const double peak = reference.empty() ? 0 : *std::max_element(reference.begin(), reference.end());
    int longest = 0, run = 0;
    for (size_t i = 0; i < reference.size(); ++i) {
        const long at = static_cast<long>(i) + lagWindows;
        const bool speech = reference[i] >= speechFraction * peak;
        const bool silent = at < 0 || at >= static_cast<long>(output.size()) || output[size_t(at)] < silentFraction * peak;
        run = speech && silent ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

}  // namespace tovik::testnet
