/*
 * Checks text measuring by relations between results rather than fixed widths, which depend on the
 * installed fonts.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/SystemHelper.h"

namespace tovik {
namespace {

using kit::Size;

TEST(SystemHelperLayoutTest, MeasuresAreRoundedUpAndLimitedInHeight) {
    kit::Font font = kit::Font::systemFont(17);
    EXPECT_EQ(SystemHelper::sizeWithFont(std::nullopt, font, {100, 100}), (Size{}));
    EXPECT_EQ(SystemHelper::sizeWithFont(std::string(), font, {100, 100}), (Size{}));
    Size one = SystemHelper::sizeWithFont(std::string("Hello"), font, {200, 100});
    EXPECT_EQ(one.width, std::ceil(one.width));
    EXPECT_EQ(one.height, std::ceil(one.height));
    EXPECT_GT(one.width, 0);
    // The height limit is applied after rounding up, so 7.5 comes back unrounded.
    EXPECT_EQ(SystemHelper::sizeWithFont(std::string("Hello"), font, {200, 7.5}).height, 7.5);
    std::string text = "a longer text that wraps over several lines";
    Size wrapped = SystemHelper::sizeWithFont(text, font, {80, 1000});
    Size single = SystemHelper::sizeWithFontNoWrap(text, font, {80, 1000});
    EXPECT_LE(wrapped.width, 80);
    // More than twice the height of a single line proves that the text wrapped onto several.
    EXPECT_GT(wrapped.height, 2 * single.height);
    EXPECT_EQ(SystemHelper::sizeWithFont2(text, font, {80, 1000}), single);
    EXPECT_LE(SystemHelper::getLabelWidth(std::string("a long text, much longer than sixty points"), 17), 60);
    // 12 times 1.164 is 13.968, rounded up to 14.
    EXPECT_EQ(SystemHelper::getLabelSize(std::string("Hi"), 12, 200).height, std::ceil(12 * 1.164));
}

}  // namespace
}  // namespace tovik
