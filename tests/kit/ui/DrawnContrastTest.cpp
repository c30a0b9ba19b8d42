// The check of what a person reads on a drawn screen: each text and icon against the
// pixels behind it, by WCAG AA's measures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "harness/DrawnContrast.h"
#include "harness/ViewHarness.h"
#include "kit/graphics/ImageContext.h"
#include "kit/graphics/ImagePainter.h"
#include "kit/graphics/ImageRecipe.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/render/Renderer.h"

namespace tovik::kit::ui {
namespace {

// #777 on white: 4.48:1, just short of what small text needs and enough for large.
const Color kGrey = Color::rgb255(119, 119, 119);

std::shared_ptr<Label> label(const std::string& text, Color color, Font font = Font::systemFont(14)) {
    auto shown = std::make_shared<Label>();
    shown->setFrame({10, 10, 200, 30});
    shown->text = text;
    shown->textColor = color;
    shown->font = font;
    return shown;
}

std::shared_ptr<const Image> square(Color color) {
    ImageContext context({16, 16}, false, 2);
    context.fillRect({2, 2, 12, 12}, color);
    return context.image();
}

// A stroke half a pixel off the grid, so that it covers no pixel whole.
std::shared_ptr<const Image> thinStroke(Color color) {
    ImageContext context({16, 16}, false, 2);
    context.fillRect({7.75, 2, 0.5, 12}, color);
    return context.image();
}

// A dark body with an inner part and a rim of its own around it: a white glyph on a
// badge's disc, a pale ring round the talk button.
std::shared_ptr<const Image> body(Color inner, Color rim) {
    ImageContext context({16, 16}, false, 2);
    context.fillRect({0, 0, 16, 16}, rim);
    context.fillRect({0.5, 0.5, 15, 15}, Color::white(0.2));
    context.fillRect({4, 4, 8, 8}, inner);
    return context.image();
}

// A grey disc that reads on white by a small margin (3.4:1), as round icons are drawn:
// its rim covers pixels in part.
std::shared_ptr<const Image> disc() {
    ImageContext context({16, 16}, false, 2);
    context.fillRoundedRect({1, 1, 14, 14}, 7, Color::rgb255(140, 140, 140));
    return context.image();
}

// A row that clips what it holds, lying from y 50 down to y, over an icon button at
// its top (y 50 to 90), as a list shows a row scrolled part out of it.
std::shared_ptr<View> clippingRowDownTo(double y, std::shared_ptr<Button> button) {
    auto row = std::make_shared<View>();
    row->setFrame({0, 50, 320, y - 50});
    row->clipsToBounds = true;
    button->setFrame({10, 0, 40, 40});
    row->addSubview(button);
    return row;
}

std::shared_ptr<Button> iconButton(std::shared_ptr<const Image> image) {
    auto button = std::make_shared<Button>();
    button->setFrame({10, 50, 40, 40});
    button->setImage(std::move(image), ControlState::Normal);
    return button;
}

std::shared_ptr<Button> iconButton(Color color) { return iconButton(square(color)); }

// The image of one line of the images table, as the screens are given it.
std::shared_ptr<const Image> painted(const char* line) {
    const auto read = ImageRecipe::parseLine(line, nullptr);
    return read ? ImagePainter::paint(read->first, read->second, 2) : nullptr;
}

std::shared_ptr<ImageView> imageView(std::shared_ptr<const Image> image) {
    auto view = std::make_shared<ImageView>();
    view->setFrame({10, 50, 24, 24});
    view->image = std::move(image);
    return view;
}

// A dark bar behind the icon's square (which spans x 24 to 36) from the left up to x.
std::shared_ptr<View> barUpTo(double x) {
    auto bar = std::make_shared<View>();
    bar->setFrame({0, 40, x, 60});
    bar->backgroundColor = Color::white(0.2);
    return bar;
}

class Screen {
public:
    Screen() {
        ui_.setRootViewController(screen_);
        screen_->view()->backgroundColor = Color::whiteColor();
    }
    View& view() { return *screen_->view(); }
    std::vector<test::FaintInk> faint() {
        ui_.pump();
        return test::faintInk(Renderer::inkOnScreen(2));
    }

private:
    test::ViewHarness ui_{{{320, 480}, 2, false, {}}};
    std::shared_ptr<ViewController> screen_ = std::make_shared<ViewController>();
};

TEST(DrawnContrastTest, FaintTextAndIconsAreFoundByWhatLiesBehindThem) {
    struct Case {
        const char* name;
        std::function<void(View&)> build;
        // The faint one's text, or "" when all reads.
        std::string faint;
    };
    const Case cases[] = {
        {"dark text on white reads", [](View& v) { v.addSubview(label("Busy", Color::rgb255(51, 51, 51))); }, ""},
        {"grey small text is faint", [](View& v) { v.addSubview(label("Busy", kGrey)); }, "Busy"},
        {"large text needs only 3:1", [](View& v) { v.addSubview(label("Busy", kGrey, Font::systemFont(18))); }, ""},
        {"and so does bold text of 14 points",
         [](View& v) { v.addSubview(label("Busy", kGrey, Font::boldSystemFont(14))); }, ""},
        {"white on an orange banner is faint",
         [](View& v) {
             auto banner = label("Busy", Color::whiteColor());
             banner->backgroundColor = Color::rgb255(255, 153, 18);
             v.addSubview(banner);
         },
         "Busy"},
        {"text over a picture's light part is faint",
         [](View& v) {
             auto picture = std::make_shared<View>();
             picture->setFrame({0, 0, 320, 25});
             picture->backgroundColor = Color::rgb255(240, 240, 220);
             v.addSubview(picture);
             v.addSubview(label("Title", Color::whiteColor()));
         },
         "Title"},
        {"a light icon on white is faint", [](View& v) { v.addSubview(iconButton(Color::white(0.85))); }, "icon"},
        {"a dark icon reads", [](View& v) { v.addSubview(iconButton(Color::white(0.3))); }, ""},
        {"a white icon with part of it on white is faint, though most of it lies on a dark bar",
         [](View& v) {
             v.addSubview(barUpTo(31));
             v.addSubview(iconButton(Color::whiteColor()));
         },
         "icon"},
        {"a thin light stroke is faint, though it covers no pixel whole",
         [](View& v) { v.addSubview(iconButton(thinStroke(Color::white(0.85)))); }, "icon"},
        {"and a thin dark one reads", [](View& v) { v.addSubview(iconButton(thinStroke(Color::blackColor()))); }, ""},
        {"a white glyph on the icon's own dark disc reads by the disc",
         [](View& v) { v.addSubview(iconButton(body(Color::whiteColor(), Color::white(0.2)))); }, ""},
        {"and so does a dark disc in a pale ring",
         [](View& v) { v.addSubview(iconButton(body(Color::white(0.2), Color::white(0.9)))); }, ""},
        {"a white glyph that an image view shows is faint on a light row",
         [](View& v) { v.addSubview(imageView(painted("i.png glyph info #FFFFFF 24 24"))); }, "icon"},
        {"and reads in white on a dot of colour",
         [](View& v) { v.addSubview(imageView(painted("i.png dot info #0060C8 24 24"))); }, ""},
        {"on a dark bar too, where the dot shows faintly: the glyph reads against its dot",
         [](View& v) {
             v.addSubview(barUpTo(320));
             v.addSubview(imageView(painted("i.png dot info #0060C8 24 24")));
         },
         ""},
        {"but a dot's white glyph is faint where its dot is pale",
         [](View& v) { v.addSubview(imageView(painted("i.png dot info #C3C8CE 24 24"))); }, "icon"},
        {"a pale placeholder picture is read by what it holds, not against the row",
         [](View& v) { v.addSubview(imageView(painted("p.png badge person #C3C8CE 24 24"))); }, ""},
        {"and a watermark, a glyph one sees through, is not read either",
         [](View& v) { v.addSubview(imageView(painted("w.png glyph gavel #4A4F5726 24 24"))); }, ""},
        {"and so is a photo's pale part",
         [](View& v) { v.addSubview(imageView(square(Color::white(0.95)))); }, ""},
        {"a round grey icon reads", [](View& v) { v.addSubview(iconButton(disc())); }, ""},
        {"and its sliver that a row scrolled out of a list still shows is not read",
         [](View& v) { v.addSubview(clippingRowDownTo(63.5, iconButton(disc()))); }, ""},
        {"but a light icon the clip cuts by less than half is faint",
         [](View& v) { v.addSubview(clippingRowDownTo(80, iconButton(Color::white(0.85)))); }, "icon"},
        {"a disabled control need not be read",
         [](View& v) {
             auto button = iconButton(Color::white(0.85));
             button->enabled = false;
             v.addSubview(button);
         },
         ""},
        {"faint text that something covers does not count",
         [](View& v) {
             v.addSubview(label("Busy", kGrey));
             auto cover = std::make_shared<View>();
             cover->setFrame({0, 0, 320, 60});
             cover->backgroundColor = Color::whiteColor();
             v.addSubview(cover);
         },
         ""},
        {"a text's shadow is not itself read",
         [](View& v) {
             auto shadowed = label("Busy", Color::blackColor());
             shadowed->shadowColor = Color::white(0.9);
             v.addSubview(shadowed);
         },
         ""},
    };
    for (const Case& c : cases) {
        Screen screen;
        c.build(screen.view());
        const auto faint = screen.faint();
        if (c.faint.empty()) {
            EXPECT_TRUE(faint.empty()) << c.name << ": " << faint.front().what << " " << faint.front().ratio;
        } else {
            ASSERT_EQ(faint.size(), 1u) << c.name;
            EXPECT_EQ(faint.front().what, c.faint) << c.name;
        }
    }
}

TEST(DrawnContrastTest, AFaintInkIsNamedByItsViewAndRatio) {
    Screen screen;
    auto busy = label("Busy", kGrey);
    busy->accessibilityIdentifier = "status";
    screen.view().addSubview(busy);
    const auto faint = screen.faint();
    ASSERT_EQ(faint.size(), 1u);
    EXPECT_EQ(faint.front().view, "Label status");
    EXPECT_NEAR(faint.front().ratio, 4.48, 0.01);
    EXPECT_EQ(faint.front().needed, test::kTextContrast);
}

}  // namespace
}  // namespace tovik::kit::ui
