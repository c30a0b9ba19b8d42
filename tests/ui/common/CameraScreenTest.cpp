// The camera screen on scripted cameras and frames: the camera it picks, one capture
// per press, the flash cycle, the zoom limits, the preview's answers and the way back,
// the album, the library's access question and a failed capture.
#include <gtest/gtest.h>

#include "config/TovikConfig.h"
#include "contacts/User.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/camera/CameraFrames.h"
#include "kit/camera/CapturePreviewView.h"
#include "kit/camera/CaptureDevice.h"
#include "kit/graphics/Image.h"
#include "kit/media/PhotoLibrary.h"
#include "kit/permissions/Permissions.h"
#include "kit/ui/Button.h"
#include "kit/ui/DeviceOrientation.h"
#include "kit/ui/ImagePickerController.h"
#include "media/ImageMessage.h"
#include "support/SignedInHub.h"
#include "ui/common/CameraViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {
namespace {

class Opener : public kit::ui::ViewController, public CameraViewControllerDelegate {
public:
    void cameraViewController(CameraViewController&, std::shared_ptr<const kit::Image> image) override {
        ++answers;
        EXPECT_EQ(image, nullptr);
    }
    int answers = 0;
};

using Features = kit::CaptureDevice::Features;
using Position = kit::CaptureDevice::Position;

Features scripted(Position position, bool flash) {
    Features features;
    features.position = position;
    features.hasFlash = flash;
    return features;
}

class CameraScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::markSignedIn(*Tovik::getClient()));
        kit::Permissions::setStatus(kit::Permissions::Kind::Camera, kit::Permissions::Status::Authorized);
        kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::Authorized);
        bob->setStatus(ContactStatusOnline);
        kit::CaptureDevice::setCameras({scripted(Position::Back, true), scripted(Position::Front, false)});
        stack = SafeNavigationController::initWithRootViewController(opener);
        ui.setRootViewController(stack);
        ui.pump();
    }
    std::shared_ptr<CameraViewController> open() {
        camera = CameraViewController::initWithContact(bob);
        camera->delegate = opener;
        stack->pushViewController(camera, false);
        ui.advance(0.5);
        return camera;
    }
    void shoot() {
        ui.showCameraFrame(kit::Image::filled({480, 640}, kit::Color::rgb255(200, 40, 40)));
        ASSERT_TRUE(ui.tap(camera->layout().buttonTakePicture));
        ui.advance(0.5);
    }
    static std::shared_ptr<kit::ui::View> preview(const std::shared_ptr<CameraViewController>& screen) {
        return screen->layout().viewPreview;
    }
    std::shared_ptr<PictureViewController> preview() const {
        return std::dynamic_pointer_cast<PictureViewController>(stack->topViewController());
    }

    test::UiHarness ui;
    std::shared_ptr<User> bob = User::initWithName("bob");
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<SafeNavigationController> stack;
    std::shared_ptr<CameraViewController> camera;
};

TEST_F(CameraScreenTest, WithoutAFrontCameraTheBackOneIsUsedAndTheFlipHidden) {
    kit::CaptureDevice::setCameras({scripted(Position::Back, true)});
    TovikConfig::get()->setCameraPosition(2);
    open();
    EXPECT_EQ(camera->cameraPosition(), 1);
    EXPECT_TRUE(camera->layout().buttonSwitchCamera->hidden);
    ui.saveScreen("camera");
}

TEST_F(CameraScreenTest, TwoPressesOrTheVolumeKeyDuringACaptureTakeOnePicture) {
    open();
    ui.showCameraFrame(kit::Image::filled({480, 640}, kit::Color::rgb255(200, 40, 40)));
    camera->onButtonTakePicture();
    camera->onButtonTakePicture();
    ui.volumeUp();
    ui.advance(0.5);
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(stack->viewControllers().size(), 3u) << "one preview";
    EXPECT_EQ(preview()->imageMessage()->contact(), bob);
    EXPECT_TRUE(preview()->viewerOnly) << "a portrait shot";
}

TEST_F(CameraScreenTest, TheFlashCyclesOffOnAutoWithItsAccessibilityValue) {
    open();
    ASSERT_FALSE(camera->layout().buttonFlash->hidden);
    const auto back = kit::CaptureDevice::deviceAt(Position::Back);
    struct Step {
        const char* value;
        kit::CaptureDevice::FlashMode mode;
    };
    const Step steps[] = {{"label_on", kit::CaptureDevice::FlashMode::On},
                          {"label_automatic", kit::CaptureDevice::FlashMode::Auto},
                          {"label_off", kit::CaptureDevice::FlashMode::Off}};
    for (const auto& step : steps) {
        ASSERT_TRUE(ui.tap(camera->layout().buttonFlash));
        EXPECT_EQ(camera->layout().buttonFlash->accessibilityValue, SystemHelper::localize(step.value));
        EXPECT_EQ(back->flashMode(), step.mode);
    }
}

