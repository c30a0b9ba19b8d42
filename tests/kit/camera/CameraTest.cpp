/*
 * Checks QR codes and the camera classes without a real camera. CameraFrames::show() supplies the
 * picture the camera sees; a running CaptureSession with a camera input passes it on to a preview,
 * a still image output or a QrCodeReader. Still pictures and scan results arrive through the main
 * run loop, so a test calls pump() before it looks at them. Cameras, frames and permissions are
 * shared by the whole process, and the fixture resets them before each capture test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/camera/CameraFrames.h"
#include "kit/camera/CapturePreviewView.h"
#include "kit/camera/CaptureSession.h"
#include "kit/camera/QrCode.h"
#include "kit/camera/QrCodeReader.h"
#include "kit/graphics/ImageContext.h"
#include "kit/permissions/Permissions.h"
#include "kit/runloop/RunLoop.h"

namespace tovik::kit {
namespace {

void pump() { RunLoop::main()->runUntilIdle(); }

// A picture of the size with the QR code of the text at the rectangle.
std::shared_ptr<Image> pictureWithCode(Size size, const std::string& text, Rect at) {
    // Scale 1 makes points and pixels the same, so the rectangles in the tests can be read as
    // pixel positions.
    ImageContext context(size, true, 1);
    context.fillRect({{0, 0}, size}, Color::grayColor());
    auto code = QrCode::encode(text, at.size, 1);
    // ASSERT_NE cannot be used in a function that returns a value, so a failed encode is reported
    // here and the test below keeps it from being dereferenced.
    EXPECT_NE(code, nullptr);
    // Drawn at the code's own size, which may be less than the one asked for: stretching it to the
    // rectangle would blur the edges of its modules.
    if (code) context.drawImage(*code, {at.origin, code->size()});
    return context.takeImage();
}

// Red in the middle quarter, blue around it.
std::shared_ptr<Image> target() {
    // The red square spans 20 to 60 in both directions, so it is exactly what a zoom by 2 leaves
    // of the 80 pixels.
    ImageContext context({80, 80}, true, 1);
    context.fillRect({0, 0, 80, 80}, Color::blueColor());
    context.fillRect({20, 20, 40, 40}, Color::redColor());
    return context.takeImage();
}

// The session takes up the latest frame even when that was shown before it existed; the still
// picture test relies on this.
std::shared_ptr<CaptureSession> runningSession(const std::shared_ptr<StillImageOutput>& output = nullptr) {
    auto session = std::make_shared<CaptureSession>();
    session->addInput(CaptureDevice::deviceAt(CaptureDevice::Position::Back));
    if (output) session->addOutput(output);
    session->startRunning();
    return session;
}

TEST(QrCodeTest, WrittenCodesReadBack) {
    const std::string texts[] = {
        "http://web.example/users/s?name=abc",
        "http://web.example/channels/s?name=Caf%C3%A9%20Z%C3%BCrich&x=1",
        "Grüße, 日本語",
        std::string(300, 'a'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        // 200 points at scale 1.5 allow 300 pixels. The code may come out smaller, but it must
        // stay square.
        auto code = QrCode::encode(text, {200, 200}, 1.5);
        ASSERT_NE(code, nullptr);
        EXPECT_LE(code->pixelWidth(), 300);
        EXPECT_EQ(code->pixelWidth(), code->pixelHeight());
        EXPECT_EQ(QrCode::decode(*code), std::vector<std::string>{text});
    }
}

// A code kept clear of a bar along the picture's lower edge: the picture keeps its
// size, and the code with its quiet zone reads back from the part above the band.
TEST(QrCodeTest, ACodeAboveABandLeavesTheBandWhite) {
    const std::string text = "http://web.example/users/s?name=abc";
    auto code = QrCode::encodeAbove(text, {200, 200}, 44, 2);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->pixelWidth(), 400);
    EXPECT_EQ(code->pixelHeight(), 400);
    // At scale 2 the band of 44 points takes 88 pixels, so the code has rows 0 to 311 and rows 312
    // to 399 must be white.
    const int band = 400 - 88;
    for (int y = band; y < 400; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(code->pixelAt(x, y).red, 255) << x << ", " << y;
    EXPECT_EQ(QrCode::decode(*code, {0, 0, 400, double(band)}), std::vector<std::string>{text});
    EXPECT_EQ(QrCode::encodeAbove(text, {200, 200}, 200, 2), nullptr) << "nothing left above the band";
    EXPECT_EQ(QrCode::encodeAbove("", {200, 200}, 44, 2), nullptr);
}

TEST(QrCodeTest, WhatCannotBeWrittenOrRead) {
    EXPECT_EQ(QrCode::encode("", {100, 100}, 1), nullptr);
    EXPECT_EQ(QrCode::encode("text", {10, 10}, 1), nullptr);  // under a pixel a module
    // The largest QR code holds 2953 bytes, and lower-case letters cannot use the denser
    // alphanumeric mode.
    EXPECT_EQ(QrCode::encode(std::string(4000, 'x'), {500, 500}, 1), nullptr);
    EXPECT_TRUE(QrCode::decode(*Image::filled({50, 50}, Color::whiteColor(), 1)).empty());

    // The code lies within x 180 to 290 and y 40 to 150. The left half of the picture misses it,
    // the third rectangle holds it with at least 10 pixels around it, and the last one lies
    // outside the picture, which must give an empty list.
    auto picture = pictureWithCode({300, 200}, "inside", {180, 40, 110, 110});
    EXPECT_EQ(QrCode::decode(*picture), std::vector<std::string>{"inside"});
    EXPECT_TRUE(QrCode::decode(*picture, {0, 0, 150, 200}).empty());
    EXPECT_EQ(QrCode::decode(*picture, {170, 30, 130, 130}), std::vector<std::string>{"inside"});
    EXPECT_TRUE(QrCode::decode(*picture, {400, 400, 10, 10}).empty());

    // Transparent parts count as white: only the dark modules are drawn here.
    auto code = QrCode::encode("on nothing", {120, 120}, 1);
    ASSERT_NE(code, nullptr);
    // A context that is not opaque starts out transparent, so pixels not drawn below keep an alpha
    // of 0.
    ImageContext clear({120, 120}, false, 1);
    for (int y = 0; y < code->pixelHeight(); ++y)
        for (int x = 0; x < code->pixelWidth(); ++x)
            if (code->pixelAt(x, y).red == 0) clear.fillRect({double(x), double(y), 1, 1}, Color::blackColor());
    auto modulesOnly = clear.takeImage();
    // Makes sure the light parts really are transparent, or the decode below would prove nothing
    // about them.
    EXPECT_EQ(modulesOnly->pixelAt(0, 0).alpha, 0);
    EXPECT_EQ(QrCode::decode(*modulesOnly), std::vector<std::string>{"on nothing"});
}

// Resets state that would otherwise leak between tests: one of them installs a single camera that
// refuses its lock, others change the permission. After the reset the camera may be used, as tests
// that set no status do get pictures.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        CameraFrames::clear();
        CaptureDevice::resetCameras();
        Permissions::reset();
    }
};

TEST_F(CaptureTest, PreviewShowsFramesOnlyWhileRunningWithACameraAndFreezes) {
    auto session = std::make_shared<CaptureSession>();
    auto preview = std::make_shared<CapturePreviewView>();
    preview->setSession(session);
    auto first = Image::filled({4, 4}, Color::redColor(), 1);
    auto second = Image::filled({4, 4}, Color::blueColor(), 1);
    CameraFrames::show(first);
    EXPECT_EQ(preview->image, nullptr);  // not running
    session->startRunning();
    EXPECT_EQ(preview->image, nullptr);  // no camera
    session->addInput(CaptureDevice::deviceAt(CaptureDevice::Position::Back));
    // Adding the camera to a session that already runs brings up the current frame without a new
    // show(). Comparing pointers also checks that the preview shares the image and does not copy
    // it.
    EXPECT_EQ(preview->image, first);
    EXPECT_FALSE(session->canAddInput(CaptureDevice::deviceAt(CaptureDevice::Position::Front)));

    // A disabled connection freezes the picture. Enabling it again catches up with the frame shown
    // meanwhile, whereas stopping the session further down leaves the last picture in place.
    preview->setConnectionEnabled(false);
    CameraFrames::show(second);
    EXPECT_EQ(preview->image, first);
    preview->setConnectionEnabled(true);
    EXPECT_EQ(preview->image, second);

    session->stopRunning();
    CameraFrames::show(first);
    EXPECT_EQ(preview->image, second);
}

TEST_F(CaptureTest, WithoutTheCameraPermissionNothingIsSeen) {
    for (auto status : {Permissions::Status::NotDetermined, Permissions::Status::Denied, Permissions::Status::Restricted}) {
        Permissions::setStatus(Permissions::Kind::Camera, status);
        CameraFrames::show(target());
        auto output = std::make_shared<StillImageOutput>();
        auto session = runningSession(output);
        auto preview = std::make_shared<CapturePreviewView>();
        preview->setSession(session);
        // The first frame came before the session, this one comes with the preview attached:
        // neither may get through.
        CameraFrames::show(target());
        EXPECT_EQ(preview->image, nullptr);
        // Set only by a callback that came without bytes, so a callback that never runs fails the
        // test too.
        bool noPicture = false;
        output->captureStillImageAsynchronously(
            [&](std::optional<std::vector<uint8_t>> jpeg, const std::string&) { noPicture = !jpeg.has_value(); });
        pump();
        EXPECT_TRUE(noPicture);

        // Once allowed, the next picture shows.
        Permissions::setStatus(Permissions::Kind::Camera, Permissions::Status::Authorized);
        CameraFrames::show(target());
        EXPECT_NE(preview->image, nullptr);
    }
}

TEST_F(CaptureTest, StillIsAJpegOfTheFrameZoomedIntoItsMiddle) {
    struct Case {
        double factor;
        Pixel corner;
    };
    // The corner pixel shows how much was cut away. At factor 1 it is blue; at 2 the middle 40 x
    // 40 pixels fill the picture, so (2, 2) comes from about (21, 21), which is red. Factor 10 is
    // above the reported maximum of 4, and the middle is red at either.
    for (Case c : {Case{1, {0, 0, 255, 255}}, Case{2, {255, 0, 0, 255}}, Case{10, {255, 0, 0, 255}}}) {
        SCOPED_TRACE(c.factor);
        CameraFrames::show(target());
        auto output = std::make_shared<StillImageOutput>();
        auto session = runningSession(output);
        std::vector<bool> marks;
        output->capturingStillImageChanged = [&](bool capturing) { marks.push_back(capturing); };
        output->connection().videoScaleAndCropFactor = c.factor;
        EXPECT_DOUBLE_EQ(output->videoMaxScaleAndCropFactor(), 4);
        std::optional<std::vector<uint8_t>> jpeg;
        // Starts with a text so that the empty error expected later can only come from the
        // callback.
        std::string error = "none yet";
        output->captureStillImageAsynchronously([&](std::optional<std::vector<uint8_t>> bytes, const std::string& e) {
            jpeg = std::move(bytes);
            error = e;
        });
        // The capture counts as under way from the call itself, before the run loop has had a
        // turn.
        EXPECT_TRUE(output->isCapturingStillImage());
        pump();
        EXPECT_FALSE(output->isCapturingStillImage());
        EXPECT_EQ(marks, (std::vector<bool>{true, false}));
        EXPECT_EQ(error, "");
        ASSERT_TRUE(jpeg.has_value());
        auto still = Image::decode(*jpeg);
        ASSERT_NE(still, nullptr);
        // The part cut out is scaled back up, so zooming does not shrink the still.
        EXPECT_EQ(still->pixelWidth(), 80);
        Pixel corner = still->pixelAt(2, 2);
        // JPEG is lossy, so the colours are compared with a tolerance.
        EXPECT_NEAR(corner.red, c.corner.red, 40);
        EXPECT_NEAR(corner.blue, c.corner.blue, 40);
    }
}

TEST_F(CaptureTest, StillWithoutAPictureOrAnActiveConnection) {
    auto output = std::make_shared<StillImageOutput>();
    auto session = runningSession(output);
    int calls = 0;
    auto expectNoBytes = [&](const std::string& expectedError) {
        // expectedError is copied because the callback runs in pump(), after the temporary string
        // passed in has gone. Only the presence of an error is compared, so "inactive" stands for
        // whatever text is given.
        return [&, expectedError](std::optional<std::vector<uint8_t>> bytes, const std::string& error) {
            ++calls;
            EXPECT_FALSE(bytes.has_value());
            EXPECT_EQ(error.empty(), expectedError.empty());
        };
    };
    output->captureStillImageAsynchronously(expectNoBytes(""));  // no picture yet
    pump();
    session->stopRunning();
    output->captureStillImageAsynchronously(expectNoBytes("inactive"));
    pump();
    EXPECT_FALSE(output->isCapturingStillImage());
    // Without this count the expectations inside the callbacks would pass unnoticed if neither was
    // called.
    EXPECT_EQ(calls, 2);
}

TEST_F(CaptureTest, SettingsNeedTheConfigurationLock) {
    CaptureDevice::Features lockFails;
    lockFails.hasFlash = true;
    lockFails.lockError = "Device busy";
    CaptureDevice::setCameras({lockFails});
    auto camera = CaptureDevice::deviceAt(CaptureDevice::Position::Back);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(CaptureDevice::deviceAt(CaptureDevice::Position::Front), nullptr);
    std::string error;
    EXPECT_FALSE(camera->lockForConfiguration(&error));
    EXPECT_EQ(error, "Device busy");
    // A setter called without the lock changes nothing and reports nothing, so callers have to
    // check lockForConfiguration() themselves.
    camera->setFlashMode(CaptureDevice::FlashMode::On);
    EXPECT_EQ(camera->flashMode(), CaptureDevice::FlashMode::Off);

    CaptureDevice::resetCameras();
    auto back = CaptureDevice::deviceAt(CaptureDevice::Position::Back);
    auto front = CaptureDevice::deviceAt(CaptureDevice::Position::Front);
    ASSERT_TRUE(back->lockForConfiguration());
    back->setFlashMode(CaptureDevice::FlashMode::Auto);
    back->setFocusMode(CaptureDevice::FocusMode::AutoFocus);
    back->setFocusPointOfInterest({0.25, 0.75});
    back->unlockForConfiguration();
    // Comes after the unlock and so must be ignored: the point stays at (0.25, 0.75).
    back->setFocusPointOfInterest({0.5, 0.5});
    EXPECT_EQ(back->flashMode(), CaptureDevice::FlashMode::Auto);
    EXPECT_EQ(back->focusMode(), CaptureDevice::FocusMode::AutoFocus);
    EXPECT_EQ(back->focusPointOfInterest(), (Point{0.25, 0.75}));
    // The front camera has no flash and no focus point.
    ASSERT_TRUE(front->lockForConfiguration());
    // Holding the lock is not enough: a camera without the feature keeps its defaults, flash off
    // and focus in the centre.
    front->setFlashMode(CaptureDevice::FlashMode::On);
    front->setFocusPointOfInterest({0.1, 0.1});
    EXPECT_EQ(front->flashMode(), CaptureDevice::FlashMode::Off);
    EXPECT_EQ(front->focusPointOfInterest(), (Point{0.5, 0.5}));
}

class Collector : public QrCodeReaderDelegate {
public:
    void captureResult(QrCodeReader& reader, const std::string& text) override {
        texts.push_back(text);
        // Stops the reader from inside its own callback, which the reader has to allow.
        if (stopAtFirst) reader.stop();
    }
    std::vector<std::string> texts;
    bool stopAtFirst = false;
};

TEST_F(CaptureTest, ReaderFindsCodesInsideItsScanRectangleWhileRunning) {
    auto reader = QrCodeReader::make();
    auto collector = std::make_shared<Collector>();
    reader->delegate = collector;
    // The camera sees 640 x 960: twice the reference picture.
    auto picture = pictureWithCode({640, 960}, "name=abc", {400, 600, 200, 200});
    CameraFrames::show(picture);
    pump();
    EXPECT_TRUE(collector->texts.empty());  // not started

    // Scan rectangles are given on a 320 x 480 reference picture, half the frame's size. This one
    // covers x 0 to 320 and y 0 to 480 of the frame, while the code begins at (400, 600).
    reader->scanRect = {0, 0, 160, 240};  // the top left quarter: no code there
    reader->start();
    pump();
    EXPECT_TRUE(collector->texts.empty());
    // Shows that the frame was scanned and simply held no code there; the whole frame is kept, not
    // the part inside the rectangle.
    EXPECT_EQ(reader->lastScannedImage(), picture);
    EXPECT_EQ(reader->preview()->image, picture);

    // Doubled, this covers x 320 to 640 and y 480 to 960, which holds the code at x 400 to 600 and
    // y 600 to 800. It is changed while the reader runs and applies to the next frames.
    reader->scanRect = {160, 240, 160, 240};
    collector->stopAtFirst = true;
    CameraFrames::show(picture);
    // A second frame with the same code: once the delegate has stopped the reader, it must not be
    // reported again.
    CameraFrames::show(picture);
    pump();
    EXPECT_EQ(collector->texts, std::vector<std::string>{"name=abc"});
    EXPECT_FALSE(reader->isRunning());
}

}  // namespace
}  // namespace tovik::kit
