/*
 * Checks the picture, colour and gradient helpers of SystemHelper against small drawings whose
 * colours show where each part ended up. Most cases paint flat bands or cells, pass the drawing
 * through one helper and read back single pixels well away from the seams. The orientation cases
 * share orientedPicture, which builds a JPEG carrying an EXIF orientation, and near, which allows
 * for the loss of JPEG coding. Where a helper reports bad input, a log capture is opened before
 * the call, because it has to be listening when the line is written.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/PictureFixture.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/log/Log.h"
#include "kit/storage/DataFolders.h"
#include "kit/ui/View.h"

#include "support/ExifJpeg.h"

namespace tovik {
namespace {

using kit::Color;
using kit::Image;
using kit::Pixel;

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::kYellow;
using test::solid;
using SystemHelperImagesTest = test::PictureTest;

// The longer side is brought down to the limit, the other side follows in proportion, and nothing
// is ever enlarged: 200 by 100 and 300 by 300 stay as they are under a limit of 320.
TEST_F(SystemHelperImagesTest, ScaleKeepsTheLongerSideWithinTheLimit) {
    struct Case {
        kit::Size input;
        kit::Size output;
    };
    // The last case fixes the rounding. 333 by 1000 shrinks by 0.32, which makes the width 106.56,
    // and the fraction is cut off to give 106 rather than 107.
    for (const Case& c : {Case{{1000, 500}, {320, 160}}, Case{{200, 100}, {200, 100}}, Case{{500, 1000}, {160, 320}},
                          Case{{300, 300}, {300, 300}}, Case{{333, 1000}, {106, 320}}}) {
        auto scaled = SystemHelper::scaleImage(*solid(Color::redColor(), c.input), 320);
        EXPECT_EQ(scaled->size(), c.output) << c.input.width << "x" << c.input.height;
    }
    // The thumbnail helper takes no limit from its caller; here it halves both sides, so the
    // proportions hold.
    EXPECT_EQ(SystemHelper::getScaledThumbnail(*solid(Color::redColor(), {180, 90}))->size(), (kit::Size{90, 45}));
}

// The picture is scaled until it covers the target and the overhang is cut equally from both ends.
// For 200 by 100 into 100 by 100 the height already fits, so the factor is 1 and columns 50 to 149
// remain, which is exactly the blue band.
TEST_F(SystemHelperImagesTest, ScaleAndCropFillsTheTargetFromTheMiddle) {
    kit::ImageContext context({200, 100}, false, 1);
    context.fillRect({0, 0, 50, 100}, Color::redColor());
    context.fillRect({50, 0, 100, 100}, Color::blueColor());
    context.fillRect({150, 0, 50, 100}, Color::greenColor());
    auto cropped = SystemHelper::imageByScalingAndCroppingForSize({100, 100}, *context.image());
    ASSERT_NE(cropped, nullptr);
    EXPECT_EQ(cropped->size(), (kit::Size{100, 100}));
    // Both edge columns are read because a crop shifted by a single pixel would let red in on the
    // left or green in on the right.
    EXPECT_EQ(cropped->pixelAt(0, 50), kBlue);
    EXPECT_EQ(cropped->pixelAt(99, 50), kBlue);
    // A target equal to the source cuts nothing, so the red corner survives.
    auto same = SystemHelper::imageByScalingAndCroppingForSize({200, 100}, *context.image());
    EXPECT_EQ(same->pixelAt(0, 0), kRed);
    // A target 50 wide keeps columns 75 to 124, still inside the blue band.
    auto tall = SystemHelper::imageByScalingAndCroppingForSize({50, 100}, *context.image());
    EXPECT_EQ(tall->pixelAt(0, 50), kBlue);
    kit::log::Capture capture;
    // A target with a zero side has no picture to give: the result is null and the failure is
    // logged.
    EXPECT_EQ(SystemHelper::imageByScalingAndCroppingForSize({0, 10}, *context.image()), nullptr);
    EXPECT_TRUE(capture.contains("[SH] imageByScalingAndCroppingForSize: could not scale image"));
}

TEST_F(SystemHelperImagesTest, TextIsDrawnCentredInWhite) {
    auto picture = SystemHelper::drawText("88", *solid(Color::blackColor(), {60, 60}), Color::whiteColor(), false, 20);
    // The background is black, so a bright red channel can come only from the white text. The
    // limit of 200 leaves out the dim, smoothed edges of the digits.
    int white = 0, whiteOutsideMiddle = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (picture->pixelAt(x, y).red > 200) (x > 10 && x < 50 && y > 10 && y < 50 ? white : whiteOutsideMiddle)++;
    // Both counts are needed: the first shows that something was drawn at all, the second that no
    // bright pixel lies outside columns and rows 11 to 49.
    EXPECT_GT(white, 30);
    EXPECT_EQ(whiteOutsideMiddle, 0);
}

// The blue band covers columns 25 to 74, the middle half of the picture, so the result must be
// blue from its first column to its last.
TEST_F(SystemHelperImagesTest, SizeAndCropKeepsTheMiddleHalf) {
    kit::ImageContext context({100, 50}, false, 1);
    context.fillRect({0, 0, 25, 50}, Color::redColor());
    context.fillRect({25, 0, 50, 50}, Color::blueColor());
    context.fillRect({75, 0, 25, 50}, Color::greenColor());
    auto half = SystemHelper::sizeAndCrop(*context.image(), {100, 50});
    // The width comes out as 49, one less than half of 100; the height is untouched. That makes
    // (48, 49) the last pixel of the result.
    EXPECT_EQ(half->size(), (kit::Size{49, 50}));
    EXPECT_EQ(half->pixelAt(0, 0), kBlue);
    EXPECT_EQ(half->pixelAt(48, 49), kBlue);
}

// The part covers rows 10 to 29 of the source, red above row 20 and blue from there on. Shrunk
// from 20 to 10 rows the seam falls at row 5, and the flip puts blue on top. Callers that expect
// the part the right way up would see it inverted.
TEST_F(SystemHelperImagesTest, CropImageDrawsThePartUpsideDown) {
    kit::ImageContext context({40, 40}, false, 1);
    context.fillRect({0, 0, 40, 20}, Color::redColor());
    context.fillRect({0, 20, 40, 20}, Color::blueColor());
    auto part = SystemHelper::cropImage(*context.image(), {10, 10, 20, 20}, {10, 10});
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->size(), (kit::Size{10, 10}));
    // Rows 1 and 8 keep clear of the seam at row 5, where scaling may mix the two colours.
    EXPECT_EQ(part->pixelAt(5, 1), kBlue);
    EXPECT_EQ(part->pixelAt(5, 8), kRed);
    // A part that lies wholly outside the 40 by 40 picture gives null instead of an empty image.
    EXPECT_EQ(SystemHelper::cropImage(*context.image(), {50, 50, 5, 5}, {10, 10}), nullptr);
}

TEST_F(SystemHelperImagesTest, PictureFilesRoundTrip) {
    kit::log::Capture capture;
    SystemHelper::saveImage("UserProfilePicture", *solid(Color::greenColor(), {8, 8}));
    // The file name is the given name with "Image.png" added, placed in the documents folder.
    // Changing this rule would lose sight of pictures that are already stored.
    auto path = kit::storage::documentsFolder() / "UserProfilePictureImage.png";
    EXPECT_TRUE(std::filesystem::exists(path));
    // The logged size is that of the finished file, so it can be compared with what the file
    // system reports after the save.
    EXPECT_TRUE(capture.contains("FileDetails: " + path.string() + " Size:" +
                                 std::to_string(std::filesystem::file_size(path))));
    auto read = SystemHelper::getImage("UserProfilePicture");
    ASSERT_NE(read, nullptr);
    // PNG keeps colours exactly, so no tolerance is needed here, unlike in the JPEG cases.
    EXPECT_EQ(read->pixelAt(3, 3), kGreen);
    SystemHelper::removeImage("UserProfilePicture");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(SystemHelper::getImage("UserProfilePicture"), nullptr);
    // Removing a picture that is already gone must pass quietly.
    SystemHelper::removeImage("UserProfilePicture");
}

// A picture of 2 by 3 cells of 16 pixels (whole JPEG blocks, so each keeps its
// colour), red, green / grey, grey / blue, yellow, stored with an EXIF orientation
// and decoded at scale 2.
std::shared_ptr<const Image> orientedPicture(int orientation) {
    // Drawn at scale 1, the picture has 32 by 48 pixels. Decoding at scale 2 makes that 16 by 24
    // points, the size the orientation cases start from.
    kit::ImageContext context({32, 48}, true, 1);
    // Grey goes down first over the whole area; the four corner cells are painted over it, which
    // leaves the middle row grey.
    context.fillRect({0, 0, 32, 48}, Color::rgb255(128, 128, 128));
    context.fillRect({0, 0, 16, 16}, Color::redColor());
    context.fillRect({16, 0, 16, 16}, Color::greenColor());
    context.fillRect({0, 32, 16, 16}, Color::blueColor());
    // This factory takes parts from 0 to 1, while rgb255 above takes them from 0 to 255.
    context.fillRect({16, 32, 16, 16}, Color::rgb(1, 1, 0));
    return Image::decode(test::withExifOrientation(context.image()->jpegData(100), uint16_t(orientation)), 2);
}

::testing::AssertionResult near(Pixel actual, Pixel expected) {
    // JPEG does not return exact colours, so each channel may be off by 12. The parameters are
    // ints so that a difference can go below zero before abs is taken.
    auto close = [](int a, int b) { return std::abs(a - b) <= 12; };
    if (close(actual.red, expected.red) && close(actual.green, expected.green) && close(actual.blue, expected.blue))
        return ::testing::AssertionSuccess();
    // The actual colour is printed as numbers, so a failure shows which cell was read instead of
    // the expected one.
    return ::testing::AssertionFailure() << int(actual.red) << "," << int(actual.green) << "," << int(actual.blue);
}

TEST_F(SystemHelperImagesTest, EveryOrientationIsTurnedUpright) {
    struct Case {
        int orientation;
        Pixel topLeft, topRight, bottomLeft, bottomRight;
    };
    // Each row gives the corners as they must appear after straightening. Stored, they are red,
    // green, blue, yellow. Orientation 6 asks for a quarter turn clockwise: the blue bottom left
    // moves to the top left and the red top left to the top right, so its row reads blue, red,
    // yellow, green.
    const Case cases[] = {
        {1, kRed, kGreen, kBlue, kYellow},   {2, kGreen, kRed, kYellow, kBlue}, {3, kYellow, kBlue, kGreen, kRed},
        {4, kBlue, kYellow, kRed, kGreen},   {5, kRed, kBlue, kGreen, kYellow}, {6, kBlue, kRed, kYellow, kGreen},
        {7, kYellow, kGreen, kBlue, kRed},   {8, kGreen, kYellow, kRed, kBlue},
    };
    for (const auto& c : cases) {
        auto stored = orientedPicture(c.orientation);
        ASSERT_NE(stored, nullptr);
        auto upright = SystemHelper::straightenImage(stored);
        ASSERT_NE(upright, nullptr);
        // Orientations 5 to 8 include a quarter turn, which swaps the sides: 16 by 24 points
        // become 24 by 16.
        bool sides = c.orientation >= 5;
        EXPECT_EQ(upright->size(), sides ? (kit::Size{24, 16}) : (kit::Size{16, 24})) << c.orientation;
        EXPECT_EQ(upright->scale(), 2) << c.orientation;
        EXPECT_EQ(upright->orientation(), Image::Orientation::Upright);
        // Corner cells are 8 points wide; each is read at its middle.
        double right = upright->size().width - 4, bottom = upright->size().height - 4;
        EXPECT_TRUE(near(upright->pixelAtPoint({4, 4}), c.topLeft)) << c.orientation;
        EXPECT_TRUE(near(upright->pixelAtPoint({right, 4}), c.topRight)) << c.orientation;
        EXPECT_TRUE(near(upright->pixelAtPoint({4, bottom}), c.bottomLeft)) << c.orientation;
        EXPECT_TRUE(near(upright->pixelAtPoint({right, bottom}), c.bottomRight)) << c.orientation;

        // The transform lays the stored rectangle, sides swapped for a side turn,
        // exactly onto any upright size asked for.
        kit::Size target{30, 20};
        // The transform works on the picture as stored, so for a side turn the rectangle fed to it
        // is 20 by 30 although the upright target is 30 by 20.
        kit::Size drawn = sides ? kit::Size{20, 30} : target;
        auto transform = SystemHelper::orientationTransformForImage(*stored, target);
        // The starting values lie far beyond any mapped corner, so the first corner replaces all
        // four. The box around the mapped corners must then equal the target with its origin at
        // zero; a missing shift would show up as a negative minimum.
        double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
        for (kit::Point corner : {kit::Point{0, 0}, {drawn.width, 0}, {0, drawn.height}, {drawn.width, drawn.height}}) {
            kit::Point p = transform.apply(corner);
            minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
        EXPECT_EQ(kit::Rect(minX, minY, maxX - minX, maxY - minY), kit::Rect({0, 0}, target)) << c.orientation;
    }
}

TEST_F(SystemHelperImagesTest, AnUprightPictureIsKeptAsItIs) {
    auto upright = orientedPicture(1);
    // Comparing shared pointers compares addresses, so this demands the very same image object and
    // not an equal copy. Null passes straight through.
    EXPECT_EQ(SystemHelper::straightenImage(upright), upright);
    EXPECT_EQ(SystemHelper::straightenImage(nullptr), nullptr);
}

TEST_F(SystemHelperImagesTest, ColourFromHexText) {
    // Each pair of digits is one channel: FF is 255, 80 is 128 and 00 is 0.
    EXPECT_EQ(SystemHelper::colorFromHexString("#FF8000"), Color::rgb255(255, 128, 0));
    kit::log::Capture capture;
    // The text needs a leading '#' and exactly six hex digits. The bad ones lack the '#', have
    // five or seven digits, contain a letter beyond F, or are empty.
    for (const char* bad : {"FF8000", "#FF800", "#FF80000", "#GG8000", ""}) {
        EXPECT_EQ(SystemHelper::colorFromHexString(bad), std::nullopt) << bad;
    }
    // The two log lines differ in their tag: [SH-1] for a missing '#', [SH] for digits that cannot
    // be read.
    EXPECT_TRUE(capture.contains("[SH-1] colorFromHexString - invalid input: FF8000"));
    EXPECT_TRUE(capture.contains("[SH] colorFromHexString - invalid input: #GG8000"));
    GradientLayer gradient = SystemHelper::createGradient(Color::redColor(), Color::blueColor());
    // The points are fractions of the layer, so the gradient runs straight down the middle,
    // beginning with the first colour given.
    EXPECT_EQ(gradient.startPoint, (kit::Point{0.5, 0}));
    EXPECT_EQ(gradient.endPoint, (kit::Point{0.5, 1}));
    EXPECT_EQ(gradient.colors.front(), Color::redColor());
}

TEST_F(SystemHelperImagesTest, GlossyLookIsAFourStopGradientBehindTheView) {
    kit::ui::View view;
    view.setFrame({10, 20, 120, 44});
    view.sublayers.push_back(SystemHelper::createGradient(Color::redColor(), Color::blueColor()));
    view.sublayers.push_back(SystemHelper::createGradient(Color::greenColor(), Color::blueColor()));
    SystemHelper::setGlossyLook(view, Color::rgb(0.2, 0.4, 0.8));

    // The first gradient is replaced, the others stay in front of it.
    ASSERT_EQ(view.sublayers.size(), 2u);
    // Index 0 is the layer furthest back, so the green gradient keeps its place at index 1.
    EXPECT_EQ(view.sublayers[1].colors.front(), Color::greenColor());
    const GradientLayer& gloss = view.sublayers[0];
    // The gloss is placed in the view's own coordinates: it takes the size of the frame but not
    // its origin of 10, 20.
    EXPECT_EQ(gloss.frame, (kit::Rect{0, 0, 120, 44}));
    EXPECT_EQ(gloss.cornerRadius, 10);
    struct Stop {
        double location;
        Color color;
    };
    // The first stop is the given colour, opaque. The others multiply it by 0.98, 0.95 and 0.93
    // with an alpha of 0.4: red 0.2 becomes 0.196, 0.19 and 0.186. The two middle stops lie only
    // 0.02 apart, which gives the visible edge across the middle.
    const Stop stops[] = {{0, Color::rgb(0.2, 0.4, 0.8)},
                          {0.49, Color::rgb(0.196, 0.392, 0.784, 0.4)},
                          {0.51, Color::rgb(0.19, 0.38, 0.76, 0.4)},
                          {1, Color::rgb(0.186, 0.372, 0.744, 0.4)}};
    // The sizes are asserted first because the loop below indexes both lists.
    ASSERT_EQ(gloss.colors.size(), std::size(stops));
    ASSERT_EQ(gloss.locations.size(), std::size(stops));
    for (size_t i = 0; i < std::size(stops); ++i) {
        EXPECT_DOUBLE_EQ(gloss.locations[i], stops[i].location) << i;
        // The channels are products of fractions, so they are compared with a small tolerance.
        EXPECT_NEAR(gloss.colors[i].red, stops[i].color.red, 1e-9) << i;
        EXPECT_NEAR(gloss.colors[i].green, stops[i].color.green, 1e-9) << i;
        EXPECT_NEAR(gloss.colors[i].blue, stops[i].color.blue, 1e-9) << i;
        EXPECT_DOUBLE_EQ(gloss.colors[i].alpha, stops[i].color.alpha) << i;
    }

    // A view without gradients gets the gloss as its only one.
    kit::ui::View bare;
    SystemHelper::setGlossyLook(bare, Color::redColor());
    EXPECT_EQ(bare.sublayers.size(), 1u);
}

}  // namespace
}  // namespace tovik
