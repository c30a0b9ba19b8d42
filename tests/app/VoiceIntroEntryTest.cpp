#include <gtest/gtest.h>

#include "hub/VoiceIntroEntry.h"

namespace tovik {
namespace {

TEST(VoiceIntroEntryTest, SameChannelIgnoringCaseAndNeverWithoutAName) {
    const auto news = VoiceIntroEntry::initWithName("News");
    EXPECT_FALSE(news->played());
    EXPECT_EQ(news->voiceMessage(), std::nullopt);
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {{"News", "nEWS", true}, {"News", "News2", false}, {"", "", false}, {"Straße", "STRASSE", true}};
    for (const auto& c : cases) {
        VoiceIntroEntry a(c.a), b(c.b);
        EXPECT_EQ(a.isEqual(b), c.equal) << c.a << " " << c.b;
        if (c.equal) {
            EXPECT_EQ(a.hash(), b.hash()) << c.a;
        }
    }
    EXPECT_TRUE(VoiceIntroEntry::orderedBefore(VoiceIntroEntry::initWithName("alpha"), news));
    EXPECT_FALSE(VoiceIntroEntry::orderedBefore(news, VoiceIntroEntry::initWithName("NEWS")));
}

}  // namespace
}  // namespace tovik
