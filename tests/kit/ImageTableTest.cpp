/*
 * Follows an image from a line of text to its pixels: ImageRecipe reads a line, ImageTable keeps
 * the recipes by name, ImagePainter draws one at a given scale, and NamedImages finds, draws and
 * keeps images by name. Some tests use small tables or recipes of their own to pin down the rules,
 * while others walk the whole bundled table, so a bad entry there fails by name or line number.
 * The last test changes the screen scale and the image cache, which are shared by the whole
 * process, and puts them back at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "drivers/SourceFolders.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/ImagePainter.h"
#include "kit/graphics/ImageRecipe.h"
#include "kit/graphics/NamedImages.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"

// The table of the application's images: its lines read or are refused with a reason,
// every glyph it names is one of the icon font's, and every picture is drawn at the
// scale asked for, not enlarged.
namespace tovik::kit {
namespace {

namespace fs = std::filesystem;

// Loaded at the first call and kept until the program ends, so the recipes that find() points to
// stay valid between calls.
const ImageTable& bundledTable() {
    static const ImageTable table = ImageTable::load(test::resourcesFolder() / "images" / ImageTable::kFile);
    return table;
}

// The share of the image's pixels that are not transparent.
double coverage(const Image& image) {
    int shown = 0;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) shown += image.pixelAt(x, y).alpha > 0 ? 1 : 0;
    }
    // The conversion comes before the division; in whole numbers, any image not fully covered
    // would give 0. An image without pixels gives NaN, which fails a greater-than check.
    return double(shown) / (image.pixelWidth() * image.pixelHeight());
}

TEST(ImageTable, ReadsALineOrSaysWhyNot) {
    auto read = ImageRecipe::parseLine("nav_settings.png glyph settings #FFFFFF80 24 20", nullptr);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->first, "nav_settings.png");
    EXPECT_EQ(read->second.kind, ImageRecipe::Kind::Glyph);
    EXPECT_EQ(read->second.argument, "settings");
    // The last two digits of the colour are its alpha: hexadecimal 80 is 128 of 255, about half.
    EXPECT_EQ(read->second.color, Color::rgb255(255, 255, 255, 128 / 255.0));
    // Width and height differ on purpose, so reading the two fields in the wrong order would show.
    EXPECT_EQ(read->second.size, (Size{24, 20}));

    struct Case {
        const char* line;
        const char* reason;
    };
    // Each line breaks one rule and is otherwise good, so the reason tells which check refused it.
    // A dash stands for no argument: a dot accepts it, a glyph does not.
    for (const Case& c : {Case{"a.png glyph settings #FFFFFF 24", "want six fields"},
                          Case{"a.png glyph settings #FFFFFF 24 24 9", "more than six fields"},
                          Case{"a.png sparkle - #FFFFFF 24 24", "unknown kind \"sparkle\""},
                          Case{"a.png dot - white 24 24", "colour \"white\" is not #RRGGBB or #RRGGBBAA"},
                          Case{"a.png dot - #FFFFFG 24 24", "colour \"#FFFFFG\" is not #RRGGBB or #RRGGBBAA"},
                          Case{"a.png dot - #FFFFFF 0 24", "size out of range"},
                          Case{"a.png dot - #FFFFFF 24 99999", "size out of range"},
                          Case{"a.png glyph - #FFFFFF 24 24", "kind wants an argument"},
                          Case{"a.png ring big #FFFFFF 24 24", "kind takes none"},
                          Case{"a.png shade left #000000 24 24", "shade is down or up"}}) {
        // A fresh string for each case, so a reason left by the line before cannot pass for this
        // one.
        std::string error;
        EXPECT_FALSE(ImageRecipe::parseLine(c.line, &error).has_value()) << c.line;
        EXPECT_EQ(error, c.reason) << c.line;
    }
}

TEST(ImageTable, SkipsCommentsAndBadLinesAndKeepsTheRest) {
    // Besides the comment, the blank lines and the short line for b.png, a.png comes twice. The
    // later line wins, so one recipe is left and it is the ring, not the dot.
    const ImageTable table = ImageTable::parse("# a comment\n\n  \na.png dot - #FF0000 16 16\nb.png dot\n"
                                               "a.png ring - #00FF00 20 20\n");
    ASSERT_EQ(table.recipes().size(), 1u);
    ASSERT_NE(table.find("a.png"), nullptr);
    EXPECT_EQ(table.find("a.png")->kind, ImageRecipe::Kind::Ring);
    EXPECT_EQ(table.find("b.png"), nullptr);
}

TEST(ImageTable, EveryLineOfTheBundledTableReads) {
    std::string text;
    {
        // Reads the raw file, because the parsed table leaves out bad lines and so could not show
        // that there were any.
        std::ifstream in(test::resourcesFolder() / "images" / ImageTable::kFile);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    std::istringstream lines(text);
    std::string line;
    // Skipped lines are counted too, so the number in a failure is the line's place in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::string error;
        EXPECT_TRUE(ImageRecipe::parseLine(line, &error).has_value()) << "line " << number << ": " << error;
    }
    // With a missing or empty file the loop above would check nothing and pass; this count catches
    // that.
    EXPECT_GT(bundledTable().recipes().size(), 200u);
}

// A ligature the font does not know is laid out letter by letter, far wider than one
// glyph, and would show as a word.
TEST(ImageTable, EveryGlyphIsOneOfTheIconFont) {
    for (const auto& [name, recipe] : bundledTable().recipes()) {
        // A dot bears a glyph where its argument names one.
        if (recipe.argument.empty() || (recipe.kind != ImageRecipe::Kind::Glyph &&
                                        recipe.kind != ImageRecipe::Kind::Badge && recipe.kind != ImageRecipe::Kind::Dot))
            continue;
        // The limit follows from the font size: 24 for one glyph, with half a point to spare.
        const Size measured = TextLayout::measure(recipe.argument, Font::iconFont(24), 0, TextLayout::Lines::Single);
        EXPECT_LE(measured.width, 24.5) << name << ": \"" << recipe.argument << "\" is no glyph of the icon font";
    }
}

// The pictures of opposite actions that the screens show side by side: a person tells
// them apart only by their glyphs, so no two share one.
TEST(ImageTable, OppositeActionsShowDifferentGlyphs) {
    const std::pair<const char*, const char*> opposites[] = {
        {"up_arrow.png", "down_arrow.png"},           {"up_arrow_unselected.png", "down_arrow_unselected.png"},
        {"approve_image.png", "decline_image.png"},   {"accept.png", "decline.png"},
        {"channel_mute.png", "channel_unmute.png"},   {"speaker_on.png", "speaker_off.png"},
        {"nav_speaker_on.png", "nav_speaker_off.png"}, {"history_play.png", "history_pause.png"},
        {"playbutton.png", "stopbutton.png"},         {"expand.png", "contract.png"},
        {"trusted.png", "untrusted.png"},
    };
    for (const auto& [first, second] : opposites) {
        const ImageRecipe* one = bundledTable().find(first);
        const ImageRecipe* other = bundledTable().find(second);
        // Stops the test at a name the table lacks, before the pointers are used below.
        ASSERT_NE(one, nullptr) << first;
        ASSERT_NE(other, nullptr) << second;
        // Only the arguments are compared, so a pair that differs just in colour or size fails,
        // and so does a pair in which neither names a glyph.
        EXPECT_NE(one->argument, other->argument) << first << " and " << second << " show one glyph";
    }
}

TEST(ImageTable, EveryPictureIsDrawnAtTheScaleAskedForAndShowsSomething) {
    for (double scale : {1.0, 2.0, 3.0}) {
        for (const auto& [name, recipe] : bundledTable().recipes()) {
            auto image = ImagePainter::paint(name, recipe, scale);
            ASSERT_NE(image, nullptr) << name;
            EXPECT_EQ(image->name(), name);
            EXPECT_EQ(image->scale(), scale) << name;
            // Sizes are in points and round to the nearest pixel: 24 points at scale 3 make 72
            // pixels.
            EXPECT_EQ(image->pixelWidth(), std::lround(recipe.size.width * scale)) << name;
            EXPECT_EQ(image->pixelHeight(), std::lround(recipe.size.height * scale)) << name;
            // The size checks would pass for a blank picture of the right size; this one does not.
            EXPECT_GT(coverage(*image), 0.0) << name << " at scale " << scale << " is empty";
        }
    }
}

TEST(ImageTable, AGlyphIsDrawnInItsColourAroundTheMiddle) {
    // 24 points at scale 3 give 72 pixels a side, so pixel 36, 36 lies in the middle, where this
    // glyph is solid, and 0, 0 is a corner it leaves clear.
    const ImageRecipe recipe{ImageRecipe::Kind::Glyph, "stop", Color::rgb255(200, 0, 0), {24, 24}};
    auto image = ImagePainter::paint("stop.png", recipe, 3);
    const Pixel middle = image->pixelAt(36, 36);
    EXPECT_EQ(middle, (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(image->pixelAt(0, 0).alpha, 0);
}

TEST(ImageTable, AShadeFadesToClearWithNoText) {
    const ImageRecipe down{ImageRecipe::Kind::Shade, "down", Color::rgb255(0, 0, 0, 0.4), {320, 10}};
    auto image = ImagePainter::paint("header_trans.png", down, 2);
    // One above the highest alpha, so the first row passes the check whatever its tone.
    int previous = 256;
    // 10 points at scale 2 are 20 rows. Alpha starts no higher than 0.4 of 255, which is 102, so
    // it drops by about 5 a row, enough for each row to be strictly fainter than the one above.
    for (int y = 0; y < image->pixelHeight(); ++y) {
        const int alpha = image->pixelAt(0, y).alpha;
        EXPECT_LT(alpha, previous) << "row " << y;
        // Every row is one even tone across: nothing is written on it.
        EXPECT_EQ(image->pixelAt(image->pixelWidth() / 2, y).alpha, alpha) << "row " << y;
        previous = alpha;
    }
}

TEST(NamedImagesTable, AnImageOfTheTableIsDrawnAtTheScreensScaleAndKept) {
    Screen::setScale(3);
    // Cleared after each change of scale, so that an image kept from the former scale is not
    // handed out again.
    NamedImages::clearCache();
    auto image = NamedImages::imageNamed("nav_settings.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->name(), "nav_settings.png");
    EXPECT_EQ(image->scale(), 3.0);
    EXPECT_EQ(image->pixelWidth(), 72);
    // The second lookup must give the very same object, not an equal one drawn anew.
    EXPECT_EQ(NamedImages::imageNamed("nav_settings.png"), image);

    Screen::setScale(2);
    NamedImages::clearCache();
    EXPECT_EQ(NamedImages::imageNamed("nav_settings.png")->pixelWidth(), 48);
    EXPECT_EQ(NamedImages::imageNamed("no_such_picture.png"), nullptr);
    // Scale and cache outlive this test, so both are put back for the tests that run after it.
    Screen::reset();
    NamedImages::clearCache();
}

}  // namespace
}  // namespace tovik::kit
