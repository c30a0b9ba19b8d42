/*
 * Checks drawn pictures by sampling single pixels at places where the layouts would differ. The
 * group picture's label tile is instead compared pixel by pixel with one drawn here through
 * createImageWithLabel, so the text itself needs no reference image.
 */
#include <gtest/gtest.h>

#include "foundation/PictureFixture.h"
#include "foundation/SystemHelper.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/Screen.h"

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

TEST_F(SystemHelperImagesTest, RoundedImageHasTransparentCornersAndABorder) {
    auto rounded = SystemHelper::makeRoundedImage(*solid(Color::redColor()), 10, Color::blueColor(), 3);
    EXPECT_EQ(rounded->pixelAt(0, 0).alpha, 0);
    // This point is clear of the left corner's radius of 10 and within the top border's width of
    // 3.
    EXPECT_EQ(rounded->pixelAt(20, 1), kBlue);
    EXPECT_EQ(rounded->pixelAt(20, 20), kRed);
    auto tile = SystemHelper::createImageWithLabel("", 0, {20, 20}, 12);
    Pixel grey = tile->pixelAt(10, 10);
    EXPECT_EQ(grey, (Pixel{170, 170, 170, 255}));  // light grey border over the whole tile
}

// The group picture on a screen of scale 1, 47 x 47: cells of 23 x 23, the second
// column and row from 24.
TEST_F(SystemHelperImagesTest, GroupPictureTiles) {
    auto red = solid(Color::redColor()), green = solid(Color::greenColor()), blue = solid(Color::blueColor()),
         yellow = solid(Color::rgb(1, 1, 0));
    kit::Size size{47, 47};
    // With no pictures there is no group picture, even though the total says 3.
    EXPECT_EQ(SystemHelper::imageByCombiningImages({}, size, 3), nullptr);

    auto one = SystemHelper::imageByCombiningImages({red}, size, 1);
    EXPECT_EQ(one->size(), size);
    EXPECT_EQ(one->pixelAt(46, 46), kRed);

    // Two pictures stand side by side at full height: the last row, 46, is still red on the left.
    auto two = SystemHelper::imageByCombiningImages({red, green}, size, 2);
    EXPECT_EQ(two->pixelAt(10, 23), kRed);
    EXPECT_EQ(two->pixelAt(40, 23), kGreen);
    EXPECT_EQ(two->pixelAt(10, 46), kRed);

    // The first of three keeps the whole left half and the other two share the right one. Row 23
    // lies between the cells (0 to 22 and 24 to 46), so nothing is drawn there.
    auto three = SystemHelper::imageByCombiningImages({red, green, blue}, size, 3);
    EXPECT_EQ(three->pixelAt(10, 40), kRed);
    EXPECT_EQ(three->pixelAt(35, 10), kGreen);
    EXPECT_EQ(three->pixelAt(35, 35), kBlue);
    EXPECT_EQ(three->pixelAt(35, 23).alpha, 0);

    // Four pictures fill the cells column by column: the second goes below the first, not beside
    // it.
    auto four = SystemHelper::imageByCombiningImages({red, green, blue, yellow}, size, 4);
    EXPECT_EQ(four->pixelAt(10, 10), kRed);
    EXPECT_EQ(four->pixelAt(10, 35), kGreen);
    EXPECT_EQ(four->pixelAt(35, 10), kBlue);
    EXPECT_EQ(four->pixelAt(35, 35), kYellow);
}

TEST_F(SystemHelperImagesTest, GroupPictureLabelTile) {
    auto red = solid(Color::redColor());
    std::vector<std::shared_ptr<const Image>> five(5, red);
    kit::Size size{47, 47};
    struct Case {
        int64_t total;
        std::string label;
        double fontSize;
    };
    // The label counts what is left after three pictures: 12 - 3 gives +9, 1002 - 3 gives +999,
    // and 1003 - 3 = 1000 turns to +1K. A total of 2, below the five pictures given, still shows 5
    // - 3 = +2. The font size does not follow the label's length alone: +999 has size 8 but the
    // shorter +2K has 7.
    for (const Case& c : {Case{5, "+2", 12}, Case{12, "+9", 12}, Case{14, "+11", 8}, Case{2500, "+2K", 7},
                          Case{1002, "+999", 8}, Case{1003, "+1K", 7}, Case{2, "+2", 12}}) {
        auto group = SystemHelper::imageByCombiningImages(five, size, c.total);
        kit::ImageContext expected(size, false);
        auto label = SystemHelper::createImageWithLabel(c.label, 0, {23, 23.5}, c.fontSize);
        // Drawn at the cell's own place on a canvas of the group's size, so both pictures can be
        // read with the same coordinates.
        expected.drawImage(*label, kit::Rect({24, 24}, label->size()));
        auto tile = expected.image();
        // Counting the differences gives one failure per case instead of up to 23 x 23 = 529.
        int differing = 0;
        for (int y = 24; y < 47; ++y)
            for (int x = 24; x < 47; ++x) differing += group->pixelAt(x, y) != tile->pixelAt(x, y);
        EXPECT_EQ(differing, 0) << c.total;
        EXPECT_EQ(group->pixelAt(10, 10), kRed);
    }
}

}  // namespace
}  // namespace tovik
