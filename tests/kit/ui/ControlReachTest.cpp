// The check of where a person's click lands on a shown screen: each control that shows
// and takes touches is reached at its middle, unless the screen lays something over
// it on purpose.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "harness/ControlReach.h"
#include "harness/ViewHarness.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {
namespace {

const Rect kButtonFrame{20, 100, 120, 44};

std::shared_ptr<Button> button() {
    auto shown = std::make_shared<Button>();
    shown->setFrame(kButtonFrame);
    shown->setTitle("Send", ControlState::Normal);
    shown->addTarget([] {}, ControlEvent::TouchUpInside);
    return shown;
}

template <class Kind>
std::shared_ptr<Kind> at(Rect frame) {
    auto view = std::make_shared<Kind>();
    view->setFrame(frame);
    return view;
}

class Screen {
public:
    Screen() { ui_.setRootViewController(screen_); }
    View& view() { return *screen_->view(); }
    std::vector<std::string> unreached() {
        ui_.pump();
        return test::unreachedControls(ui_.findAll<Control>());
    }

private:
    test::ViewHarness ui_{{{320, 480}, 2, false, {}}};
    std::shared_ptr<ViewController> screen_ = std::make_shared<ViewController>();
};

TEST(ControlReachTest, AViewOverAControlThatTakesItsClickIsFound) {
    struct Case {
        const char* name;
        std::function<void(View&)> build;
        // What the one finding says the click reaches, or "" when the click reaches the control.
        std::string reached;
    };
    const Case cases[] = {
        {"a button alone", [](View& v) { v.addSubview(button()); }, ""},
        {"a badge that takes touches, over a part of it",
         [](View& v) {
             v.addSubview(button());
             auto badge = at<Label>({60, 110, 60, 20});
             badge->text = "3";
             badge->userInteractionEnabled = true;
             v.addSubview(badge);
         },
         "Label \"3\""},
        {"a label as it comes, over all of it",
         [](View& v) {
             v.addSubview(button());
             v.addSubview(at<Label>(kButtonFrame));
         },
         ""},
        {"a button inside a picture", [](View& v) {
             auto picture = at<ImageView>({0, 80, 320, 100});
             auto inside = button();
             inside->setFrame({20, 20, 120, 44});
             picture->addSubview(inside);
             v.addSubview(picture);
         },
         "View"},
        {"a clear row over it",
         [](View& v) {
             v.addSubview(button());
             v.addSubview(at<TableViewCell>({0, 90, 320, 60}));
         },
         "View in TableViewCell"},
        {"an opaque panel over it, which hides it",
         [](View& v) {
             v.addSubview(button());
             auto panel = at<View>({0, 60, 320, 200});
             panel->backgroundColor = Color::whiteColor();
             panel->addSubview(at<Button>({10, 10, 60, 30}));
             v.addSubview(panel);
         },
         ""},
        {"a clear shield over the whole screen, which takes the clicks while a menu is up",
         [](View& v) {
             v.addSubview(button());
             v.addSubview(at<View>(v.bounds()));
         },
         ""},
        {"a disabled button",
         [](View& v) {
             auto off = button();
             off->enabled = false;
             v.addSubview(off);
             v.addSubview(at<View>({0, 90, 320, 60}));
         },
         ""},
        {"a button with no action, a picture beside the header's own button",
         [](View& v) {
             v.addSubview(at<Button>(kButtonFrame));
             auto header = button();
             header->setFrame({0, 90, 320, 60});
             v.addSubview(header);
         },
         ""},
        {"a button scrolled out of its list",
         [](View& v) {
             auto list = at<ScrollView>({0, 0, 320, 80});
             list->addSubview(button());
             v.addSubview(list);
             v.addSubview(at<View>({0, 90, 320, 60}));
         },
         ""},
    };
    for (const Case& c : cases) {
        Screen screen;
        c.build(screen.view());
        const auto found = screen.unreached();
        if (c.reached.empty()) {
            EXPECT_TRUE(found.empty()) << c.name << ": " << testing::PrintToString(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.name << ": " << testing::PrintToString(found);
        EXPECT_NE(found.front().find("a click there reaches " + c.reached), std::string::npos)
            << c.name << ": " << found.front();
    }
}

}  // namespace
}  // namespace tovik::kit::ui
