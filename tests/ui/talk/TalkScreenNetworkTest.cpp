// The talk screen signed in on the test network in the process: a text alert written
// in the composer reaches bob's side, and a captioned picture taken with the scripted
// camera reaches the media server with the caption in its pixels.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "foundation/StringHelper.h"
#include "testnet/SupernodeCommands.h"
#include "contacts/User.h"
#include "TalkWithBobFixture.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/graphics/Image.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationItem.h"
#include "support/Eventually.h"
#include "testnet/ClientPresence.h"
#include "testnet/ContactPeer.h"
#include "testnet/MediaServer.h"
#include "testnet/PictureUploads.h"
#include "testnet/Supernode.h"
#include "testnet/TestNetwork.h"
#include "testnet/VoicePeer.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/SafeNavigationController.h"
#include "ui/contacts/ContactsViewController.h"
#include "ui/talk/AlertMessageViewController.h"
#include "ui/talk/PictureViewController.h"
#include "ui/talk/TalkViewController.h"

namespace tovik {
namespace {

class TalkScreenNetworkTest : public test::TalkWithBobFixture {
protected:
    void beforeTheTalkScreen() override {
        kit::Permissions::setStatus(kit::Permissions::Kind::Camera, kit::Permissions::Status::Authorized);
    }
};

TEST_F(TalkScreenNetworkTest, AnAlertWrittenInTheComposerReachesTheUser) {
    talk->onButtonCallAlert();
    ui.advance(0.5);
    const auto nav = std::dynamic_pointer_cast<kit::ui::NavigationController>(stack->presentedViewController());
    ASSERT_NE(nav, nullptr);
    const auto composer = std::dynamic_pointer_cast<AlertMessageViewController>(nav->topViewController());
    ASSERT_NE(composer, nullptr);
    ASSERT_TRUE(ui.tap(composer->layout().textMessage));
    ASSERT_TRUE(ui.type("call me back"));
    ui.saveScreen("talk-alert-composer");
    composer->onButtonAlert();
    ui.advance(0.5);
    EXPECT_EQ(stack->presentedViewController(), nullptr) << "the talk screen dismissed the composer";
    EXPECT_TRUE(until([&] {
        for (const auto& request : bobsSide->requests()) {
            if (request.body && request.body->dump().find("call me back") != std::string::npos) return true;
        }
        return false;
    })) << "bob's side got the alert";
}

TEST_F(TalkScreenNetworkTest, ACaptionedCameraPictureReachesTheMediaServerWithTheCaptionInIt) {
    talk->cameraPressed();
    ui.advance(1);
    const auto camera = std::dynamic_pointer_cast<CameraViewController>(stack->topViewController());
    ASSERT_NE(camera, nullptr);
    ui.showCameraFrame(kit::Image::filled({480, 640}, kit::Color::rgb255(0, 160, 0)));
    ASSERT_TRUE(ui.tap(camera->layout().buttonTakePicture));
    ui.advance(0.5);
    const auto preview = std::dynamic_pointer_cast<PictureViewController>(stack->topViewController());
    ASSERT_NE(preview, nullptr);
    preview->onButtonText();
    ASSERT_TRUE(ui.type("GREETINGS FROM ALICE"));
    ASSERT_TRUE(ui.pressReturn());
    ui.pump();
    ui.saveScreen("picture-preview-caption-camera");
    const kit::Rect shown = preview->pictureOnScreen();
    const kit::Rect caption = preview->layout().textViewPhoto->frame();
    preview->onButtonConfirm();
    ui.advance(0.5);
    EXPECT_EQ(stack->topViewController(), talk);

    auto& uploads = ui.network()->pictureUploads();
    ASSERT_TRUE(until([&] {
        for (const auto& upload : uploads.uploads()) {
            if (upload.command == "upload_image") return true;
        }
        return false;
    })) << "the picture was uploaded";
    std::optional<std::vector<uint8_t>> jpeg;
    for (const auto& upload : uploads.uploads()) {
        if (upload.command == "upload_image") jpeg = ui.network()->media().image(upload.uid);
    }
    ASSERT_TRUE(jpeg.has_value());
    const auto picture = kit::Image::decode(*jpeg);
    ASSERT_NE(picture, nullptr);
    const double s = picture->size().height / shown.height();
    const auto inside = picture->pixelAtPoint({4, s * (caption.y() - shown.y()) + 4});
    EXPECT_LT(inside.green, 120) << "the caption's dark band is in the sent picture";
    const auto outside = picture->pixelAtPoint({4, 4});
    EXPECT_GT(outside.green, 140);
}

}  // namespace
}  // namespace tovik

namespace tovik {
namespace {

TEST_F(TalkScreenNetworkTest, ThePasswordTypedInThePromptConnectsTheChannelWithItsHash) {
    const auto list = Tovik::getClient()->getContactList();
    auto club = Channel::initWithName("club");
    ASSERT_TRUE(list->add(club));
    club = list->getChannel("club");
    club->setInvalidPassword(true);
    talk->switchContact(club);
    ui.pump();
    talk->onPowerButton();
    ASSERT_NE(talk->alertPrompt(), nullptr);
    ASSERT_TRUE(ui.type("opensesame"));
    ASSERT_TRUE(ui.pressReturn());
    const std::string expected = StringHelper::md5hex(StringHelper::md5hex("opensesame") + "ALICE");
    EXPECT_TRUE(until([&] {
        const auto channels = ui.network()->commands().channels();
        const auto found = channels.find("club");
        return found != channels.end() && found->second == expected;
    })) << "the supernode holds the channel with the password's hash";
    EXPECT_EQ(talk->alertPrompt(), nullptr);
}

}  // namespace
}  // namespace tovik
