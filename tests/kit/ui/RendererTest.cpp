/*
 * Draws small view trees into images and checks the pixels that come out. Most tests build a tree
 * with the helpers, hand its root to Renderer::render with a scale in pixels per point, and then
 * probe single pixels or count dark ones; the tests about the keyboard, the caret and alerts take
 * screenshots from a ViewHarness instead. pixelAtPoint takes points and pixelAt takes pixels, and
 * the two agree at scale 1, which the counting loops rely on. The last tests compare whole screens
 * with stored PNG files, so the screen builders and those files have to change together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <filesystem>
#include <memory>
#include <string>

#include "drivers/SourceFolders.h"
#include "harness/ImageComparison.h"
#include "harness/ViewHarness.h"
#include "kit/graphics/ImageContext.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/MapView.h"
#include "kit/ui/MenuController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Slider.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/render/Renderer.h"

namespace tovik::kit::ui {
namespace {

std::shared_ptr<View> box(Rect frame, Color color) {
    auto view = std::make_shared<View>();
    view->setFrame(frame);
    view->backgroundColor = color;
    return view;
}

// A white 40 x 40 canvas.
std::shared_ptr<View> canvas() { return box({0, 0, 40, 40}, Color::whiteColor()); }

// Red above the middle, blue below it, over the whole canvas with rounded corners.
GradientLayer halves() {
    GradientLayer layer;
    layer.colors = {Color::redColor(), Color::redColor(), Color::blueColor(), Color::blueColor()};
    // Both inner stops lie at 0.5, so the colour jumps at y = 20 instead of blending, and probes
    // at y 5 and 35 see pure red and pure blue. Colours and locations pair up by index, so the two
    // lists need the same length.
    layer.locations = {0, 0.5, 0.5, 1};
    layer.frame = {0, 0, 40, 40};
    // The pixel at (1, 1) is nearly 13 points from the corner's centre at (10, 10), beyond the
    // radius of 10, so the white canvas has to show there.
    layer.cornerRadius = 10;
    return layer;
}

// A red view over the canvas with a blue square in its lower right, behind the mask.
std::shared_ptr<View> masked(std::shared_ptr<View> mask) {
    auto view = box({0, 0, 40, 40}, Color::redColor());
    view->addSubview(box({20, 20, 20, 20}, Color::blueColor()));
    // The mask counts by its alpha and not its colour: a black mask shows red as red. A mask of
    // alpha 0.5 over the blue square gives half blue and half white, {128, 128, 255}.
    view->maskView = std::move(mask);
    return view;
}

// A view casting a sharp shadow of the opacity, 5 points right and down.
std::shared_ptr<View> shadowed(std::shared_ptr<View> view, double opacity) {
    // The view passed in is changed and returned, not copied. The usual box spans 10 to 20, so its
    // shadow spans 15 to 25: (22, 22) lies in the shadow alone, while (18, 18) lies in both and
    // has to show the view. The colour is left at its default, which the probes expect to be
    // black.
    view->layerShadow.opacity = opacity;
    view->layerShadow.offset = {5, 5};
    view->layerShadow.radius = 0;
    return view;
}

// The pixels whose red lies below the level: dark ones, or with a low level black ones.
int darkPixels(const Image& image, int below = 128) {
    int dark = 0;
    // Just the red channel is read, so on a white ground black and blue count as dark while pure
    // red does not.
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x) dark += image.pixelAt(x, y).red < below ? 1 : 0;
    return dark;
}

TEST(RendererTest, PixelProbes) {
    // The probe is in canvas points. Each case gets a canvas of its own, so the cases do not
    // depend on their order.
    struct Case {
        const char* name;
        std::function<void(View&)> build;
        Point probe;
        Pixel expected;
    };
    const Case cases[] = {
        {"a background", [](View& c) { c.addSubview(box({10, 10, 10, 10}, Color::redColor())); }, {15, 15},
         {255, 0, 0, 255}},
        {"a hidden view draws nothing",
         [](View& c) {
             auto red = box({10, 10, 10, 10}, Color::redColor());
             red->hidden = true;
             c.addSubview(red);
         },
         {15, 15}, {255, 255, 255, 255}},
        {"alpha blends the whole group",
         [](View& c) {
             auto half = box({10, 10, 20, 20}, Color::redColor());
             // Half red over white gives 255 * 0.5 = 127.5 for green and blue, expected as 128.
             // The probe lies in both the view and its subview; were each blended by itself, the
             // white left there would be a quarter, about 64.
             half->alpha = 0.5;
             half->addSubview(box({0, 0, 10, 10}, Color::redColor()));  // no darker where both lie
             c.addSubview(half);
         },
         {12, 12}, {255, 128, 128, 255}},
        {"a scale turns about the centre",
         [](View& c) {
             auto blue = box({15, 15, 10, 10}, Color::blueColor());
             // Scaled about its centre (20, 20), the box grows from 15..25 to 10..30 and reaches
             // the probe at 11. Scaled from its own corner it would start at 15 and miss it.
             blue->transform = AffineTransform::scale(2, 2);
             c.addSubview(blue);
         },
         {11, 11}, {0, 0, 255, 255}},
        {"clipped to rounded corners",
         [](View& c) {
             auto round = box({0, 0, 40, 40}, Color::redColor());
             // A radius of half the side makes the box a circle. The probe at (1, 1) lies outside
             // it, so the green subview, which fills the whole square, would show there without
             // the clipping.
             round->cornerRadius = 20;
             round->clipsToBounds = true;
             round->addSubview(box({0, 0, 40, 40}, Color::greenColor()));
             c.addSubview(round);
         },
         {1, 1}, {255, 255, 255, 255}},
        {"a border inside the bounds",
         [](View& c) {
             auto framed = box({10, 10, 20, 20}, Color::whiteColor());
             // The border takes up x 10 to 13, inside the frame, and the probe at x 11 falls in
             // it.
             framed->borderWidth = 3;
             framed->borderColor = Color::blueColor();
             c.addSubview(framed);
         },
         {11, 20}, {0, 0, 255, 255}},
        {"a scrolled view shows its content moved",
         [](View& c) {
             auto scroller = box({0, 0, 40, 40}, Color::whiteColor());
             scroller->addSubview(box({0, 30, 40, 10}, Color::redColor()));
             // With the origin at y 30, the content from y 30 to 40 is drawn at y 0 to 10, so the
             // probe at y 5 sees red.
             scroller->setBoundsOrigin({0, 30});
             c.addSubview(scroller);
         },
         {5, 5}, {255, 0, 0, 255}},
        {"a gradient layer at its first stops",
         [](View& c) { c.sublayers.push_back(halves()); },
         {20, 5}, {255, 0, 0, 255}},
        {"a gradient layer at its last stops",
         [](View& c) { c.sublayers.push_back(halves()); },
         {20, 35}, {0, 0, 255, 255}},
        {"a gradient layer keeps its rounded corners",
         [](View& c) { c.sublayers.push_back(halves()); },
         {1, 1}, {255, 255, 255, 255}},
        {"a gradient layer lies behind the subviews",
         [](View& c) {
             c.sublayers.push_back(halves());
             // The green box spans x 10 to 30 and y 0 to 20. At the probe (20, 5) the gradient
             // alone would be red, so green shows that subviews are drawn later.
             c.addSubview(box({10, 0, 20, 20}, Color::greenColor()));
         },
         {20, 5}, {0, 255, 0, 255}},
        {"a view shows where its mask is opaque",
         [](View& c) { c.addSubview(masked(box({0, 0, 20, 40}, Color::blackColor()))); },
         {10, 20}, {255, 0, 0, 255}},
        {"a view shows nothing where its mask is clear",
         [](View& c) { c.addSubview(masked(box({0, 0, 20, 40}, Color::blackColor()))); },
         {30, 20}, {255, 255, 255, 255}},
        {"a view shows by its mask's alpha, with its subviews",
         [](View& c) { c.addSubview(masked(box({0, 0, 40, 40}, Color::white(0, 0.5)))); },
         {30, 30}, {128, 128, 255, 255}},
        {"a shadow falls by its offset at its opacity",
         [](View& c) { c.addSubview(shadowed(box({10, 10, 10, 10}, Color::redColor()), 0.5)); },
         {22, 22}, {128, 128, 128, 255}},
        {"a shadow lies under the view",
         [](View& c) { c.addSubview(shadowed(box({10, 10, 10, 10}, Color::redColor()), 1)); },
         {18, 18}, {255, 0, 0, 255}},
        {"a shadow of opacity 0 is none",
         [](View& c) { c.addSubview(shadowed(box({10, 10, 10, 10}, Color::redColor()), 0)); },
         {22, 22}, {255, 255, 255, 255}},
        {"a shadow takes its colour",
         [](View& c) {
             auto view = shadowed(box({10, 10, 10, 10}, Color::redColor()), 1);
             view->layerShadow.color = Color::blueColor();
             c.addSubview(view);
         },
         {22, 22}, {0, 0, 255, 255}},
        {"a view of no size casts the shadow of its subviews",
         [](View& c) {
             auto point = shadowed(std::make_shared<View>(), 1);
             // The view has no area and no background, so the shadow's shape has to come from what
             // its subview draws. The subview fills 10 to 20 and its shadow 15 to 25.
             point->setFrame({10, 10, 0, 0});
             point->addSubview(box({0, 0, 10, 10}, Color::redColor()));
             c.addSubview(point);
         },
         {22, 22}, {0, 0, 0, 255}},
        {"a view that clips clips its shadow",
         [](View& c) {
             auto view = shadowed(box({10, 10, 10, 10}, Color::redColor()), 1);
             // Clipping cuts at the bounds, 10 to 20, and the offset shadow beyond them goes too,
             // which leaves (22, 22) white.
             view->clipsToBounds = true;
             c.addSubview(view);
         },
         {22, 22}, {255, 255, 255, 255}},
        {"a shadow follows the view's alpha",
         [](View& c) {
             auto view = shadowed(box({10, 10, 10, 10}, Color::redColor()), 1);
             // The two factors multiply: a shadow of opacity 1 under alpha 0.5 is half black over
             // white, 128.
             view->alpha = 0.5;
             c.addSubview(view);
         },
         {22, 22}, {128, 128, 128, 255}},
        {"a mask follows the view's own alpha",
         [](View& c) {
             auto view = masked(box({0, 0, 20, 40}, Color::blackColor()));
             view->alpha = 0.5;
             c.addSubview(view);
         },
         {10, 10}, {255, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        auto root = canvas();
        c.build(*root);
        auto image = Renderer::render(*root, 1);
        Pixel p = image->pixelAtPoint(c.probe);
        // The tolerance of 2 levels absorbs rounding in the blends, where exact halves such as
        // 127.5 occur.
        EXPECT_NEAR(p.red, c.expected.red, 2) << c.name;
        EXPECT_NEAR(p.green, c.expected.green, 2) << c.name;
        EXPECT_NEAR(p.blue, c.expected.blue, 2) << c.name;
        EXPECT_NEAR(p.alpha, c.expected.alpha, 2) << c.name;
    }
}

TEST(RendererTest, ALabelsTextShadowLiesUnderItsTextByTheOffset) {
    // The two pictures differ just in the shadow's colour, so whatever changes between them comes
    // from the shadow. Without a colour no shadow is drawn.
    auto draw = [](std::optional<Color> shadow) {
        auto root = canvas();
        auto label = std::make_shared<Label>();
        label->setFrame({0, 0, 40, 40});
        label->text = "Hi";
        label->font = Font::boldSystemFont(24);
        label->textColor = Color::redColor();
        label->shadowColor = shadow;
        label->shadowOffset = {2, 2};
        root->addSubview(label);
        return Renderer::render(*root, 1);
    };
    auto plain = draw(std::nullopt), shadowed = draw(Color::blueColor());
    int blue = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            Pixel before = plain->pixelAt(x, y), after = shadowed->pixelAt(x, y);
            // Pixels that are pure red are wholly covered by the letters and must stay as they
            // were. Pixels on the soft edges of the letters are left out, since a shadow
            // underneath may tint them.
            if (before == Pixel{255, 0, 0, 255}) {
                EXPECT_EQ(after, before) << x << "," << y;
            }
            blue += after == Pixel{0, 0, 255, 255} ? 1 : 0;
            // The plain picture must hold no pure blue, or the count of blue pixels would prove
            // nothing about the shadow.
            EXPECT_NE(before, (Pixel{0, 0, 255, 255}));
        }
    }
    EXPECT_GT(blue, 0);
}

TEST(RendererTest, ABlurredShadowFadesOverItsRadius) {
    auto root = box({0, 0, 60, 70}, Color::whiteColor());
    auto view = box({10, 10, 20, 20}, Color::redColor());
    // The values are the colour, the offset, the opacity and the radius. The offset of 20 equals
    // the view's height, so the shadow lies wholly below the view and can be probed by itself.
    view->layerShadow = {Color::blackColor(), {0, 20}, 1, 4};
    root->addSubview(view);
    auto image = Renderer::render(*root, 2);
    // The shadow covers (10, 30) to (30, 50); its lower edge fades out downwards.
    EXPECT_EQ(image->pixelAtPoint({20, 40}).red, 0);
    int previous = 0;
    // Around the lower edge at y 50, each sample has to be brighter than the one before and still
    // short of white. As previous starts at 0, the sample at y 49 must already be fading, though
    // it lies inside the edge. The steps of 1.5 points are 3 pixels at scale 2, so no two samples
    // share a pixel.
    for (double y : {49.0, 50.5, 52.0, 53.5}) {
        int red = image->pixelAtPoint({20, y}).red;
        EXPECT_GT(red, previous) << y;
        EXPECT_LT(red, 255) << y;
        previous = red;
    }
    // This is 8 points below the edge, twice the radius, where the shadow must have ended.
    EXPECT_EQ(image->pixelAtPoint({20, 58}).red, 255);
    EXPECT_EQ(image->pixelAtPoint({20, 20}), (Pixel{255, 0, 0, 255}));
}

// Three rows of 20 points in one section, white on a green table.
class ThreeRows : public TableViewDataSource {
public:
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath) override {
        // A new cell is made for each request and the index path is ignored, so the rows look
        // alike and differences between probes come from the separators.
        auto cell = std::make_shared<TableViewCell>();
        cell->backgroundColor = Color::whiteColor();
        return cell;
    }
};

TEST(RendererTest, SeparatorsLieBetweenRowsByTheirStyleColourAndInset) {
    using Style = TableViewCellSeparatorStyle;
    const Pixel white{255, 255, 255, 255}, blue{0, 0, 255, 255};
    struct Case {
        // One case is one table and one probe. A colour of nullopt leaves the choice to the table,
        // which is expected to use its own grey.
        const char* name;
        TableViewStyle tableStyle;
        Style separators;
        std::optional<Color> colour;
        int row;
        // The probe in the row's coordinates; rows are 20 points high, pixels half a point.
        Point probe;
        Pixel expected;
    };
    const Case cases[] = {
        {"under a row with one after it", TableViewStyle::Plain, Style::SingleLine, Color::blueColor(), 0, {20, 19.75},
         blue},
        {"inset from the left", TableViewStyle::Plain, Style::SingleLine, Color::blueColor(), 0, {10, 19.75}, white},
        {"inset from the right", TableViewStyle::Plain, Style::SingleLine, Color::blueColor(), 0, {57, 19.75}, white},
        {"a pixel thick", TableViewStyle::Plain, Style::SingleLine, Color::blueColor(), 0, {20, 19.25}, white},
        {"none under the section's last row", TableViewStyle::Plain, Style::SingleLine, Color::blueColor(), 2,
         {20, 19.75}, white},
        {"none when switched off", TableViewStyle::Plain, Style::None, Color::blueColor(), 0, {20, 19.75}, white},
        {"the platform grey without a colour", TableViewStyle::Plain, Style::SingleLine, std::nullopt, 0, {20, 19.75},
         {200, 199, 204, 255}},
        {"a group's top at full width", TableViewStyle::Grouped, Style::SingleLine, Color::blueColor(), 0, {5, 0.25},
         blue},
        {"a group's bottom at full width", TableViewStyle::Grouped, Style::SingleLine, Color::blueColor(), 2,
         {5, 19.75}, blue},
        {"inset inside a group", TableViewStyle::Grouped, Style::SingleLine, Color::blueColor(), 1, {5, 19.75}, white},
    };
    // One data source serves the tables of all cases; being static, it outlives each of them.
    static const auto rows = std::make_shared<ThreeRows>();
    for (const Case& c : cases) {
        auto table = std::make_shared<TableView>(c.tableStyle);
        table->setFrame({0, 0, 60, 140});
        // Green is no expected colour, so a probe that misses its row fails instead of passing as
        // white.
        table->backgroundColor = Color::greenColor();
        table->rowHeight = 20;
        table->dataSource = rows;
        table->separatorStyle = c.separators;
        table->separatorColor = c.colour;
        // The insets run top, left, bottom, right. On a table 60 wide the line goes from x 15 to
        // 55: the probe at 20 meets it, while those at 10 and 57 lie beside it. At scale 2 the
        // line is the row's last pixel, from 19.5 to 20, so 19.75 hits it and 19.25 hits the pixel
        // above.
        table->separatorInset = {0, 15, 0, 5};
        auto image = Renderer::render(*table, 2);
        // Adding the row's own origin keeps the probes right for both table styles, wherever a
        // grouped table places its first row.
        Rect row = table->rectForRowAtIndexPath({0, c.row});
        EXPECT_EQ(image->pixelAtPoint({row.x() + c.probe.x, row.y() + c.probe.y}), c.expected) << c.name;
    }
}

TEST(RendererTest, ScaleAndOwnDrawing) {
    class Cross : public View {
    public:
        void drawRect(ImageContext& context, Rect rect) override {
            context.moveToPoint({0, rect.height() / 2});
            context.addLineToPoint({rect.width(), rect.height() / 2});
            context.strokePath(Color::blackColor(), 2);
        }
    };
    auto root = canvas();
    auto cross = std::make_shared<Cross>();
    cross->setFrame({0, 0, 40, 40});
    root->addSubview(cross);
    auto image = Renderer::render(*root, 3);
    EXPECT_EQ(image->pixelWidth(), 120);
    EXPECT_EQ(image->scale(), 3);
    EXPECT_LT(image->pixelAtPoint({20, 20}).red, 40);
    EXPECT_EQ(image->pixelAtPoint({20, 10}).red, 255);
}

TEST(RendererTest, ATurningSpinnerShowsItsSpokesAndAStoppedOneNothing) {
    auto spokesDrawn = [](bool turning) {
        auto root = canvas();
        auto spinner = std::make_shared<ActivityIndicatorView>();
        spinner->setFrame({10, 10, 20, 20});
        spinner->hidesWhenStopped = false;
        // The spinner is marked as not hidden in both runs, and hidesWhenStopped is set to its
        // final value after a possible start. The stopped one must therefore draw nothing because
        // it is stopped, not because the test hid it.
        spinner->hidden = false;
        if (turning) spinner->startAnimating();
        spinner->hidesWhenStopped = !turning;
        root->addSubview(spinner);
        auto image = Renderer::render(*root, 1);
        int dark = 0;
        // The loops cover the spinner's frame, and the limit of 200 lets grey spokes count as well
        // as black ones.
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 30; ++x) dark += image->pixelAt(x, y).red < 200 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(spokesDrawn(true), 20);
    EXPECT_EQ(spokesDrawn(false), 0);
}

TEST(RendererTest, ASpinnerInALargerFrameKeepsItsSizeInTheMiddle) {
    auto root = canvas();
    auto spinner = std::make_shared<ActivityIndicatorView>();
    spinner->setFrame({0, 0, 40, 40});
    spinner->startAnimating();
    root->addSubview(spinner);
    auto image = Renderer::render(*root, 1);
    // Counts over the full height in columns x0 up to but not including x1. A spinner that kept
    // its 20 points in a frame of 40 lies in columns 10 to 29, so the first ten columns must stay
    // white; one stretched to the frame would reach into them.
    auto darkIn = [&](int x0, int x1) {
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = x0; x < x1; ++x) dark += image->pixelAt(x, y).red < 200 ? 1 : 0;
        return dark;
    };
    EXPECT_EQ(darkIn(0, 10), 0) << "the spokes reach the frame's edge";
    EXPECT_GT(darkIn(10, 30), 20);
}

TEST(RendererTest, WrappedLabelsKeepTheirAlignment) {
    struct Case {
        TextAlignment alignment;
        int darkThird;  // 0 left, 1 middle, 2 right
    };
    for (const Case& c : {Case{TextAlignment::Left, 0}, Case{TextAlignment::Center, 1}, Case{TextAlignment::Right, 2}}) {
        auto root = box({0, 0, 150, 40}, Color::whiteColor());
        auto label = std::make_shared<Label>();
        label->setFrame({0, 0, 150, 40});
        // Zero sets no limit on the lines, which makes this the case for labels that may wrap,
        // even though the short text fits on one line.
        label->numberOfLines = 0;
        label->textAlignment = c.alignment;
        label->text = "Hi";
        root->addSubview(label);
        auto image = Renderer::render(*root, 1);
        // The picture is 150 pixels wide at scale 1, so x / 50 gives 0, 1 or 2: column 99 falls in
        // the middle third and column 100 in the right one. A wider picture would index past the
        // array.
        int dark[3] = {0, 0, 0};
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x) dark[x / 50] += image->pixelAt(x, y).red < 128 ? 1 : 0;
        for (int third = 0; third < 3; ++third) {
            if (third == c.darkThird) EXPECT_GT(dark[third], 10) << third;
            else EXPECT_EQ(dark[third], 0) << "the text lies in third " << c.darkThird << ", not " << third;
        }
    }
}

// The middle row of the picture's dark pixels, in points; none without dark pixels.
std::optional<double> middleOfTheDark(const Image& image) {
    double sum = 0;
    int dark = 0;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y).red < 128) {
                // Each dark pixel adds its row, so the result is a weighted mean: three dark
                // pixels in row 10 and one in row 30 give 60 / 4 = 15. Rows are pixel rows, which
                // equal points in a picture drawn at scale 1.
                sum += y;
                ++dark;
            }
    // Without this return an empty picture would divide zero by zero, and the result would be no
    // number.
    if (dark == 0) return std::nullopt;
    return sum / dark;
}

TEST(RendererTest, WrappedLinesSitInTheMiddleOfATallerLabelAsOneLineDoes) {
    // One line, no limit and a limit of two must all put the text near y 30, half of the label's
    // 60 points.
    for (int lines : {1, 0, 2}) {
        auto root = box({0, 0, 150, 60}, Color::whiteColor());
        auto label = std::make_shared<Label>();
        label->setFrame({0, 0, 150, 60});
        label->numberOfLines = lines;
        label->text = "Mute user";
        root->addSubview(label);
        const auto middle = middleOfTheDark(*Renderer::render(*root, 1));
        // This tests that there is a value, not that it differs from zero, and it has to come
        // before the dereference.
        ASSERT_TRUE(middle) << lines;
        EXPECT_NEAR(*middle, 30, 3) << lines << " lines";
    }
}

TEST(RendererTest, TheSelectedTabShowsItsTitleOnItsIndicatorInTheColoursSetForTheStates) {
    const Color bar = Color::rgb255(66, 72, 82), indicator = Color::rgb255(211, 216, 220);
    auto tabs = std::make_shared<TabBar>();
    tabs->setFrame({0, 0, 200, TabBar::kHeight});
    tabs->backgroundImage = StretchableImage{Image::filled({200, TabBar::kHeight}, bar), {}};
    // Two tabs share the 200 points, so the indicator is made 100 wide. Selecting index 1 puts it
    // over the right half, x 100 to 199.
    tabs->selectionIndicatorImage = StretchableImage{Image::filled({100, TabBar::kHeight}, indicator), {}};
    // As the themes set them: a clear tint, a dark title when selected, a light one else.
    tabs->tintColor = Color::clearColor();
    // Since the tint is clear, a title drawn in the tint would not be seen; the titles can show
    // just by the colours set here for the states.
    tabs->itemTitleTextAttributes[ControlState::Selected] = {Color::blackColor(), std::nullopt, std::nullopt};
    tabs->itemTitleTextAttributes[ControlState::Normal] = {Color::whiteColor(), std::nullopt, std::nullopt};
    for (const char* title : {"Profile", "Users"}) {
        auto item = std::make_shared<TabBarItem>();
        item->title = title;
        tabs->items.push_back(item);
    }
    tabs->selectedIndex = 1;
    const auto image = Renderer::render(*tabs, 1);
    // Under the titles (y 32 to 46): the selected share shows the indicator and dark
    // letters, the other the bar and light letters.
    auto count = [&](int from, const std::function<bool(const Pixel&)>& wanted) {
        // The strip is 100 x 14 = 1400 pixels for each tab, so more than 500 in the indicator's
        // exact colour leaves ample room for the letters.
        int found = 0;
        for (int y = 32; y < 46; ++y)
            for (int x = from; x < from + 100; ++x) found += wanted(image->pixelAt(x, y)) ? 1 : 0;
        return found;
    };
    EXPECT_GT(count(100, [](const Pixel& p) { return p.red == 211 && p.green == 216; }), 500) << "no indicator";
    // The limit of 60 lies below the bar's own red of 66, so bare bar does not count as dark
    // letters.
    EXPECT_GT(count(100, [](const Pixel& p) { return p.red < 60; }), 10) << "the selected title does not show";
    EXPECT_GT(count(0, [](const Pixel& p) { return p.red > 200; }), 10) << "the other title does not show";
    // The indicator's red of 211 would also pass the check for light letters above. This line
    // rules the indicator out on the left, so the light pixels found there belong to the title.
    EXPECT_EQ(count(0, [](const Pixel& p) { return p.red == 211 && p.green == 216; }), 0);
}

TEST(RendererTest, AScrolledViewShowsItsContentOnlyWithinItsBounds) {
    auto root = canvas();
    auto scroll = std::make_shared<ScrollView>();
    scroll->setFrame({0, 10, 40, 20});
    scroll->contentSize = {40, 60};
    scroll->addSubview(box({0, 0, 40, 60}, Color::redColor()));
    // Moved up by 20, the content of 60 points would cover y -10 to 50 of the canvas. The frame
    // covers just y 10 to 30, so red at y 5 or 35 would mean that the view does not clip.
    scroll->setContentOffset({0, 20});
    root->addSubview(scroll);
    const auto image = Renderer::render(*root, 1);
    EXPECT_EQ(image->pixelAt(20, 20), (Pixel{255, 0, 0, 255})) << "the content shows in the bounds";
    EXPECT_EQ(image->pixelAt(20, 5), (Pixel{255, 255, 255, 255})) << "the content scrolled out shows above";
    EXPECT_EQ(image->pixelAt(20, 35), (Pixel{255, 255, 255, 255})) << "the content below shows under";
}

TEST(RendererTest, TextsShowAndSecretsDoNot) {
    auto labelled = [](const std::string& text) {
        auto root = box({0, 0, 120, 30}, Color::whiteColor());
        auto label = std::make_shared<Label>();
        label->setFrame({0, 0, 120, 30});
        label->text = text;
        root->addSubview(label);
        return Renderer::render(*root, 1);
    };
    EXPECT_EQ(darkPixels(*labelled("")), 0);
    EXPECT_GT(darkPixels(*labelled("Hello")), 20);

    auto field = [](const std::string& text, bool secure) {
        auto root = box({0, 0, 120, 30}, Color::whiteColor());
        auto f = std::make_shared<TextField>();
        f->setFrame({0, 0, 120, 30});
        f->text = text;
        f->secureTextEntry = secure;
        root->addSubview(f);
        return Renderer::render(*root, 1);
    };
    // The two secrets have the same length but share no letter. At zero tolerance they must look
    // the same, so the picture gives away nothing about the letters themselves.
    auto secretA = field("abc", true), secretB = field("xyz", true), plain = field("abc", false);
    EXPECT_TRUE(test::compareImages(*secretA, *secretB, {0, 0}).alike({0, 0}));
    EXPECT_FALSE(test::compareImages(*secretA, *plain, {0, 0}).alike({0, 0}));
    // Two blank pictures would be alike as well, so this makes sure that something is drawn in
    // place of the letters.
    EXPECT_GT(darkPixels(*secretA), 10);
}

TEST(RendererTest, TextViewsDrawTheirTextOrPlaceholderAndScrollIt) {
    auto area = [](const std::string& text, double offset) {
        auto root = box({0, 0, 120, 40}, Color::whiteColor());
        auto v = std::make_shared<TextView>();
        v->setFrame({0, 0, 120, 40});
        v->placeholder = "about";
        v->text = text;
        root->addSubview(v);
        // The layout runs first, so the offset is set on a view that has its final size and
        // content.
        root->layoutIfNeeded();
        v->setContentOffset({0, offset});
        return Renderer::render(*root, 1);
    };
    EXPECT_GT(darkPixels(*area("Hello", 0)), 20);
    EXPECT_GT(darkPixels(*area("", 0)), 0);  // the placeholder shows
    // Together with the line above, this places the placeholder's darkest red between 60 and 127,
    // lighter than typed text.
    EXPECT_EQ(darkPixels(*area("", 0), 60), 0);  // in grey, not in the text's black
    // The offset equals the view's height of 40, which moves the single line out at the top.
    EXPECT_EQ(darkPixels(*area("Hello", 40)), 0);  // scrolled out of sight
}

TEST(RendererTest, TheKeyboardIsAPanelAndTheEditMenuABoxOverItsTarget) {
    test::ViewHarness ui({{320, 480}, 1, false, {}});
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    screen->view()->backgroundColor = Color::whiteColor();
    auto field = std::make_shared<TextField>();
    field->setFrame({20, 200, 200, 30});
    field->text = "copy me";
    screen->view()->addSubview(field);
    ui.pump();
    Pixel white{255, 255, 255, 255};
    // These two probes are taken before the focus, so that the darker panel found later at (5,
    // 470) is known to come from the keyboard.
    EXPECT_EQ(ui.screenshot()->pixelAtPoint({5, 470}), white);
    EXPECT_EQ(ui.screenshot()->pixelAtPoint({5, 190}), white);

    ASSERT_TRUE(field->becomeFirstResponder());
    auto& menu = MenuController::sharedMenuController();
    // The target is given in the field's own coordinates, with the field as the view they belong
    // to. On the screen the field starts at y 200 and its middle is x = 20 + 200 / 2 = 120, so the
    // menu is looked for at (120, 190).
    menu.setTargetRect(field->bounds(), field);
    menu.setMenuVisible(true);
    ui.pump();
    auto shot = ui.screenshot();
    EXPECT_LT(shot->pixelAtPoint({5, 470}).red, 255);  // the keyboard's panel
    EXPECT_LT(shot->pixelAtPoint({120, 190}).red, 60);  // the menu, just above the field
    // This point is 5 above the keyboard's top edge and must stay white, so the panel may not be
    // taller than kHeight. At x 5 it is also clear of the field, which starts at x 20.
    EXPECT_EQ(shot->pixelAtPoint({5, 480 - Keyboard::kHeight - 5}), white);
}

// A person sees where to type: the focused field shows its caret where the next
// letter goes, and an alert's empty field shows a line round it.
TEST(RendererTest, AFocusedFieldShowsItsCaretAndAnAlertsEmptyFieldItsFrame) {
    test::ViewHarness ui({{320, 480}, 2, false, {}});
    auto screen = std::make_shared<ViewController>();
    ui.setRootViewController(screen);
    screen->view()->backgroundColor = Color::whiteColor();
    auto field = std::make_shared<TextField>();
    field->setFrame({20, 100, 200, 30});
    screen->view()->addSubview(field);
    ui.pump();
    // The caret's place in an empty field: 7 points in, the middle of its height.
    const Point caret{28, 115};
    EXPECT_EQ(ui.screenshot()->pixelAtPoint(caret), (Pixel{255, 255, 255, 255})) << "no caret before the focus";
    ASSERT_TRUE(field->becomeFirstResponder());
    ui.pump();
    EXPECT_LT(ui.screenshot()->pixelAtPoint(caret).red, 100) << "the caret shows";
    // The focus is given up here so that the alert's own field is examined without this one
    // competing for it.
    field->resignFirstResponder();

    auto alert = AlertView::make("Rename", "A new name", {}, "OK", {});
    alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
    alert->show();
    ui.advance(ButtonAlert::kDismissSeconds);
    const auto input = alert->textFieldAtIndex(0);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->text.empty());
    // With nullptr as the target the rectangle comes in the coordinates that the screenshot is
    // probed in, wherever the alert was placed.
    const Rect frame = input->convertRectToView(input->bounds(), nullptr);
    // At scale 2 a pixel is half a point, so 0.25 is the centre of the field's topmost pixel row,
    // where the frame line runs. The second probe, 4 points down, reads the field's inside for
    // comparison.
    const Pixel edge = ui.screenshot()->pixelAtPoint({frame.x() + frame.width() / 2, frame.y() + 0.25});
    const Pixel inside = ui.screenshot()->pixelAtPoint({frame.x() + frame.width() / 2, frame.y() + 4});
    EXPECT_LT(edge.red + 20, inside.red) << "the empty field's frame shows";
}

class Numbers : public TableViewDataSource {
public:
    int64_t numberOfRowsInSection(TableView&, int64_t) override { return 20; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath p) override {
        auto cell = std::make_shared<TableViewCell>();
        cell->textLabel->text = "Row " + std::to_string(p.row);
        // Odd rows are light grey and even rows white. Texts, colours and the number of rows are
        // part of the stored picture of this list, so a change here needs a new reference.
        cell->backgroundColor = p.row % 2 ? Color::white(0.95) : Color::whiteColor();
        return cell;
    }
};

// A list under a dark bar with a switch over it.
std::shared_ptr<View> listScreen(std::shared_ptr<TableView>& table) {
    auto root = box({0, 0, 320, 480}, Color::whiteColor());
    auto bar = box({0, 0, 320, 64}, Color::rgb255(40, 40, 48));
    auto title = std::make_shared<Label>();
    title->setFrame({0, 20, 320, 44});
    title->text = "Contacts";
    title->textColor = Color::whiteColor();
    title->textAlignment = TextAlignment::Center;
    bar->addSubview(title);
    // The table is handed back through the parameter, so that a caller can change a cell after the
    // screen has been built.
    table = std::make_shared<TableView>();
    table->setFrame({0, 64, 320, 416});
    static const auto rows = std::make_shared<Numbers>();
    table->dataSource = rows;
    auto toggle = std::make_shared<Switch>();
    toggle->setFrame({250, 72, 51, 31});
    toggle->setOn(true);
    // Later subviews lie over earlier ones, so the switch has to be added after the table that it
    // overlaps.
    root->addSubview(table);
    root->addSubview(bar);
    root->addSubview(toggle);
    return root;
}

// A sign-in form: fields (one secret), choices, a slider and buttons in two states.
std::shared_ptr<View> formScreen() {
    auto root = box({0, 0, 320, 480}, Color::white(0.94));
    auto heading = std::make_shared<Label>();
    heading->setFrame({20, 24, 280, 30});
    heading->text = "Sign in";
    heading->font = Font::boldSystemFont(22);
    root->addSubview(heading);
    auto name = std::make_shared<TextField>();
    name->setFrame({20, 70, 280, 34});
    name->borderStyle = TextField::BorderStyle::RoundedRect;
    name->placeholder = "User name";
    auto password = std::make_shared<TextField>();
    password->setFrame({20, 114, 280, 34});
    password->borderStyle = TextField::BorderStyle::RoundedRect;
    password->secureTextEntry = true;
    password->text = "secret";
    auto edition = std::make_shared<SegmentedControl>(std::vector<std::string>{"Cloud", "Company", "Other"});
    edition->setFrame({20, 164, 280, 30});
    edition->setSelectedSegmentIndex(1);
    auto volume = std::make_shared<Slider>();
    volume->setFrame({20, 210, 280, 30});
    volume->setValue(0.3);
    auto signIn = std::make_shared<Button>();
    signIn->setFrame({20, 260, 130, 44});
    signIn->setTitle("Sign in", ControlState::Normal);
    signIn->backgroundColor = Color::rgb255(30, 120, 220);
    signIn->titleColors[ControlState::Normal] = Color::whiteColor();
    auto create = std::make_shared<Button>();
    create->setFrame({170, 260, 130, 44});
    create->setTitle("Create", ControlState::Normal);
    // The button is disabled below, so this title is the one that should show, not "Create".
    create->setTitle("Not now", ControlState::Disabled);
    create->enabled = false;
    // The controls have different types, so the vector's element type is spelled out to turn them
    // into pointers to View. Their frames do not overlap, so the order does not affect the
    // picture.
    for (const std::shared_ptr<View>& v : std::vector<std::shared_ptr<View>>{name, password, edition, volume, signIn, create})
        root->addSubview(v);
    return root;
}

TEST(RendererTest, ReferenceScreensWithinTheTolerance) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Image>()> draw;
    };
    const Case cases[] = {
        {"rows",
         [] {
             std::shared_ptr<TableView> table;
             return Renderer::render(*listScreen(table), 2);
         }},
        {"form", [] { return Renderer::render(*formScreen(), 2); }},
        {"alert-over-map",
         [] {
             // The harness lives just for this drawing; the screenshot is returned as a shared
             // pointer and outlives it.
             test::ViewHarness ui({{320, 480}, 2, false, {}});
             auto screen = std::make_shared<ViewController>();
             ui.setRootViewController(screen);
             auto map = std::make_shared<MapView>();
             map->setFrame(screen->view()->bounds());
             // The region is 0.2 degrees each way about its centre, so it reaches from 52.27 to
             // 52.47 and from 4.79 to 4.99, and both annotations lie within it.
             map->setRegion({{52.37, 4.89}, {0.2, 0.2}}, false);
             map->addAnnotations({std::make_shared<PointAnnotation>(LocationCoordinate{52.37, 4.89}, "Ann"),
                                  std::make_shared<PointAnnotation>(LocationCoordinate{52.42, 4.95}, "Bob")});
             screen->view()->addSubview(map);
             AlertView::make("Location", "Ann shares where she is", {}, "OK", {"Show"})->show();
             ui.advance(ButtonAlert::kDismissSeconds);
             return ui.screenshot();
         }},
    };
    for (const Case& c : cases) {
        auto image = c.draw();
        const std::string reference = test::fixturesFolder().string() + "/screens/" + c.name + ".png";
        // Being set is enough, even to an empty value. The picture just drawn then replaces the
        // reference before it is read back, so such a run compares each screen with itself and
        // says nothing about earlier references.
        if (std::getenv("TOVIK_WRITE_REFERENCE_SCREENS")) {
            ASSERT_TRUE(image->writeAtomically(reference)) << c.name;
        }
        // The scale has to match the one the screens are drawn at, which is 2 in all three cases.
        auto expected = Image::fromFile(reference, 2);
        ASSERT_NE(expected, nullptr) << reference;
        auto difference = test::compareImages(*image, *expected);
        EXPECT_TRUE(difference.alike({})) << c.name << ": " << difference.describe();
    }
}

TEST(RendererTest, AChangedTextIsNoLongerTheReferenceScreen) {
    std::shared_ptr<TableView> table;
    auto root = listScreen(table);
    auto expected = Image::fromFile(test::fixturesFolder().string() + "/screens/rows.png", 2);
    ASSERT_NE(expected, nullptr);
    // The unchanged screen has to match first; otherwise the mismatch below could come from an
    // outdated reference instead of the new text.
    ASSERT_TRUE(test::compareImages(*Renderer::render(*root, 2), *expected).alike({}));
    // The path is section 0, row 3. The change can show just if the table hands out the same cell
    // that it draws, so it is made after a first rendering and on the same tree.
    table->cellForRowAtIndexPath({0, 3})->textLabel->text = "Something else entirely";
    // The limits are written out here, so this check keeps its meaning if the defaults behind {}
    // change: one altered row must be enough to exceed them.
    EXPECT_FALSE(test::compareImages(*Renderer::render(*root, 2), *expected).alike({24, 0.0005}));
}

}  // namespace
}  // namespace tovik::kit::ui
