// The hub's "message" handler in the background, where the refusal leaves through
// the background task that the application shell starts.
#include "hub/TovikClient.h"

#include "app/TovikAppDelegate.h"
#include "support/Eventually.h"
#include "voice/IncomingVoiceCommandsFixture.h"

#include <gtest/gtest.h>

namespace tovik {
namespace {

using test::IncomingVoiceCommandsTest;

TEST_F(IncomingVoiceCommandsTest, AnUnknownSenderIsRefusedThroughTheBackgroundTaskWhileInTheBackground) {
    TovikAppDelegate::sharedInstance();  // the shell that starts the background task
    hub_->setBackground(true);
    dispatch("eve", message(50), bobPair_.get());
    // The refusal leaves from a background task, after the handler returned.
    ASSERT_TRUE(test::eventually([&] { return !replyOf(*connection_).is_null(); }));
    EXPECT_EQ(replyOf(*connection_), error("authorise"));
    hub_->setBackground(false);
}

}  // namespace
}  // namespace tovik
