/*
 * Builds small view trees and checks the geometry and ownership rules the rest of the kit relies
 * on: which view a touch reaches, how points convert between views, how subviews are ordered, and
 * how frames follow a resized superview. Most tests run a table of cases and build a new tree for
 * each, so a change made for one case cannot carry over. Views are told apart by their tags, and a
 * miss is read as tag 0, which no view in the hit tests carries.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <optional>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Slider.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {
namespace {

// Makes an unattached view; the frame counts in the coordinates of whichever superview it is added
// to later.
std::shared_ptr<View> viewAt(Rect frame, int tag) {
    auto view = std::make_shared<View>();
    view->setFrame(frame);
    view->tag = tag;
    return view;
}

TEST(ViewTreeTest, HitTestFindsTheFrontmostViewThatTakesTouches) {
    struct Case {
        const char* name;
        // Alters only the front view, after the tree is complete. A function pointer is enough, as
        // the lambdas capture nothing.
        void (*change)(View& front);
        Point point;
        int expectedTag;
    };
    // root (0,0 200x200, tag 1) holds back (10,10 100x100, tag 2) and front over it
    // (50,50 100x100, tag 3); front holds a child hanging out of it (80,80 60x60, tag 4).
    const Case cases[] = {
        {"front wins where both lie", [](View&) {}, {60, 60}, 3},
        {"only back there", [](View&) {}, {20, 20}, 2},
        {"nothing but the root", [](View&) {}, {190, 10}, 1},
        {"hidden front lets through", [](View& f) { f.hidden = true; }, {60, 60}, 2},
        {"transparent front lets through", [](View& f) { f.alpha = 0.005; }, {60, 60}, 2},
        {"front without touches lets through", [](View& f) { f.userInteractionEnabled = false; }, {60, 60}, 2},
        {"child inside front", [](View&) {}, {135, 135}, 4},
        {"child beyond the front's bounds is not hit", [](View&) {}, {155, 155}, 1},
        {"scaled front grows about its centre", [](View& f) { f.transform = AffineTransform::scale(1.5, 1.5); },
         {30, 160}, 3},
        {"outside the root", [](View&) {}, {-1, 5}, 0},
    };
    // In root coordinates the child covers 130 to 190 both ways. So 135 lies in it and in the
    // front, while 155 is past the front's edge at 150 and falls to the root. Scaling by 1.5 about
    // the centre (100, 100) stretches the front from 50-150 to 25-175, which takes in (30, 160).
    // An alpha of 0.005 already counts as transparent.
    for (const Case& c : cases) {
        auto root = viewAt({0, 0, 200, 200}, 1);
        auto back = viewAt({10, 10, 100, 100}, 2);
        auto front = viewAt({50, 50, 100, 100}, 3);
        front->addSubview(viewAt({80, 80, 60, 60}, 4));
        root->addSubview(back);
        root->addSubview(front);
        c.change(*front);
        auto hit = root->hitTest(c.point);
        EXPECT_EQ(hit ? hit->tag : 0, c.expectedTag) << c.name;
    }
}

TEST(ViewTreeTest, LabelsAndPicturesInFrontOfAButtonTakeNoTouchesUnlessSwitchedOn) {
    struct Case {
        const char* name;
        // The view laid over the button (tag 2) in the same place, tagged 3.
        std::function<std::shared_ptr<View>()> front;
        // Left empty, the view keeps the setting its own type starts with, which is what most of
        // the cases are about.
        std::optional<bool> touches;
        int expectedTag;
    };
    const auto label = [] { return std::make_shared<Label>(); };
    const auto picture = [] { return std::make_shared<ImageView>(); };
    const Case cases[] = {
        {"a label lets the touch through to the button", label, std::nullopt, 2},
        {"a picture lets it through", picture, std::nullopt, 2},
        {"a label switched on takes it", label, true, 3},
        {"a picture switched on takes it", picture, true, 3},
        {"a plain view takes it", [] { return std::make_shared<View>(); }, std::nullopt, 3},
        {"a button inside a picture is not reached either",
         [] {
             // A view that takes no touches shuts off its whole subtree, so the touch goes past
             // the inner button (tag 4) to the one beneath the picture (tag 2).
             auto view = std::make_shared<ImageView>();
             auto inner = std::make_shared<Button>();
             inner->setFrame({0, 0, 100, 40});
             inner->tag = 4;
             view->addSubview(inner);
             return view;
         },
         std::nullopt, 2},
    };
    for (const Case& c : cases) {
        auto root = viewAt({0, 0, 200, 200}, 1);
        auto button = std::make_shared<Button>();
        button->setFrame({0, 0, 100, 40});
        button->tag = 2;
        root->addSubview(button);
        auto front = c.front();
        // Exactly the button's frame, so that only the touch setting decides who gets the point.
        front->setFrame({0, 0, 100, 40});
        front->tag = 3;
        if (c.touches) front->userInteractionEnabled = *c.touches;
        root->addSubview(front);
        auto hit = root->hitTest({50, 20});
        EXPECT_EQ(hit ? hit->tag : 0, c.expectedTag) << c.name;
    }
}

TEST(ViewTreeTest, PointsConvertThroughFramesBoundsAndTransforms) {
    auto root = viewAt({0, 0, 300, 300}, 1);
    auto box = viewAt({100, 100, 100, 50}, 2);
    auto inner = viewAt({10, 5, 20, 20}, 3);
    root->addSubview(box);
    box->addSubview(inner);
    // Each step adds the frame's origin: 1 + 10 + 100 = 111 and 2 + 5 + 100 = 107. A null view
    // stands for the coordinates at the top of the tree.
    EXPECT_EQ(inner->convertPointToView({1, 2}, nullptr), (Point{111, 107}));
    EXPECT_EQ(root->convertPointFromView({1, 2}, inner.get()), (Point{111, 107}));
    EXPECT_EQ(inner->convertPointFromView({111, 107}, nullptr), (Point{1, 2}));

    // A scrolled box: its content moves up by the offset.
    box->setBoundsOrigin({0, 30});
    // The offset is taken off on the way up: 0 + 5 - 30 + 100 = 75, while x stays 10 + 100.
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), (Point{110, 75}));
    // Put back so that the turn below is measured on its own.
    box->setBoundsOrigin({0, 0});

    // A quarter turn about the box's centre (150, 125): its top left corner goes to
    // the top right of the turned box.
    box->transform = AffineTransform::rotation(std::numbers::pi / 2);
    Point corner = box->convertPointToView({0, 0}, nullptr);
    // Seen from the centre the corner is at (-50, -25); the turn takes it to (25, -50), which is
    // (175, 75). The tolerance is needed because the cosine of a rounded quarter turn is not
    // exactly 0.
    EXPECT_NEAR(corner.x, 175, 1e-9);
    EXPECT_NEAR(corner.y, 75, 1e-9);
    // A turned rectangle converts to the upright box around it: 100 x 50 becomes 50 x 100,
    // starting at 150 - 25 = 125.
    Rect around = box->convertRectToView(box->bounds(), root.get());
    EXPECT_NEAR(around.x(), 125, 1e-9);
    EXPECT_NEAR(around.width(), 50, 1e-9);
    EXPECT_NEAR(around.height(), 100, 1e-9);
    Point back = box->convertPointFromView(corner, nullptr);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(ViewTreeTest, SubviewOrderTagsAndWindow) {
    auto root = std::make_shared<Window>();
    auto a = viewAt({}, 10), b = viewAt({}, 20), c = viewAt({}, 30);
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back; the last subview is the frontmost.
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    // An index beyond the end means the front. The view already has this superview, so it moves
    // and is not listed twice.
    root->insertSubview(c, 99);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{a, b, c}));
    root->addSubview(a);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));

    auto deep = viewAt({}, 40);
    b->addSubview(deep);
    EXPECT_EQ(root->viewWithTag(40), deep);
    EXPECT_EQ(root->viewWithTag(41), nullptr);
    // Found through b, as deep is not a direct subview of the window.
    EXPECT_EQ(deep->window(), root);

    // A view cannot go into itself or its own descendants.
    deep->addSubview(b);
    // The call is ignored. Carrying it out would make each view the other's ancestor, and a walk
    // up to the window would never end.
    EXPECT_EQ(b->superview(), root);
    deep->removeFromSuperview();
    EXPECT_EQ(deep->window(), nullptr);
}

TEST(ViewTreeTest, AutoresizingMasksShareTheSuperviewsChange) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect start;
        Size newSize;
        Rect expected;
    };
    // The superview grows from 100 x 100; the subview's margins there are 10 and 60
    // across, 20 and 40 down.
    const Rect box{10, 20, 30, 40};
    // The change is split among the flexible parts by their lengths. Growing 70 across with
    // margins of 10 and 60 adds 10 on the left, so x becomes 20. Growing 100 down with parts of
    // 20, 40 and 40 adds 20 above and 40 to the height. Where all flexible parts are 0 long, 50 is
    // halved into 25 and 25. Shrinking by 40 a width of 30 gives 0, never a negative width.
    const Case cases[] = {
        {"no mask keeps the frame", AutoresizingNone, box, {200, 160}, box},
        {"a flexible width takes the whole change", AutoresizingFlexibleWidth, box, {200, 160}, {10, 20, 130, 40}},
        {"a flexible height", AutoresizingFlexibleHeight, box, {200, 160}, {10, 20, 30, 100}},
        {"a flexible left margin moves it", AutoresizingFlexibleLeftMargin, box, {200, 160}, {110, 20, 30, 40}},
        {"a flexible right margin keeps it", AutoresizingFlexibleRightMargin, box, {200, 160}, box},
        {"both margins share by their lengths",
         AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin, box, {170, 100}, {20, 20, 30, 40}},
        {"margins and height share by their lengths",
         AutoresizingFlexibleTopMargin | AutoresizingFlexibleHeight | AutoresizingFlexibleBottomMargin, box,
         {100, 200}, {10, 40, 30, 80}},
        {"parts of no length share equally", AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth,
         {0, 0, 0, 100}, {150, 100}, {25, 0, 25, 100}},
        {"a shrinking width stops at 0", AutoresizingFlexibleWidth, box, {60, 100}, {10, 20, 0, 40}},
        {"width and height together", AutoresizingFlexibleWidth | AutoresizingFlexibleHeight, box, {50, 150},
         {10, 20, 0, 90}},
    };
    for (const Case& c : cases) {
        auto parent = viewAt({0, 0, 100, 100}, 1);
        auto child = viewAt(c.start, 2);
        child->autoresizingMask = c.mask;
        parent->addSubview(child);
        // The child is already inside at this point, since the change is measured from the
        // superview's size before this call. The child's frame is right at once, without a layout
        // pass.
        parent->setFrame({{}, c.newSize});
        EXPECT_EQ(child->frame(), c.expected) << c.name;
    }
}

TEST(ViewTreeTest, AutoresizingReachesDownTheTreeUnlessSwitchedOff) {
    auto parent = viewAt({0, 0, 100, 100}, 1);
    auto child = viewAt({0, 0, 100, 100}, 2);
    auto grandchild = viewAt({0, 0, 50, 100}, 3);
    child->autoresizingMask = grandchild->autoresizingMask = AutoresizingFlexibleHeight;
    parent->addSubview(child);
    child->addSubview(grandchild);
    parent->setFrame({0, 0, 100, 160});
    // The 60 points reach the grandchild because resizing the child resizes its own subviews in
    // turn: 100 + 60 = 160.
    EXPECT_EQ(grandchild->frame(), (Rect{0, 0, 50, 160}));
    // A move alone changes no size.
    parent->setFrame({30, 30, 100, 160});
    EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 160}));
    // The switch belongs to the superview: the child keeps its flexible mask, yet stays 160 high
    // while the parent shrinks to 100.
    parent->autoresizesSubviews = false;
    parent->setFrame({0, 0, 100, 100});
    EXPECT_EQ(child->frame(), (Rect{0, 0, 100, 160}));
}

TEST(ViewTreeTest, ControlsTellTheScreenReaderWhatTheyAre) {
    struct Case {
        const char* name;
        std::shared_ptr<View> view;
        uint64_t traits;
    };
    const Case cases[] = {
        {"a plain view", std::make_shared<View>(), AccessibilityTraitNone},
        {"a label", std::make_shared<Label>(), AccessibilityTraitStaticText},
        {"a button", std::make_shared<Button>(), AccessibilityTraitButton},
        {"a slider", std::make_shared<Slider>(), AccessibilityTraitAdjustable},
    };
    // The whole value is compared, so an extra trait fails the case as much as a missing one.
    for (const Case& c : cases) EXPECT_EQ(c.view->accessibilityTraits, c.traits) << c.name;
}

}  // namespace
}  // namespace tovik::kit::ui