TEST_F(CameraScreenTest, APinchZoomsBetweenOneAndTheCamerasMaximumAndOnlyOnThePreview) {
    open();
    ui.pinch(camera->layout().viewBottom, 3);
    EXPECT_EQ(camera->effectiveScale(), 1) << "outside the preview";
    struct Case {
        double pinch;
        double scale;
    };
    const Case cases[] = {{2, 2}, {10, 4}, {0.01, 1}};
    for (const auto& c : cases) {
        ui.pinch(preview(camera), c.pinch);
        EXPECT_DOUBLE_EQ(camera->effectiveScale(), c.scale) << c.pinch;
        // The next pinch starts from here: back to 1 for the table's own factors.
        ui.pinch(preview(camera), 1 / camera->effectiveScale());
    }
}

TEST_F(CameraScreenTest, RetakeShowsTheCameraAgainWithAWorkingShutter) {
    open();
    shoot();
    ASSERT_NE(preview(), nullptr);
    preview()->onButtonRetake();
    ui.advance(0.5);
    EXPECT_EQ(stack->topViewController(), camera);
    EXPECT_TRUE(camera->layout().buttonTakePicture->enabled);
    EXPECT_FALSE(camera->processingImage());
}

TEST_F(CameraScreenTest, UsedReturnsByTheStacksDepthAndOnlyACameraPictureGoesToTheAlbum) {
    TovikConfig::get()->setSaveImagesToLibrary(true);
    const size_t before = kit::PhotoLibrary::assets().size();
    open();
    shoot();
    ASSERT_NE(preview(), nullptr);
    preview()->onButtonConfirm();
    ui.advance(1);
    EXPECT_EQ(kit::PhotoLibrary::assets().size(), before + 1) << "a camera shot is kept";
    EXPECT_EQ(opener->answers, 1) << "three screens: the opener is told";
    EXPECT_EQ(stack->topViewController(), camera) << "the opener removes the camera itself";

    // Four screens: straight back to the screen under the camera, nobody told.
    stack->popViewControllerAnimated(false);
    const auto middle = std::make_shared<kit::ui::ViewController>();
    stack->pushViewController(middle, false);
    open();
    camera->onButtonPhotos();
    ui.advance(0.5);
    const auto picked = kit::PhotoLibrary::assets();
    ASSERT_FALSE(picked.empty());
    ASSERT_TRUE(ui.pickPhoto(picked.front().path.filename().string()));
    ui.advance(0.5);
    ASSERT_NE(preview(), nullptr);
    EXPECT_TRUE(preview()->layout().buttonRetake->hidden) << "a library picture";
    preview()->onButtonConfirm();
    ui.advance(1);
    EXPECT_EQ(stack->topViewController(), middle);
    EXPECT_EQ(opener->answers, 1);
    EXPECT_EQ(kit::PhotoLibrary::assets().size(), before + 1) << "a library pick is not written again";
}

TEST_F(CameraScreenTest, TheLibraryOpensOnceItsAccessIsGranted) {
    kit::Permissions::setStatus(kit::Permissions::Kind::PhotoLibrary, kit::Permissions::Status::NotDetermined);
    open();
    camera->onButtonPhotos();
    ui.pump();
    EXPECT_EQ(stack->presentedViewController(), nullptr);
    EXPECT_EQ(kit::Permissions::answer(kit::Permissions::Kind::PhotoLibrary, true), 1);
    ui.advance(0.5);
    EXPECT_NE(std::dynamic_pointer_cast<kit::ui::ImagePickerController>(stack->presentedViewController()), nullptr);
}

TEST_F(CameraScreenTest, LandscapeIsRememberedOneWayAndCapturedTheOther) {
    open();
    struct Row {
        int device;
        int remembered;
        int captured;
    };
    // Face up (5) keeps what was remembered before: landscape right's 3.
    const Row rows[] = {{1, 1, 1}, {2, 2, 2}, {3, 4, 3}, {4, 3, 4}, {5, 3, 3}, {0, 1, 1}, {6, 1, 1}};
    for (const auto& row : rows) {
        kit::ui::DeviceOrientation::setOrientation(row.device);
        camera->orientationChanged();
        EXPECT_EQ(camera->lastOrientation(), row.remembered) << row.device;
        EXPECT_EQ(camera->captureOrientation(), row.captured) << row.device;
    }
}

TEST_F(CameraScreenTest, AFailedCaptureLeavesTheShutterWorking) {
    open();
    kit::CameraFrames::clear();
    ui.pump();
    camera->onButtonTakePicture();
    ui.advance(0.5);
    ASSERT_NE(ui.visibleAlert(), nullptr) << "the failure is shown";
    EXPECT_FALSE(camera->processingImage());
    EXPECT_TRUE(camera->layout().buttonTakePicture->enabled);
    ASSERT_TRUE(ui.tapAlertButton(SystemHelper::localize("button_dismiss")));
    shoot();
    EXPECT_NE(preview(), nullptr) << "the next press takes the picture";
}

}  // namespace
}  // namespace tovik
