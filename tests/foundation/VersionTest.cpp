/*
 * Holds the version text to the build's TOVIK_VERSION, also under concurrent reads, and switches
 * the edition flag both ways.
 */
#include "foundation/Version.h"

#include <gtest/gtest.h>

#include <thread>

namespace tovik {
namespace {

TEST(VersionTest, IsTheBuildVersion) {
    EXPECT_EQ(Version::getAppVersion(), TOVIK_VERSION);
    EXPECT_EQ(Version::getAppVersionRead(), TOVIK_VERSION);
    EXPECT_EQ(Version::getAppVersion(), TOVIK_VERSION);
}

TEST(VersionTest, VersionTextIsReadWholeWhileReplaced) {
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i) Version::getAppVersionRead();
    });
    // The text is the same before and after each replacement, so a mismatch here means a partly
    // written string.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(Version::getAppVersion(), TOVIK_VERSION);
    writer.join();
}

TEST(VersionTest, EditionFlag) {
    EXPECT_FALSE(Version::isMesh());
    Version::setMesh(true);
    EXPECT_TRUE(Version::isMesh());
    // Puts the process-wide flag back to the value the test expects at its start.
    Version::setMesh(false);
    EXPECT_FALSE(Version::isMesh());
}

}  // namespace
}  // namespace tovik
