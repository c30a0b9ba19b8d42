#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/ImageContext.h"
#include "foundation/SystemHelper.h"
#include "media/ImageResize.h"
#include "support/ExifJpeg.h"
#include "support/NoiseImage.h"

namespace tovik {
namespace {

std::shared_ptr<const kit::Image> plain(double width, double height) {
    return kit::Image::filled({width, height}, kit::Color::rgb255(40, 120, 200));
}

using test::noise;

struct ScaleCase {
    const char* name;
    double width, height;
    int64_t side;
    bool thumbnail;
    double expectedWidth, expectedHeight;
};

TEST(ImageResizeTest, ScalingSizes) {
    const ScaleCase cases[] = {
        {"wide picture to 640", 1000, 500, 640, false, 640, 320},
        {"tall picture to 640", 500, 1000, 640, false, 320, 640},
        {"square takes the height", 800, 800, 640, false, 640, 640},
        {"small picture keeps its size", 500, 300, 640, false, 500, 300},
        {"sides are truncated", 1001, 333, 640, false, 640, 212},
        {"thumbnail of a moderate picture", 1000, 500, 90, true, 180, 90},
        {"thumbnail of a narrow picture", 1000, 300, 90, true, 90, 27},
        {"thumbnail of a tall picture", 300, 450, 90, true, 90, 135},
        {"thumbnail of a small picture", 60, 40, 90, true, 60, 40},
    };
    for (const auto& c : cases) {
        auto image = plain(c.width, c.height);
        auto scaled = c.thumbnail ? ImageResize::scaleThumbnailImageWithSize(image, c.side)
                                  : ImageResize::scaleImageWithSize(image, c.side);
        ASSERT_NE(scaled, nullptr) << c.name;
        EXPECT_NE(scaled, image) << c.name << ": always redrawn";
        EXPECT_EQ(scaled->size(), (kit::Size{c.expectedWidth, c.expectedHeight})) << c.name;
        EXPECT_EQ(scaled->orientation(), kit::Image::Orientation::Upright) << c.name;
    }
}

// The message picture and its thumbnail are turned upright in the drawing that
// scales them: each corner of a picture stored with any EXIF orientation shows
// where it shows in the picture turned upright first.
TEST(ImageResizeTest, EveryOrientationIsScaledUpright) {
    kit::ImageContext context({64, 96}, true, 1);  // cells of 32, whole JPEG blocks
    context.fillRect({0, 0, 64, 96}, kit::Color::rgb255(128, 128, 128));
    context.fillRect({0, 0, 32, 32}, kit::Color::redColor());
    context.fillRect({32, 0, 32, 32}, kit::Color::greenColor());
    context.fillRect({0, 64, 32, 32}, kit::Color::blueColor());
    const auto jpeg = context.image()->jpegData(100);
    auto close = [](kit::Pixel a, kit::Pixel b) {
        return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) < 40;
    };
    for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const auto stored = kit::Image::decode(test::withExifOrientation(jpeg, orientation));
        ASSERT_NE(stored, nullptr);
        const auto upright = SystemHelper::straightenImage(stored);
        const bool sides = orientation >= 5;
        const auto message = ImageResize::scaleImageWithSize(stored, 48);
        const auto thumbnail = ImageResize::scaleThumbnailImageWithSize(stored, 32);
        for (const auto& scaled : {message, thumbnail}) {
            ASSERT_NE(scaled, nullptr);
            const kit::Size size = scaled->size();
            EXPECT_EQ(size, sides ? (kit::Size{48, 32}) : (kit::Size{32, 48}));
            EXPECT_EQ(scaled->orientation(), kit::Image::Orientation::Upright);
            const double across = upright->size().width / size.width;
            for (const kit::Point corner : {kit::Point{6, 6}, {size.width - 6, 6}, {6, size.height - 6},
                                            {size.width - 6, size.height - 6}}) {
                const kit::Point there{corner.x * across, corner.y * across};
                EXPECT_TRUE(close(scaled->pixelAtPoint(corner), upright->pixelAtPoint(there)))
                    << corner.x << ", " << corner.y;
            }
        }
    }
}

TEST(ImageResizeTest, CropsAndResizes) {
    auto image = plain(400, 200);
    auto square = ImageResize::cropImage(image, 100);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->size(), (kit::Size{100, 100}));
    auto part = ImageResize::crop(image, kit::Rect(10, 20, 30, 40));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->size(), (kit::Size{30, 40}));
    auto drawn = ImageResize::resizeImage(image, {50, 60});
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->size(), (kit::Size{50, 60}));
    EXPECT_EQ(ImageResize::scaleImageWithSize(nullptr, 640), nullptr);
}

TEST(ImageResizeTest, QualitiesStepDownFrom95) {
    EXPECT_EQ(ImageResize::jpegQualities(), (std::vector<int>{95, 85, 75, 65, 55, 45, 35, 25, 15, 5}));
}

TEST(ImageResizeTest, JpegThatFitsIsTheFirstQuality) {
    auto image = ImageResize::scaleImageWithSize(plain(1000, 800), 640);
    auto jpeg = ImageResize::JPEGImageOfMaxSize(image, 150000);
    EXPECT_LT(jpeg.size(), 150000u);
    EXPECT_EQ(jpeg, image->jpegData(95));
}

TEST(ImageResizeTest, JpegLimitAlwaysHolds) {
    auto image = noise(640);
    // Half of what the lowest quality needs: no quality step alone can keep it.
    const auto limit = int64_t(image->jpegData(5).size() / 2);
    auto jpeg = ImageResize::JPEGImageOfMaxSize(image, limit);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_LT(int64_t(jpeg.size()), limit);
    auto decoded = kit::Image::decode(jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_LT(decoded->pixelWidth(), 640) << "fits only scaled down";
}

TEST(ImageResizeTest, JpegOfATinyLimitIsEmptyRatherThanOver) {
    EXPECT_TRUE(ImageResize::JPEGImageOfMaxSize(plain(10, 10), 10).empty());
    EXPECT_TRUE(ImageResize::JPEGImageOfMaxSize(plain(10, 10), 0).empty());
}

}  // namespace
}  // namespace tovik
