/*
 * Checks the two halves of gain handling: turning decibels into an integer factor in thousandths,
 * and applying such a factor to 16-bit samples. The factor tests pin rounding and the limits of
 * the range. The sample tests cover truncation, saturation, the plain copy at factor 1000,
 * in-place use and empty input.
 */
#include "audio/Gain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tovik {
namespace {

TEST(GainFactorFromDb, GivesTheTableOfFactors) {
    const struct {
        int32_t gainDb;
        int32_t factor;
    } rows[] = {{-40, 10}, {-20, 100}, {-6, 501}, {-1, 891},  {0, 1000},
                {1, 1122}, {6, 1995},  {12, 3981}, {20, 10000}, {40, 100000}};
    // The factor is 1000 * 10^(dB / 20) rounded to a whole number: -6 dB gives 501.19, so 501.
    for (const auto& row : rows) EXPECT_EQ(gainFactorFromDb(row.gainDb), row.factor) << row.gainDb << " dB";
}

TEST(GainFactorFromDb, SaturatesBeyondTheFactorRange) {
    // 200 dB would be 10^13, far past int32_t, while -200 dB is 10^-7 and rounds to 0, which
    // mutes.
    EXPECT_EQ(gainFactorFromDb(200), INT32_MAX);
    EXPECT_EQ(gainFactorFromDb(-200), 0);
}

TEST(ApplyGain, ScalesTruncatesTowardZeroAndSaturates) {
    const struct {
        int32_t factor;
        int16_t sample;
        int16_t expected;
    } rows[] = {
        {100000, 32767, 32767},   {100000, -32768, -32768}, {10, 999, 9},     {10, -999, -9},
        {2000, 16384, 32767},     {2000, -16384, -32768},   {2000, 16383, 32766}, {1995, 1000, 1995},
        {1995, -3, -5},           {501, 3, 1},              {501, -3, -1},    {0, 12345, 0},
        {100000, 328, 32767},     {100000, -328, -32768},   {1001, 32767, 32767},
    };
    // 1995 * -3 / 1000 is -5.985 and must become -5, where rounding down would give -6. 100000 *
    // 32767 does not fit 32 bits, so those rows also need a wider product.
    for (const auto& row : rows) {
        int16_t out = 0x5555;
        applyGain(&row.sample, &out, 1, row.factor);
        EXPECT_EQ(out, row.expected) << row.sample << " at factor " << row.factor;
    }
}

TEST(ApplyGain, UnityIsABitExactCopy) {
    std::vector<int16_t> in = {0, 1, -1, 32767, -32768, 1234, -4321};
    std::vector<int16_t> out(in.size(), 7);
    applyGain(in.data(), out.data(), static_cast<int32_t>(in.size()), gainFactorFromDb(0));
    EXPECT_EQ(out, in);
}

TEST(ApplyGain, WorksInPlace) {
    for (const int32_t factor : {1000, 1995, 501}) {
        std::vector<int16_t> samples = {100, -200, 300, -400, 20000};
        // The separate-buffer result is taken first, because the second call overwrites its own
        // input.
        std::vector<int16_t> expected(samples.size());
        applyGain(samples.data(), expected.data(), static_cast<int32_t>(samples.size()), factor);
        applyGain(samples.data(), samples.data(), static_cast<int32_t>(samples.size()), factor);
        EXPECT_EQ(samples, expected) << "factor " << factor;
    }
}

TEST(ApplyGain, WritesNothingForNoSamples) {
    for (const int32_t factor : {1000, 2000}) {
        for (const int32_t count : {0, -1}) {
            const int16_t in[2] = {1, 2};
            int16_t out[2] = {9, 9};
            applyGain(in, out, count, factor);
            EXPECT_EQ(out[0], 9) << "count " << count << " factor " << factor;
            EXPECT_EQ(out[1], 9);
        }
    }
}

}  // namespace
}  // namespace tovik
