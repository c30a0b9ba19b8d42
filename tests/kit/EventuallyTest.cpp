// The tests' one real-time wait: a bound against hanging, which costs nothing
// when the condition already holds.
#include "support/Eventually.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(Eventually, AConditionThatHoldsIsAnsweredAtOnceAfterOneLook) {
    int looks = 0;
    EXPECT_TRUE(test::eventually([&] { return ++looks > 0; }));
    EXPECT_EQ(looks, 1);  // it sleeps only after a look that fails
}

TEST(Eventually, AConditionThatComesTrueEndsTheWait) {
    int looks = 0;
    EXPECT_TRUE(test::eventually([&] { return ++looks == 3; }));
    EXPECT_EQ(looks, 3);
}

TEST(Eventually, AConditionThatNeverHoldsIsFalseOnceTheBoundHasPassed) {
    int looks = 0;
    EXPECT_FALSE(test::eventually([&] { return ++looks < 0; }, 0.01));
    EXPECT_GE(looks, 2);  // the last answer is a look made after the bound
}

}  // namespace
}  // namespace tovik
