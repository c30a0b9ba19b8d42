#include <gtest/gtest.h>

#include "kit/clock/Clock.h"
#include "media/CallAlertFilter.h"

namespace tovik {
namespace {

class CallAlertFilterTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Clock::useManualTime(1800000000); }
    static double now() { return kit::Clock::nowSinceReferenceDate(); }
    bool ask(const std::string& user, const std::string& text, int32_t id, const std::string& author = "") {
        return filter.isAlertNew(user, author, text, now(), id, true, false);
    }
    CallAlertFilter filter{5};
};

TEST_F(CallAlertFilterTest, RepeatsWithinTheWindowAreCaughtAndOthersPass) {
    struct Step {
        const char* what;
        double advance;
        std::string user, author, text;
        int32_t id;
        bool isNew;
    } steps[] = {
        {"first", 0, "bob", "", "hi", 7, true},
        {"same id and text", 1, "BOB", "", "hi", 7, false},
        {"another id", 0, "bob", "", "hi", 8, true},
        {"same id, other text", 0, "bob", "", "ho", 7, true},
        {"another author", 0, "bob", "ann", "hi", 7, true},
        {"no id, first", 0, "kim", "", "yo", 0, true},
        {"no id, within 5 s", 4, "kim", "", "yo", 0, false},
        {"no id, text is case-sensitive", 0, "kim", "", "YO", 0, true},
        {"no id, one side", 0, "kim", "", "yo", 3, false},
    };
    for (const Step& s : steps) {
        kit::Clock::advance(s.advance);
        EXPECT_EQ(filter.isAlertNew(s.user, s.author, s.text, now(), s.id, true, false), s.isNew) << s.what;
    }
}

TEST_F(CallAlertFilterTest, WithoutIdsTheSecondIsHandledOnceTheWindowPassed) {
    EXPECT_TRUE(ask("kim", "yo", 0));
    kit::Clock::advance(5.5);
    EXPECT_TRUE(ask("kim", "yo", 0));
}

TEST_F(CallAlertFilterTest, TheSweepFollowsTheLookupSoAnExpiredIdStillMatchesOnce) {
    EXPECT_TRUE(ask("bob", "hi", 7));
    kit::Clock::advance(60);
    EXPECT_FALSE(ask("bob", "hi", 7)) << "ids compare without time; the sweep comes after";
    EXPECT_EQ(filter.size(), 0u);
    EXPECT_TRUE(ask("bob", "hi", 7));
}

// Equal texts without ids are "the same" within a window, which is no equivalence:
// with entries at 0 s and 8 s, a probe at 4 s matches both, yet they differ. A sorted
// search could miss the match; the walk finds it.
TEST_F(CallAlertFilterTest, AProbeBetweenTwoEntriesMatchesThoughTheyDiffer) {
    CallAlertFilter wide(10);
    const double t0 = now();
    EXPECT_TRUE(wide.isAlertNew("kim", "", "yo", t0, 0, true, false));
    EXPECT_TRUE(wide.isAlertNew("kim", "", "yo", t0 + 11, 0, true, false));
    EXPECT_TRUE(wide.isAlertNew("kim", "", "a", t0 + 11, 0, true, false));
    EXPECT_TRUE(wide.isAlertNew("kim", "", "zz", t0 + 11, 0, true, false));
    EXPECT_FALSE(wide.isAlertNew("kim", "", "yo", t0 + 5, 0, false, false));
    EXPECT_FALSE(wide.isAlertNew("kim", "", "yo", t0 + 20, 0, false, false));
    EXPECT_TRUE(wide.isAlertNew("kim", "", "yo", t0 + 22, 0, false, false));
}

TEST_F(CallAlertFilterTest, ForgetRemovesTheMatchAndWithoutRememberNothingIsKept) {
    EXPECT_TRUE(filter.isAlertNew("bob", "", "hi", now(), 7, false, true));
    EXPECT_EQ(filter.size(), 0u);
    EXPECT_TRUE(ask("bob", "hi", 7));
    EXPECT_FALSE(filter.isAlertNew("bob", "", "hi", now(), 7, false, true));
    EXPECT_EQ(filter.size(), 0u);
    EXPECT_TRUE(ask("bob", "hi", 7));
    filter.reset();
    EXPECT_TRUE(ask("bob", "hi", 7));
}

TEST(CallAlertFilterEntry, TheWindowIsKeptPositiveAndDecidesObsolescence) {
    kit::Clock::useManualTime(1800000000);
    CallAlertFilterEntry entry(kit::Clock::nowSinceReferenceDate(), "bob", "", "hi", 0, -5);
    EXPECT_EQ(entry.timeout, 5);
    kit::Clock::advance(5);
    EXPECT_FALSE(entry.isObsolete());
    kit::Clock::advance(0.5);
    EXPECT_TRUE(entry.isObsolete());
    entry.reset();
    EXPECT_TRUE(entry.username.empty());
    EXPECT_EQ(entry.timeout, 0);
}

}  // namespace
}  // namespace tovik
