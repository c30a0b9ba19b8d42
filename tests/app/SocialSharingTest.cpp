#include "app/SocialSharing.h"
#include "kit/runloop/RunLoop.h"
#include "kit/social/SocialNetwork.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using Script = kit::SocialNetwork::Script;

// No share dialog, so that a share goes out as a feed post.
Script withoutDialog(std::optional<std::string> permissionError = std::nullopt,
                     std::optional<std::string> graphError = std::nullopt) {
    Script script;
    script.shareDialogAvailable = false;
    script.permissionError = std::move(permissionError);
    script.graphError = std::move(graphError);
    return script;
}

class SocialSharingTest : public ::testing::Test {
protected:
    void SetUp() override { sharing.setFinishedReporter([this] { ++finished; }); }
    void share(Script script, bool open, bool granted) {
        kit::SocialNetwork::shared().setScript(script);
        if (open) kit::SocialNetwork::shared().openActiveSession(true, nullptr);
        if (granted) kit::SocialNetwork::shared().requestPublishPermission(SocialSharing::kPublishPermission, nullptr);
        kit::RunLoop::main()->runUntilIdle();
        sharing.feedDialogButtonClicked({{"link", "http://share.example/s/1"}, {"caption", "Hike"}, {"name", "walk"}});
        kit::RunLoop::main()->runUntilIdle();
    }
    SocialSharing sharing;
    int finished = 0;
};

TEST_F(SocialSharingTest, TheShareDialogTakesTheCaptionAndTheLink) {
    share({}, true, false);
    const auto dialogs = kit::SocialNetwork::shared().dialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Hike");
    EXPECT_EQ(dialogs[0].urls, std::vector<std::string>{"http://share.example/s/1"});
    EXPECT_TRUE(kit::SocialNetwork::shared().posts().empty());
}

TEST_F(SocialSharingTest, WithPermissionGrantedTheFeedPostReportsItsEndOnce) {
    share(withoutDialog(), true, true);
    const auto posts = kit::SocialNetwork::shared().posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].path, "me/feed");
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_FALSE(posts[0].parameters.contains("caption"));
    EXPECT_EQ(posts[0].parameters["name"], "walk");
    EXPECT_EQ(finished, 1);
}

TEST_F(SocialSharingTest, EachWayAShareEndsIsReportedOnce) {
    const struct {
        const char* what;
        Script script;
        bool open;
        size_t posts;
        int finished;
    } cases[] = {
        {"permission asked and granted", withoutDialog(), true, 1, 1},
        {"permission refused", withoutDialog("denied"), true, 0, 1},
        {"the post fails", withoutDialog(std::nullopt, "rate limited"), true, 1, 1},
        {"no session: it is opened again, nothing reported", withoutDialog(), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::SocialNetwork::shared().close();
        const size_t postsBefore = kit::SocialNetwork::shared().posts().size();
        finished = 0;
        share(c.script, c.open, false);
        EXPECT_EQ(kit::SocialNetwork::shared().posts().size() - postsBefore, c.posts);
        EXPECT_EQ(finished, c.finished);
    }
}

}  // namespace
}  // namespace tovik
