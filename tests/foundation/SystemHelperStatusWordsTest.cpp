/*
 * Checks that sound types map to localised titles and that sound names map back to type numbers.
 */
#include <gtest/gtest.h>

#include "foundation/SystemHelper.h"

namespace tovik {
namespace {

std::string L(const char* key) { return SystemHelper::localize(key); }

TEST(SystemHelperStatusTest, SoundTitlesAndNames) {
    EXPECT_EQ(SystemHelper::titleForSoundType(0), L("alert_cts"));
    EXPECT_EQ(SystemHelper::titleForSoundType(14), L("alert_new_conversation"));
    // The numbers have a gap at 13, so being within 0 to 14 is not enough to have a title.
    EXPECT_EQ(SystemHelper::titleForSoundType(13), std::nullopt);
    EXPECT_EQ(SystemHelper::titleForSoundType(15), std::nullopt);
    EXPECT_EQ(SystemHelper::titleForSoundType(-1), std::nullopt);
    struct Case {
        const char* name;
        int type;
    };
    // Names match whole and without regard to case; unknown ones give 0, the same as "ptt".
    for (const Case& c : {Case{"PTT_UP", 1}, Case{"ptt", 0}, Case{"call_alert", 5}, Case{"Ptt_Up_Offline", 10},
                          Case{"channel_alert", 11}, Case{"beep", 0}, Case{"", 0}}) {
        EXPECT_EQ(SystemHelper::soundStringToType(c.name), c.type) << c.name;
    }
}

}  // namespace
}  // namespace tovik
