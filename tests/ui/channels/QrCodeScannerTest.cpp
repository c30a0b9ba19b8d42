/*
 * Checks how the text of a QR code becomes a name and a kind, and how the scanner screen turns
 * camera pictures into a single delayed report to its delegate. The first test is a table over the
 * parsing functions alone. The fixture sets up a camera before it pushes the scanner, and its
 * tests then feed pictures holding a really encoded code. A text with a name stops the camera and
 * reaches the delegate about a second later, while one without a name freezes the picture until
 * back is pressed. Time passes through ui.advance(), so a test can look just before and just after
 * the delay.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Constants.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "kit/audio/SystemSound.h"
#include "kit/camera/CaptureDevice.h"
#include "kit/camera/QrCode.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/ImageContext.h"
#include "kit/ui/NavigationController.h"
#include "support/Eventually.h"
#include "ui/channels/QrCodeLink.h"
#include "ui/channels/QrCodeScannerViewController.h"
#include "ui/common/EmptyViewController.h"
#include "ui/common/SafeNavigationController.h"

namespace tovik {
namespace {

TEST(QrCodeLinkText, TheNameFollowsNameAndTheBaseLinksTellTheKind) {
    const std::string channels = Constants::channelsBaseUrl(), users = Constants::usersBaseUrl();
    // The longest name that is accepted: 254 characters pass, and the case with one more "a" gives
    // no name.
    const std::string longest(254, 'a');
    struct Case {
        std::string text;
        std::optional<std::string> name;
        int type;  // after a channel link
    };
    // The name is what follows "?name=", percent-decoded. A "#" ends it, but "&" does not, so
    // "abc&lang=en" is a name as a whole. It has to be the first parameter: "?id=1&name=zed" gives
    // none, and neither does "name=zed" without a link before it. A broken escape such as "%2" or
    // an empty name gives no name either, but the kind is still told.
    const std::vector<Case> cases = {
        {channels + "abc", "abc", 1},
        {users + "abc", "abc", 0},
        {users + "a%20b%C3%A9", "a b\xC3\xA9", 0},
        {channels + "abc&lang=en", "abc&lang=en", 1},
        {channels + longest, longest, 1},
        {channels + longest + "a", std::nullopt, 1},
        {channels, std::nullopt, 1},
        {channels + "%2", std::nullopt, 1},
        {channels + "abc#part", "abc", 1},
        {"http://elsewhere.example/x?name=zed", "zed", 1},
        {"http://elsewhere.example/x?id=1&name=zed", std::nullopt, 1},
        {"name=zed", std::nullopt, 1},
        {"", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters so that the cases with the longest names don't flood a failure
        // message.
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(QrCodeLink::getName(c.text), c.name);
        // The second argument is the kind known so far, returned when the text starts with neither
        // base link. With 1 passed in, just the users links change the result; the check after the
        // loop passes 0 to show that a foreign link hands back what it was given.
        EXPECT_EQ(QrCodeLink::contactTypeOf(c.text, 1), c.type);
    }
    EXPECT_EQ(QrCodeLink::contactTypeOf("http://elsewhere.example/x?name=zed", 0), 0) << "the last kind stays";
}

class Opener : public QrCodeScannerViewControllerDelegate {
public:
    void qrCodeScannerViewController(QrCodeScannerViewController&, const std::string& result, int type) override {
        results.emplace_back(result, type);
    }
    // Kept as a list, so that a code reported twice would be seen.
    std::vector<std::pair<std::string, int>> results;
};

// The scanner pushed over a root, fed camera pictures holding a real code.
class QrCodeScanner : public testing::Test {
protected:
    void SetUp() override {
        kit::CaptureDevice::Features back;
        back.position = kit::CaptureDevice::Position::Back;
        // Set before the scanner is created and shown, so that it finds exactly one camera, facing
        // back.
        kit::CaptureDevice::setCameras({back});
        navigation = SafeNavigationController::initWithRootViewController(std::make_shared<EmptyViewController>());
        ui.setRootViewController(navigation);
        ui.pump();
        scanner = std::make_shared<QrCodeScannerViewController>();
        scanner->delegate = opener;
        navigation->pushViewController(scanner, false);
        ui.pump();
    }
    // A camera picture of the reference size with the code inside the scan window.
    static std::shared_ptr<kit::Image> pictureWithCode(const std::string& text) {
        kit::ImageContext context({320, 480}, true, 1);
        context.fillRect({0, 0, 320, 480}, kit::Color::grayColor());
        auto code = kit::QrCode::encode(text, {150, 150}, 1);
        EXPECT_NE(code, nullptr);
        // A code 150 wide is centred across the picture: 85 + 150 + 85 = 320. The check above does
        // not stop the function, so the pointer is tested again before it is used.
        if (code) context.drawImage(*code, {85, 100, code->size().width, code->size().height});
        return context.takeImage();
    }

    test::UiHarness ui;
    std::shared_ptr<SafeNavigationController> navigation;
    std::shared_ptr<QrCodeScannerViewController> scanner;
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
};

TEST_F(QrCodeScanner, AUsersLinkBuzzesStopsTheCameraAndReachesTheDelegateOnceASecondLater) {
    ASSERT_TRUE(scanner->capture());
    EXPECT_TRUE(scanner->capture()->isRunning());
    EXPECT_EQ(ui.visibleScreen(), QrCodeScannerViewController::kScreenCode);
    ui.saveScreen("qr_scanner");
    // The vibrations are a running record, so the test compares against the count taken before the
    // frame.
    const size_t buzzes = kit::audio::SystemSound::vibrations().size();
    ui.showCameraFrame(pictureWithCode(Constants::usersBaseUrl() + "bob"));
    ui.pump();
    EXPECT_EQ(kit::audio::SystemSound::vibrations().size(), buzzes + 1);
    EXPECT_FALSE(scanner->capture()->isRunning());
    // 0.9 seconds is still short of the delay and 0.2 more makes 1.1, so the two steps enclose the
    // one-second mark.
    ui.advance(0.9);
    EXPECT_TRUE(opener->results.empty());
    ui.advance(0.2);
    EXPECT_EQ(opener->results, (std::vector<std::pair<std::string, int>>{{"bob", 0}}));
    // A second valid code after the report must go unheard, even when twice the delay passes.
    ui.showCameraFrame(pictureWithCode(Constants::usersBaseUrl() + "carl"));
    ui.advance(2);
    EXPECT_EQ(opener->results.size(), 1u);
}

TEST_F(QrCodeScanner, ARejectedCodeFreezesTheFrameUntilBackResumesAndASecondBackLeaves) {
    // The bare base link carries no name, so it is rejected, yet it still sets the kind to 1. That
    // kind matters further down.
    ui.showCameraFrame(pictureWithCode(Constants::channelsBaseUrl()));
    ui.pump();
    EXPECT_EQ(scanner->labelDecoded()->text, SystemHelper::localize("not_tovik_qrcode"));
    EXPECT_FALSE(scanner->imageViewScreen()->hidden);
    EXPECT_DOUBLE_EQ(scanner->imageViewScreen()->alpha, QrCodeScannerViewController::kFrozenAlpha);
    EXPECT_FALSE(scanner->capture()->isRunning());
    ui.saveScreen("qr_scanner_rejected");
    // The camera turns away from the code before scanning resumes.
    ui.showCameraFrame(kit::Image::filled({320, 480}, kit::Color::grayColor()));
    // While the picture is frozen, back means resume: the still image hides, the message clears,
    // the camera runs again and the scanner stays on top.
    scanner->onBackPressed();
    ui.pump();
    EXPECT_TRUE(scanner->imageViewScreen()->hidden);
    EXPECT_TRUE(scanner->capture()->isRunning());
    EXPECT_TRUE(scanner->labelDecoded()->text.empty());
    EXPECT_EQ(navigation->topViewController(), scanner);
    // The kind of the rejected channel link stays for a foreign one.
    ui.showCameraFrame(pictureWithCode("http://elsewhere.example/p?name=zed"));
    ui.advance(1.1);
    // The foreign link supplies "zed" and the rejected channel link before it supplies the 1.
    EXPECT_EQ(opener->results, (std::vector<std::pair<std::string, int>>{{"zed", 1}}));
    // This opener just records and never pops the scanner; after the two presses the stack must
    // hold the root alone.
    scanner->onBackPressed();
    scanner->onBackPressed();
    ui.advance(1);
    EXPECT_TRUE(scanner->returningToDelegate());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace tovik
