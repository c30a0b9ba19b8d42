/*
 * Checks how the server's on and off bits turn into the hub's feature flags, and which lines the
 * hub logs for the status of history items and pictures. Both tests use a hub that is never
 * started.
 */
#include "history/HistoryItemKind.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

TEST(HubUtility, FeatureFlagsFollowTheServersOnAndOffBits) {
    struct Step {
        int64_t on, off, flags;
        bool changed;
    };
    // Applied in order on one hub: each starts again from 223.
    const std::vector<Step> steps = {
        {0, 0, 219, true}, {0, 0, 219, false}, {4, 0, 223, true}, {4, 0, 223, false},
        {4, 128, 95, true}, {~int64_t{0}, 0, 223, true}, {0, ~int64_t{0}, 91, true},
    };
    TovikClient hub;
    EXPECT_TRUE(hub.getPhoneVerificationEnabled());
    EXPECT_TRUE(hub.getAhHocConversationsEnabled());
    // Bit 4 needs an on bit: without it 223 becomes 219. An off bit of 128 leaves 95. All bits on
    // still gives 223, so nothing beyond it is added; all bits off gives 91, so only 4 and 128 can
    // go. The result tells whether the flags differ from the previous step's.
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        EXPECT_EQ(hub.updateFeatureFlags(step.on, step.off), step.changed) << i;
        EXPECT_EQ(hub.getFeatureFlags(), step.flags) << i;
        EXPECT_EQ(hub.getAhHocConversationsEnabled(), (step.flags & 4) != 0) << i;
        EXPECT_EQ(hub.getPhoneVerificationEnabled(), (step.flags & 128) != 0) << i;
    }
}

TEST(HubUtility, StatusLinesNameTheKindAndShowNewPictures) {
    TovikClient hub;
    kit::log::Capture capture;
    hub.logHistoryStatus(HistoryItemKindAudioOut, "m1", "sent", false, false);
    hub.logHistoryStatus(HistoryItemKindAlert, "a1", "failed", true, true);
    hub.logImageStatus("", "uploading", false, false);
    // Logs nothing: four calls, but three lines expected below.
    hub.logHistoryStatus(HistoryItemKindBlock, "b1", "ignored", false, false);
    std::vector<std::string> lines;
    for (const auto& text : capture.texts())
        if (text.rfind("[QC] log", 0) == 0) lines.push_back(text);
    EXPECT_EQ(lines, (std::vector<std::string>{"[QC] logAudioStatus: (Voice) Audio [m1] sent",
                                              "[QC] logAlertStatus: ERROR (Alert) retry [a1] failed",
                                              "[QC] logImageStatus: (IMAGE) Image [<new>] uploading"}));
}

}  // namespace
}  // namespace tovik
