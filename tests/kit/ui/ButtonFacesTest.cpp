// A person tells the shown buttons apart: each shows a picture or a title, and two
// buttons of one panel that do different things never show one picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/ButtonFaces.h"
#include "kit/graphics/ImageContext.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace tovik::kit::ui {
namespace {

std::shared_ptr<const Image> picture(const std::string& name) {
    ImageContext context({10, 10}, false, 1);
    context.fillRect({0, 0, 10, 10}, Color::blackColor());
    return Image::named(context.takeImage(), name);
}

std::shared_ptr<Button> button(const std::string& action, const std::string& image, double x = 0) {
    auto made = std::make_shared<Button>();
    made->setFrame({x, 0, 40, 40});
    made->accessibilityIdentifier = action;
    if (!image.empty()) made->setImage(picture(image), ControlState::Normal);
    return made;
}

// A plain button in a panel of its own with an image view inside it showing the picture.
std::shared_ptr<Button> holding(std::vector<std::shared_ptr<View>>& panels, std::shared_ptr<const Image> shown) {
    auto panel = panels.emplace_back(std::make_shared<View>());
    auto holder = button("crosslink", "");
    auto logo = std::make_shared<ImageView>();
    logo->setFrame({4, 4, 32, 32});
    logo->image = std::move(shown);
    holder->addSubview(logo);
    panel->addSubview(holder);
    return holder;
}

TEST(ButtonFacesTest, AButtonShowsWhatItDoesAndNoTwoActionsOfAPanelShareAPicture) {
    struct Case {
        const char* name;
        // Builds the buttons, keeping the panels they lie in.
        std::function<std::vector<std::shared_ptr<Button>>(std::vector<std::shared_ptr<View>>&)> build;
        size_t unclear;
    };
    const Case cases[] = {
        {"a titled button", [](std::vector<std::shared_ptr<View>>&) {
             auto titled = button("send", "");
             titled->setTitle("Send", ControlState::Normal);
             return std::vector{titled};
         }, 0},
        {"a button with a picture", [](std::vector<std::shared_ptr<View>>&) { return std::vector{button("like", "thumb_up.png")}; }, 0},
        {"a button showing nothing", [](std::vector<std::shared_ptr<View>>&) { return std::vector{button("options", "")}; }, 1},
        {"a disabled one need not", [](std::vector<std::shared_ptr<View>>&) {
             auto off = button("options", "");
             off->enabled = false;
             return std::vector{off};
         }, 0},
        {"a plain button over its panel's picture", [](std::vector<std::shared_ptr<View>>& panels) {
             auto panel = panels.emplace_back(std::make_shared<View>());
             auto face = std::make_shared<ImageView>();
             face->setFrame({5, 5, 30, 30});
             face->image = picture("camera.png");
             panel->addSubview(face);
             auto over = button("camera", "");
             panel->addSubview(over);
             return std::vector{over};
         }, 0},
        {"a plain button over another's picture, as a header over its arrow",
         [](std::vector<std::shared_ptr<View>>& panels) {
             auto panel = panels.emplace_back(std::make_shared<View>());
             auto arrow = button("", "arrow_down.png");
             arrow->setFrame({5, 5, 24, 24});
             panel->addSubview(arrow);
             auto over = button("accounts", "");
             panel->addSubview(over);
             return std::vector{over};
         }, 0},
        {"a plain button holding its picture, as a company's logo",
         [](std::vector<std::shared_ptr<View>>& panels) { return std::vector{holding(panels, picture("logo.png"))}; },
         0},
        {"and blank while its picture has not come",
         [](std::vector<std::shared_ptr<View>>& panels) { return std::vector{holding(panels, nullptr)}; }, 1},
        {"like and unlike behind one picture", [](std::vector<std::shared_ptr<View>>& panels) {
             auto panel = panels.emplace_back(std::make_shared<View>());
             auto like = button("like", "thumb.png"), unlike = button("unlike", "thumb.png", 50);
             panel->addSubview(like);
             panel->addSubview(unlike);
             return std::vector{like, unlike};
         }, 1},
        {"one picture beside different titles", [](std::vector<std::shared_ptr<View>>& panels) {
             auto panel = panels.emplace_back(std::make_shared<View>());
             auto hour = button("hour", "clock.png"), day = button("day", "clock.png", 50);
             hour->setTitle("1 hour", ControlState::Normal);
             day->setTitle("1 day", ControlState::Normal);
             panel->addSubview(hour);
             panel->addSubview(day);
             return std::vector{hour, day};
         }, 0},
        {"one picture in two panels, as on each row", [](std::vector<std::shared_ptr<View>>& panels) {
             auto first = panels.emplace_back(std::make_shared<View>());
             auto second = panels.emplace_back(std::make_shared<View>());
             auto a = button("power", "power.png"), b = button("power2", "power.png");
             first->addSubview(a);
             second->addSubview(b);
             return std::vector{a, b};
         }, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::shared_ptr<View>> panels;
        const auto shown = c.build(panels);
        EXPECT_EQ(test::unclearButtons(shown).size(), c.unclear) << c.name;
    }
}

}  // namespace
}  // namespace tovik::kit::ui
