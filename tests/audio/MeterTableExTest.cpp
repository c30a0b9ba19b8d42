/*
 * Checks that a level in decibels maps to a meter position held between 0 and 1, and that no table
 * is made for a minimum of 0 dB or above or for a single step.
 */
#include "audio/MeterTableEx.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(MeterTableExTest, DefaultTableValues) {
    const MeterTableEx table;
    const std::vector<std::pair<float, float>> values = {
        {+3.0f, 1.0f}, {0.0f, 1.0f}, {-1.0f, 0.955f}, {-6.0f, 0.716f}, {-20.0f, 0.319f},
        {-40.0f, 0.100f}, {-60.0f, 0.030f}, {-80.0f, 0.0f}, {-80.1f, 0.0f}, {-100.0f, 0.0f}};
    // The positions are written to three decimals, so the tolerance has to be wider than their
    // rounding.
    for (const auto& [decibels, position] : values) EXPECT_NEAR(table.valueAt(decibels), position, 0.0015) << decibels;
}

TEST(MeterTableExTest, RefusesParametersWithoutATable) {
    EXPECT_EQ(MeterTableEx::initWithMinDecibels(0.0f, 400, 2.0f), nullptr);
    EXPECT_EQ(MeterTableEx::initWithMinDecibels(10.0f, 400, 2.0f), nullptr);
    EXPECT_EQ(MeterTableEx::initWithMinDecibels(-60.0f, 1, 2.0f), nullptr);
    const auto linear = MeterTableEx::initWithMinDecibels(-60.0f, 2, 1.0f);
    // Stops the test here, as the next line dereferences the pointer.
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->valueAt(-59.0f), 1.0f) << "two steps: everything above the minimum is the top step";
}

}  // namespace
}  // namespace tovik
