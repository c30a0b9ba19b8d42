/*
 * Checks that custom values are replaced by key, and that the usage log has a fixed length. The
 * reporter is reached through static calls, so the empty identifier expected below needs a process
 * where nobody has set one yet.
 */
#include <gtest/gtest.h>

#include "kit/crash/CrashReporter.h"

namespace tovik::kit::crash {
namespace {

TEST(CrashReporterTest, KeepsValuesIdentifierAndTheLatestUsageEvents) {
    CrashReporter::setCustomValue("Language", "en");
    CrashReporter::setCustomValue("QDID", "d1");
    CrashReporter::setCustomValue("Language", "de");
    EXPECT_EQ(CrashReporter::customValues(), (CrashReporter::Attributes{{"Language", "de"}, {"QDID", "d1"}}));
    EXPECT_EQ(CrashReporter::userIdentifier(), "");
    CrashReporter::setUserIdentifier("ann@net");
    EXPECT_EQ(CrashReporter::userIdentifier(), "ann@net");

    CrashReporter::logSignUp("first", true, {{"k", "v"}});
    // The sign-up and these logins make one event too many, so the sign-up falls out and login 0,
    // a success, comes first. The last one is a failure only while kKeptUsageEvents is even.
    for (size_t i = 0; i < CrashReporter::kKeptUsageEvents; ++i) CrashReporter::logLogin("Tovik", i % 2 == 0);
    const auto kept = CrashReporter::usageEvents();
    ASSERT_EQ(kept.size(), CrashReporter::kKeptUsageEvents);  // the oldest went
    EXPECT_EQ(kept.front().kind, CrashReporter::UsageEvent::Kind::Login);
    EXPECT_TRUE(kept.front().success);
    EXPECT_FALSE(kept.back().success);
}

}  // namespace
}  // namespace tovik::kit::crash
