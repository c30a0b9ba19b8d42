// A client program sends a picture through the testnet program, driven through its
// control: the thumbnail and the full picture reach the media server by way of the
// supernode, each step reported as an event.
#include "drivers/ControlledProgram.h"
#include "drivers/SourceFolders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>

namespace tovik::test {
namespace {

TEST(TestnetPictures, APictureToAListedUserIsUploadedThroughTheSupernode) {
    TestnetProgram testnet;
    ASSERT_EQ(testnet.ready().value("event", ""), "ready") << testnet.log();
    ClientProgram ann("ann", testnet.resources());
    ASSERT_EQ(ann.registerAndSignIn("ann"), "");

    const std::string file = test::fixturesFolder().string() + "/media/pictures/grey.png";
    EXPECT_FALSE(ok(ann.send({{"op", "picture"}, {"user", "nobody"}, {"file", file}}))) << "not in the list";
    EXPECT_FALSE(ok(ann.send({{"op", "picture"}, {"user", "echo"}, {"file", "/no/such.png"}})));
    const auto sent = ann.send({{"op", "picture"}, {"user", "echo"}, {"file", file}});
    ASSERT_TRUE(ok(sent)) << sent.dump();
    EXPECT_TRUE(sent.contains("picture") && sent["picture"].is_string()) << "the reply names the picture";
    const auto uploaded = ann.wait("EVENT_IMAGE_MESSAGE");
    ASSERT_FALSE(uploaded.is_null()) << ann.log();
    EXPECT_EQ(uploaded.value("command", ""), "upload_image_thumb");
    EXPECT_EQ(uploaded.value("picture", ""), "pic1") << "the server's id";

    nlohmann::json records;
    for (int i = 0; i < 200; ++i) {
        records = testnet.records();
        if (records["pictureUploads"].size() >= 2) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(records["pictureUploads"], nlohmann::json::array({"upload_image_thumb", "upload_image"}))
        << records.dump();
    EXPECT_FALSE(ok(ann.send({{"op", "review"}, {"picture", "pic1"}}))) << "a verdict must be given";
    EXPECT_TRUE(ok(ann.send({{"op", "quit"}})));
    EXPECT_EQ(ann.finish(), 0) << ann.log();
}

}  // namespace
}  // namespace tovik::test
