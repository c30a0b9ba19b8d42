/*
 * Draws small pictures whose pixels can be worked out by hand, then checks what encoding,
 * decoding, cropping, stretching, shadows and text measuring make of them. An ImageContext takes
 * sizes in points and a scale, and its image() has points times scale pixels; pixelAt looks up a
 * pixel and pixelAtPoint a point. A context's clip, caps and joins shape what is drawn after them,
 * so they are set first. Flat colours are compared exactly, while JPEG loss, half-transparent
 * colours and curved or slanted edges are given some room.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>


#include "kit/graphics/Image.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"

#include "support/ExifJpeg.h"
#include "support/LargePictures.h"

namespace tovik::kit {
namespace {

// A 4x2 image: left half red, right half half-transparent blue.
std::shared_ptr<Image> twoColourImage(double scale = 1) {
    // Dividing by the scale keeps the bitmap at 4x2 pixels whatever the scale: at 2 the context is
    // 2x1 points.
    ImageContext context({4 / scale, 2 / scale}, false, scale);
    context.fillRect({0, 0, 2 / scale, 2 / scale}, Color::redColor());
    context.fillRect({2 / scale, 0, 2 / scale, 2 / scale}, Color::rgb(0, 0, 1, 0.5));
    return context.image();
}

TEST(ImageTest, PngRoundTripKeepsPixelsAndScale) {
    auto image = twoColourImage();
    // The scale comes from the caller: 4x2 pixels read at scale 2 are 2x1 points.
    auto decoded = Image::decode(image->pngData(), 2.0);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelWidth(), 4);
    EXPECT_EQ(decoded->pixelHeight(), 2);
    EXPECT_EQ(decoded->size(), (Size{2, 1}));
    EXPECT_EQ(decoded->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    Pixel blue = decoded->pixelAt(3, 1);
    // Full blue beside half alpha shows that pixelAt gives the colour itself, not the colour
    // multiplied by its alpha. Half of 255 is 127.5, hence the room of 1 for the alpha.
    EXPECT_EQ(blue.blue, 255);
    EXPECT_NEAR(blue.alpha, 128, 1);
}

TEST(ImageTest, JpegRoundTripIsCloseAndOpaque) {
    auto image = Image::filled({16, 16}, Color::rgb255(200, 100, 50), 1);
    // JPEG loses a little even in a flat colour, so the channels get a margin of 4. It stores no
    // alpha, so the result must be fully opaque.
    auto decoded = Image::decode(image->jpegData(95));
    ASSERT_NE(decoded, nullptr);
    Pixel p = decoded->pixelAt(8, 8);
    EXPECT_NEAR(p.red, 200, 4);
    EXPECT_NEAR(p.green, 100, 4);
    EXPECT_NEAR(p.blue, 50, 4);
    EXPECT_EQ(p.alpha, 255);
}

TEST(ImageTest, BadBytesDecodeToNothing) {
    auto png = twoColourImage()->pngData();
    std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
    auto jpeg = Image::filled({8, 8}, Color::redColor(), 1)->jpegData();
    // Twenty bytes cannot hold a whole JPEG, but they do begin like one, unlike the three bytes
    // tried beside them.
    std::vector<uint8_t> brokenJpeg(jpeg.begin(), jpeg.begin() + 20);
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{1, 2, 3}, truncated, brokenJpeg}) {
        EXPECT_EQ(Image::decode(bytes), nullptr);
    }
    // The bytes are good here; the scale of 0 alone makes it fail.
    EXPECT_EQ(Image::decode(png, 0), nullptr);
    EXPECT_EQ(Image::fromFile("/nonexistent/picture.png"), nullptr);
}

TEST(ImageTest, AJpegTakesTheOrientationOfItsExif) {
    auto picture = Image::filled({8, 8}, Color::redColor(), 1);
    auto jpeg = picture->jpegData();
    using O = Image::Orientation;
    struct Case {
        std::vector<uint8_t> bytes;
        O orientation;
    };
    // Exif numbers its orientations 1 to 8. A JPEG without the tag, a PNG, and the values 0 and 9
    // just outside the range all count as upright.
    std::vector<Case> cases{{jpeg, O::Upright},
                            {picture->pngData(), O::Upright},
                            {test::withExifOrientation(jpeg, 0), O::Upright},
                            {test::withExifOrientation(jpeg, 9), O::Upright}};
    // The casts rely on the enumerators of Orientation having the Exif numbers, so renumbering
    // them breaks this loop.
    for (int value = 1; value <= 8; ++value) {
        cases.push_back({test::withExifOrientation(jpeg, uint16_t(value)), O(value)});
        cases.push_back({test::withExifOrientation(jpeg, uint16_t(value), true), O(value)});
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        auto image = Image::decode(cases[i].bytes);
        ASSERT_NE(image, nullptr) << i;
        EXPECT_EQ(image->orientation(), cases[i].orientation) << i;
        EXPECT_EQ(image->pixelWidth(), 8) << i;  // the stored pixels, not turned
    }
}

// Finds the baseline frame marker, FF C0, by a plain byte search. Without one the answer is the
// length of the data, which both callers below allow for.
size_t frameOf(const std::vector<uint8_t>& jpeg) {
    const uint8_t frameStart[] = {0xFF, 0xC0};
    return std::search(jpeg.begin(), jpeg.end(), std::begin(frameStart), std::end(frameStart)) - jpeg.begin();
}

// The JPEG with its frame announcing the size and, when asked, marked progressive.
std::vector<uint8_t> withFrame(std::vector<uint8_t> jpeg, int width, int height, bool progressive = false) {
    const size_t frame = frameOf(jpeg);
    // The last byte written is frame + 8. A missing frame gives an offset equal to the length and
    // ends here too, with an empty result.
    if (frame + 9 >= jpeg.size()) return {};
    // C2 marks a progressive frame. Only the header changes; the scan data stays as it was.
    if (progressive) jpeg[frame + 1] = 0xC2;
    // After the marker come two bytes of length and one of precision, then the height before the
    // width, each high byte first: 40000 is written as 9C 40.
    jpeg[frame + 5] = uint8_t(height >> 8), jpeg[frame + 6] = uint8_t(height);
    jpeg[frame + 7] = uint8_t(width >> 8), jpeg[frame + 8] = uint8_t(width);
    return jpeg;
}

// The JPEG's markers before its frame, then its end: its decoder reads a header of no size.
std::vector<uint8_t> tablesAlone(const std::vector<uint8_t>& jpeg) {
    // What stands before the frame is kept, and the end marker FF D9 is put straight after it.
    std::vector<uint8_t> tables(jpeg.begin(), jpeg.begin() + long(std::min(frameOf(jpeg), jpeg.size())));
    tables.insert(tables.end(), {0xFF, 0xD9});
    return tables;
}

// A picture of a few kilobytes may announce any size, so a size past the bounds was
// refused before decoding, and with it every photo of a phone's 48-megapixel camera,
// as not a readable picture. A JPEG past the bounds that its decoder makes a band at
// a time is now decoded at the largest of the decoder's reduced scales that fits;
// one in several scans, whose decoder holds the whole picture, and a PNG are refused
// as too large, with their size.
TEST(ImageTest, APictureOfAnySizeDecodesWithinTheBoundsOrIsRefusedAsTooLarge) {
    const auto small = Image::filled({16, 16}, Color::redColor(), 1)->jpegData();
    const auto camera = test::halvesJpeg(8000, 6000);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int width, height;  // what it decodes to; 0 when refused
        std::string refusal;
    };
    // The bound is on the area, 4096 x 4096 or 16,777,216 pixels, which is why 16384x1 passes.
    // 8000x6000 at 5/8 would be 5000x3750, 18.75 million, so it drops to 4/8. Reduced sides round
    // up: 4097 at 7/8 is 3584.875 and gives 3585. At 1/8, 32768 is the longest square side that
    // fits. The small JPEG announcing 16384x16384 would fit at 1/4, so it fails on its missing
    // data and not on its size.
    const std::vector<Case> cases{
        {"a PNG at the bounds (black)", test::blackPng(4096, 4096), 4096, 4096, ""},
        {"a long, thin PNG (black)", test::blackPng(16384, 1), 16384, 1, ""},
        {"a JPEG at the bounds", test::halvesJpeg(4096, 4096), 4096, 4096, ""},
        {"a JPEG just past them, at 7/8", test::halvesJpeg(4097, 4096), 3585, 3584, ""},
        {"a camera's 8000x6000 JPEG, at 1/2", camera, 4000, 3000, ""},
        {"a 20000x20000 JPEG, at 1/8", test::halvesJpeg(20000, 20000), 2500, 2500, ""},
        {"a PNG just past the bounds", test::blackPng(4097, 4096), 0, 0,
         "too large: a PNG of 4097x4096 pixels (at most 4096x4096)"},
        {"an 8000x8000 PNG", test::blackPng(8000, 8000), 0, 0,
         "too large: a PNG of 8000x8000 pixels (at most 4096x4096)"},
        {"a PNG longer than a side may be", test::blackPng(16385, 1), 0, 0,
         "too large: a PNG of 16385x1 pixels (at most 16384 a side)"},
        {"a progressive 8000x6000 JPEG", withFrame(camera, 8000, 6000, true), 0, 0,
         "too large: a multi-scan (progressive) JPEG of 8000x6000 pixels (at most 4096x4096)"},
        {"a JPEG too large at 1/8", withFrame(small, 40000, 40000), 0, 0,
         "too large: a JPEG of 40000x40000 pixels (at most 32768x32768)"},
        {"a small JPEG announcing 16384x16384", withFrame(small, 16384, 16384), 0, 0, "not a readable PNG or JPEG"},
        {"a JPEG of its tables alone, no frame", tablesAlone(small), 0, 0, "not a readable PNG or JPEG"},
        {"a camera's JPEG cut in half", {camera.begin(), camera.begin() + long(camera.size() / 2)}, 0, 0,
         "not a readable PNG or JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh one for each case, so no text can be left over from the case before.
        Image::DecodeFailure failure;
        const auto image = Image::decode(c.bytes, 1.0, &failure);
        // A width of 0 marks a refusal, where the text must match word for word, sizes included.
        if (c.width == 0) {
            EXPECT_EQ(image, nullptr);
            EXPECT_EQ(failure.text(), c.refusal);
            continue;
        }
        ASSERT_NE(image, nullptr) << failure.text();
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        // The black pictures have no halves to compare. The end of the description decides this,
        // so a new black case needs the same ending.
        if (std::string(c.what).ends_with("(black)")) continue;
        // The halves keep their places at any scale.
        EXPECT_LT(int(image->pixelAt(c.width / 4, c.height / 2).red), 8);
        // The probes sit in the middle of each half, far from the line between them, where scaling
        // and JPEG loss blur the colours.
        EXPECT_GT(int(image->pixelAt(c.width * 3 / 4, c.height / 2).red), 247);
    }
}

TEST(ImageTest, WriteAtomicallyLeavesOnlyTheFile) {
    // TOVIK_HOME has to be set and name an existing folder that can be written to.
    auto folder = std::filesystem::path(std::getenv("TOVIK_HOME"));
    auto path = (folder / "picture.png").string();
    ASSERT_TRUE(twoColourImage()->writeAtomically(path));
    EXPECT_TRUE(std::filesystem::exists(path));
    // The name with .partial added must not be left beside the finished picture.
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
    auto read = Image::fromFile(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
    // A missing parent folder is not created; the write reports failure.
    EXPECT_FALSE(twoColourImage()->writeAtomically((folder / "missing" / "x.png").string()));
}

TEST(ImageTest, ResizeUsesTheScreenScaleByDefault) {
    // resized() is given no scale and takes this one, not the image's own 1: 10x5 points become
    // 30x15 pixels.
    Screen::setScale(3);
    auto resized = twoColourImage()->resized({10, 5});
    EXPECT_EQ(resized->scale(), 3);
    EXPECT_EQ(resized->pixelWidth(), 30);
    EXPECT_EQ(resized->pixelHeight(), 15);
    // The halves now meet at x 5, so points 1 and 9 lie well inside the red and the blue.
    EXPECT_EQ(resized->pixelAtPoint({1, 2}), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(resized->pixelAtPoint({9, 2}).blue, 255);
}

TEST(ImageTest, CropMultipliesByScaleAndDropsWhatLiesOutside) {
    struct Case {
        double scale;
        Rect rect;
        int width, height;
    };
    // The rectangle is in points: {1, 0, 1, 1} at scale 2 takes 2x2 pixels. {3, 1, 10, 10} reaches
    // past a 4x2 picture and keeps the one pixel inside. Below scale 1 nothing is multiplied: at
    // 0.5 the 2x2 rectangle still gives 2x2 pixels, not 1x1.
    for (const Case& c : {Case{1, {2, 0, 2, 2}, 2, 2}, Case{2, {1, 0, 1, 1}, 2, 2}, Case{1, {3, 1, 10, 10}, 1, 1},
                          Case{0.5, {0, 0, 2, 2}, 2, 2}}) {
        auto image = Image::filled({4 / c.scale, 2 / c.scale}, Color::redColor(), c.scale);
        auto crop = image->cropped(c.rect);
        ASSERT_NE(crop, nullptr);
        EXPECT_EQ(crop->pixelWidth(), c.width) << c.scale;
        EXPECT_EQ(crop->pixelHeight(), c.height) << c.scale;
        EXPECT_EQ(crop->scale(), c.scale);
    }
    auto crop = twoColourImage()->cropped({2, 0, 2, 2});
    EXPECT_EQ(crop->pixelAt(0, 0).blue, 255);
    // With no overlap at all the answer is null, not an empty image.
    EXPECT_EQ(twoColourImage()->cropped({10, 10, 2, 2}), nullptr);
}

TEST(ImageTest, AnIconInAColourKeepsItsShapeNameAndScale) {
    // Opaque red, half-seen red and nothing, a pixel column each at scale 2.
    ImageContext context({1.5, 1}, false, 2);
    context.fillRect({0, 0, 0.5, 1}, Color::redColor());
    context.fillRect({0.5, 0, 0.5, 1}, Color::rgb(1, 0, 0, 0.5));
    // The name and the icon mark are put on before the recolouring, so the checks below show that
    // inColor carries both over.
    auto icon = Image::asIcon(Image::named(context.image(), "mark.png"));
    auto white = icon->inColor(Color::whiteColor());
    // Only the colour is replaced; the alpha of each pixel stays, so the half-seen column becomes
    // half-seen white.
    EXPECT_EQ(white->pixelAt(0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(white->pixelAt(1, 1).red, 255);
    EXPECT_NEAR(white->pixelAt(1, 1).alpha, 128, 1);
    EXPECT_EQ(white->pixelAt(2, 0).alpha, 0) << "what the icon leaves clear stays clear";
    EXPECT_EQ(white->scale(), 2);
    EXPECT_EQ(white->pixelWidth(), icon->pixelWidth());
    EXPECT_EQ(white->name(), "mark.png");
    EXPECT_TRUE(white->isIcon());
}

TEST(ImageContextTest, ColoursOutsideTheScaleAreClampedWhenDrawn) {
    // Each part is limited to 0 to 1 before it becomes a byte: 2.0 gives 255, -1.0 gives 0, and an
    // alpha of 128 counts as 1, fully opaque.
    auto image = Image::filled({2, 2}, Color::rgb(2.0, -1.0, 0.5, 128), 1);
    Pixel p = image->pixelAt(0, 0);
    EXPECT_EQ(p.red, 255);
    EXPECT_EQ(p.green, 0);
    EXPECT_NEAR(p.blue, 128, 1);
    EXPECT_EQ(p.alpha, 255);
}

TEST(ImageContextTest, OpaqueContextStartsBlackOthersTransparent) {
    // An opaque context starts with alpha 255 on black, the other with all four parts 0.
    EXPECT_EQ(ImageContext({2, 2}, true, 1).image()->pixelAt(1, 1), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(ImageContext({2, 2}, false, 1).image()->pixelAt(1, 1), (Pixel{}));
}

TEST(ImageContextTest, RoundedClipAndInsideBorder) {
    ImageContext context({20, 20}, false, 1);
    // The clip must come before the fill, which would otherwise paint the corners. The centre of
    // pixel (0, 0) is about 10.6 from the arc's centre at (8, 8), beyond the radius of 8.
    context.clipToRoundedRect({0, 0, 20, 20}, 8);
    context.fillRect({0, 0, 20, 20}, Color::redColor());
    // The whole width of 2 falls inside the rectangle, on rows 0 and 1 at the top. A stroke
    // centred on the edge would put only half its width there.
    context.strokeRoundedRectInside({0, 0, 20, 20}, 8, 2, Color::blueColor());
    auto image = context.image();
    EXPECT_EQ(image->pixelAt(0, 0).alpha, 0);               // corner cut away
    EXPECT_EQ(image->pixelAt(10, 10), (Pixel{255, 0, 0, 255}));  // inside untouched
    EXPECT_EQ(image->pixelAt(10, 0), (Pixel{0, 0, 255, 255}));   // border on the edge
    EXPECT_EQ(image->pixelAt(10, 3), (Pixel{255, 0, 0, 255}));   // border is 2 wide
}

TEST(ImageContextTest, LineCapsAndJoinsShapeTheStroke) {
    using Cap = ImageContext::LineCap;
    using Join = ImageContext::LineJoin;
    struct Case {
        const char* name;
        Cap cap;
        Join join;
        Point probe;
        bool painted;
    };
    // A 4-point wide line from (10, 30) up to (20, 10) and down to (30, 30): its ends
    // are level with y 30, its corner points up at (20, 10).
    const Case cases[] = {
        {"butt ends stop at the end point", Cap::Butt, Join::Miter, {10, 31}, false},
        {"square ends go on by half the width", Cap::Square, Join::Miter, {10, 31}, true},
        {"round ends reach half the width below the end", Cap::Round, Join::Miter, {10, 31.5}, true},
        {"square ends fill out the corner", Cap::Square, Join::Miter, {10.5, 32.3}, true},
        {"round ends leave that corner", Cap::Round, Join::Miter, {10.5, 32.3}, false},
        {"a mitre comes to a point above the corner", Cap::Butt, Join::Miter, {20, 6.5}, true},
        {"a round join stops at half the width", Cap::Butt, Join::Round, {20, 6.5}, false},
        {"a round join covers the corner", Cap::Butt, Join::Round, {20, 8.5}, true},
        {"a bevel cuts the corner off", Cap::Butt, Join::Bevel, {20, 8.5}, false},
    };
    // Half the width is 2. At the left end, (10, 31) lies 0.9 beyond the end along the line, so a
    // butt misses it and a square covers it. (10, 31.5) is 1.5 from the end, inside the round cap.
    // (10.5, 32.3) is 2.35 away, outside the round, but 1.8 along and 1.5 across, inside the
    // square's corner.
    for (const Case& c : cases) {
        ImageContext context({40, 40}, false, 4);
        context.setLineCap(c.cap);
        // At the top corner the mitre's point reaches up to about y 5.5, the round join to y 8 and
        // the bevel to about y 9.1. The probes at y 6.5 and y 8.5 lie between these heights and so
        // tell the three apart.
        context.setLineJoin(c.join);
        context.moveToPoint({10, 30});
        context.addLineToPoint({20, 10});
        context.addLineToPoint({30, 30});
        context.strokePath(Color::blackColor(), 4);
        // The limits of 200 and 55 leave room for a probe pixel that an edge covers only in part.
        uint8_t alpha = context.image()->pixelAtPoint(c.probe).alpha;
        if (c.painted) {
            EXPECT_GT(alpha, 200) << c.name;
        } else {
            EXPECT_LT(alpha, 55) << c.name;
        }
    }
}

TEST(ImageContextTest, CapsAndJoinsAreKeptWithTheState) {
    ImageContext context({20, 20}, false, 4);
    context.saveState();
    // This cap must be forgotten by restoreState. The line starts at x 5, so a square cap would
    // reach x 3 and paint the probe at x 4.
    context.setLineCap(ImageContext::LineCap::Square);
    context.restoreState();
    context.moveToPoint({5, 10});
    context.addLineToPoint({15, 10});
    context.strokePath(Color::blackColor(), 4);
    EXPECT_EQ(context.image()->pixelAtPoint({4, 10}).alpha, 0);
}

TEST(ImageContextTest, PatternColourTilesTheImage) {
    auto tile = twoColourImage();
    ImageContext context({8, 2}, false, 1);
    // The tile is 4 pixels wide and repeats: column 4 is its column 0 again, red, and column 7 its
    // column 3, blue.
    context.fillRect({0, 0, 8, 2}, Color::withPattern(tile));
    auto image = context.image();
    EXPECT_EQ(image->pixelAt(4, 0), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(7, 0).blue, 255);
}

// A 12 x 4 point band: blue 2 points at the left, green 2 at the right, red between.
std::shared_ptr<Image> bandImage() {
    ImageContext context({12, 4}, false, 2);
    context.fillRect({0, 0, 2, 4}, Color::blueColor());
    context.fillRect({2, 0, 8, 4}, Color::redColor());
    context.fillRect({10, 0, 2, 4}, Color::greenColor());
    return context.image();
}

TEST(ImageContextTest, AStretchedImageKeepsItsCapsAtTheirSize) {
    const Pixel blue{0, 0, 255, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
    struct Case {
        const char* name;
        EdgeInsets caps;
        double width;
        double probeX;
        Pixel expected;
    };
    const Case cases[] = {
        {"the left cap keeps its 2 points", {0, 2, 0, 2}, 60, 1, blue},
        {"the middle stretches from the cap on, no colour of the cap bleeding in", {0, 2, 0, 2}, 60, 2.1, red},
        {"the middle reaches the right cap", {0, 2, 0, 2}, 60, 57.9, red},
        {"the right cap keeps its 2 points", {0, 2, 0, 2}, 60, 59, green},
        {"without caps the whole image stretches", {}, 60, 5, blue},
        {"caps beyond the rectangle shrink to it", {0, 2, 0, 2}, 2, 0.5, blue},
        {"and share it in proportion", {0, 2, 0, 2}, 2, 1.5, green},
    };
    // At a width of 60 the middle runs from 2 to 58. The probes at 2.1 and 57.9 fall in its first
    // and last pixels, 4 and 115 at scale 2, where a cap's colour would bleed in first. Without
    // caps everything grows five times, so blue reaches x 10. In a width of 2 the caps need 4 and
    // are halved to 1 each: 0.5 is blue and 1.5 green.
    for (const Case& c : cases) {
        ImageContext context({60, 4}, false, 2);
        context.drawStretchableImage(*bandImage(), c.caps, {0, 0, c.width, 4});
        EXPECT_EQ(context.image()->pixelAtPoint({c.probeX, 2}), c.expected) << c.name;
    }
}

// A button's face at 2x: a dark rim a point wide round a red middle, 20 x 10 points.
std::shared_ptr<Image> buttonFace() {
    ImageContext context({20, 10}, false, 2);
    // The rim is what the second fill leaves uncovered, one point on each side, so the order of
    // the two matters.
    context.fillRect({0, 0, 20, 10}, Color::rgb255(60, 0, 0));
    context.fillRect({1, 1, 18, 8}, Color::rgb255(200, 30, 40));
    return context.image();
}

// At every scale the window draws at, whole or not, and at a place and width that fall
// between pixels, the caps and the stretched middle meet with no line between them:
// along the middle row, inside the rim, each column is the colour of its neighbours.
TEST(ImageContextTest, AStretchedButtonShowsNoSeamWhereItsCapsMeetItsMiddle) {
    const Rect button{3.3, 2.7, 123.7, 30.4};
    for (const double scale : {1.0, 1.25, 1.5, 1.62, 2.0, 2.5, 3.0}) {
        ImageContext context({140, 40}, true, scale);
        // On an opaque white ground, a gap between the stretched parts would show as a lighter
        // column.
        context.fillRect({0, 0, 140, 40}, Color::whiteColor());
        context.drawStretchableImage(*buttonFace(), {4, 8, 4, 8}, button);
        const auto image = context.image();
        const int y = int((button.y() + button.height() / 2) * scale);
        // Two points are left off at either end, past the one-point rim and the soft outer edge.
        // At scale 1 the first column is 6, from 5.3 rounded up.
        const int first = int(std::ceil((button.x() + 2) * scale)), last = int((button.x() + button.width() - 2) * scale);
        for (int x = first + 1; x < last; ++x) {
            const Pixel left = image->pixelAt(x - 1, y), here = image->pixelAt(x, y), right = image->pixelAt(x + 1, y);
            const auto apart = [&](const Pixel& other) {
                return std::max({std::abs(here.red - other.red), std::abs(here.green - other.green),
                                 std::abs(here.blue - other.blue)});
            };
            // The smaller difference counts, so a column fails when it stands out from both of its
            // neighbours, as a line one pixel wide does. A change towards one side only is let
            // through.
            ASSERT_LE(std::min(apart(left), apart(right)), 6)
                << "a seam at pixel column " << x << " at scale " << scale;
        }
    }
}

// A blurred shadow in a large bitmap is the one a bitmap just large enough for its
// blur gets: the large one is blurred only round what was drawn, the small one whole.
TEST(ImageContextTest, ABlurredShadowIsTheSameInALargeBitmapAsInOneThatJustHoldsIt) {
    const auto shadowed = [](Size size, Point at) {
        ImageContext context(size, false, 2);
        // What is drawn between the begin and end calls casts the shadow, so the fill has to stand
        // between them.
        context.beginShadowLayer();
        context.fillRect({at.x, at.y, 10, 10}, Color::redColor());
        context.endShadowLayer(Color::blackColor(), 0.8, {2, 3}, 6);
        return context.image();
    };
    // A spread of 6 pixels at 2x, three passes: 18 pixels, 9 points, each way round the
    // shadow, which the offset puts at (9, 9) in the small one and (142, 93) in the large.
    const auto small = shadowed({28, 28}, {7, 6});
    const auto large = shadowed({300, 200}, {140, 90});
    // The small picture's 28 points are 56 pixels. The shadows lie 133 points apart across and 84
    // down, which at 2x makes the shift of 266 and 168. The match is exact, with no room for
    // rounding.
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 56; ++x)
            ASSERT_EQ(large->pixelAt(x + 266, y + 168), small->pixelAt(x, y)) << x << "," << y;
    // The shadow's own edge is at pixel 18 and the blur reaches 18 further, so pixel 8 must have
    // caught some of it. This keeps two empty pictures from passing as equal.
    EXPECT_GT(small->pixelAt(8, 28).alpha, 0) << "ten pixels out from the shadow's edge";
    // In the large picture the blur covers columns 266 to 321. Columns 250 and 340 lie on either
    // side of that, on a row that crosses the shadow.
    EXPECT_EQ(large->pixelAt(250, 200).alpha, 0);
    EXPECT_EQ(large->pixelAt(340, 200).alpha, 0);
}

TEST(ImageContextTest, TextIsDrawnInsideItsRectangle) {
    ImageContext context({60, 30}, true, 1);
    context.drawText("WW", {30, 0, 30, 30}, Font::boldSystemFont(20), Color::whiteColor());
    auto image = context.image();
    // Bright pixels left of x 30, where the text's rectangle begins, go to litLeft and the others
    // to lit. Over 20 must be lit, so drawing nothing fails too.
    int lit = 0, litLeft = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            if (image->pixelAt(x, y).red > 128) (x < 30 ? litLeft : lit)++;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(litLeft, 0);
}

TEST(TextLayoutTest, MeasuresAreStableAndFollowTheFont) {
    // Empty text measures zero in height as well, not one line high.
    EXPECT_EQ(TextLayout::measure("", Font::systemFont(17), 100, TextLayout::Lines::Wrapped), (Size{}));
    Size one = TextLayout::measure("Hello", Font::systemFont(17), 1000, TextLayout::Lines::Single);
    Size two = TextLayout::measure("HelloHello", Font::systemFont(17), 1000, TextLayout::Lines::Single);
    Size bold = TextLayout::measure("Hello", Font::boldSystemFont(17), 1000, TextLayout::Lines::Single);
    Size big = TextLayout::measure("Hello", Font::systemFont(34), 1000, TextLayout::Lines::Single);
    EXPECT_GT(one.width, 30);
    // Width grows with the text and, further down, with the point size, so doubling either doubles
    // it to within half a point.
    EXPECT_NEAR(two.width, 2 * one.width, 0.5);
    EXPECT_GT(bold.width, one.width);
    EXPECT_NEAR(big.width, 2 * one.width, 0.5);
    EXPECT_NEAR(one.height, 17 * 1.164, 0.5);  // DejaVu Sans ascent plus descent
    Size fromThread;
    std::thread([&] { fromThread = TextLayout::measure("Hello", Font::systemFont(17), 1000, TextLayout::Lines::Single); })
        .join();
    // Compared exactly: measuring on another thread must not differ by even a fraction.
    EXPECT_EQ(fromThread, one);
}

// A thread that measures after the main thread, with nothing of ours ordering the two,
// shares the text library's one shaping buffer, handed over under a lock the thread
// checker cannot see (which its suppressions name): measured the same, nothing reported.
TEST(TextLayoutTest, AThreadMeasuringAfterTheMainThreadWithoutALockOfOursAgrees) {
    // A run of 400 letters without a space has to be broken inside the word to fit the width of
    // 200.
    const std::string text(400, 'x');
    // Relaxed on purpose: the flag makes the thread wait but orders no other memory between the
    // two. A stronger order here would hide the very case being tested.
    std::atomic<bool> mainDone{false};
    Size onThread;
    std::thread later([&] {
        while (!mainDone.load(std::memory_order_relaxed)) std::this_thread::yield();
        onThread = TextLayout::measure(text, Font::systemFont(14), 200, TextLayout::Lines::Wrapped);
    });
    const Size onMain = TextLayout::measure(text, Font::systemFont(14), 200, TextLayout::Lines::Wrapped);
    mainDone.store(true, std::memory_order_relaxed);
    // The join is what makes reading onThread below sound.
    later.join();
    EXPECT_EQ(onThread, onMain);
    // At about 16 points a line for this size, more than 28 means the text did wrap.
    EXPECT_GT(onMain.height, 14 * 2);
}

TEST(TextLayoutTest, WrappingStaysWithinTheWidth) {
    std::string text = "one two three four five six seven";
    // Single pays no heed to the width of 60, so it shows that the text is really too long for one
    // line.
    Size single = TextLayout::measure(text, Font::systemFont(12), 60, TextLayout::Lines::Single);
    Size wrapped = TextLayout::measure(text, Font::systemFont(12), 60, TextLayout::Lines::Wrapped);
    EXPECT_GT(single.width, 60);
    EXPECT_LE(wrapped.width, 60);
    // More than three times the height of one line means at least a fourth line was needed.
    EXPECT_GT(wrapped.height, 3 * single.height);
    // A size of 0 stands for the default point size, and this name gives the bold system font.
    EXPECT_EQ(Font::named("Helvetica-Bold", 0), Font::boldSystemFont(Font::kDefaultPointSize));
}

}  // namespace
}  // namespace tovik::kit
