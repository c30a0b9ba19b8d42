/*
 * Checks the annotation objects shown on a map, the bubble and text views drawn for them, and two
 * view helpers. The annotation tests work on plain objects: annotation() and groupOfThree() build
 * them, and the checks cover equality, order, the group cursor and updates. The bubble and
 * annotation view tests bring up a UiHarness first and keep it for the length of their checks;
 * bubble() registers the nibs before it loads one. The last test follows a mark and an address
 * label through layout to a screenshot and compares single pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "config/ThemeSettings.h"
#include "contacts/Contact.h"
#include "foundation/SystemHelper.h"
#include "harness/UiHarness.h"
#include "history/HistoryItemLocation.h"
#include "hub/RecentEntry.h"
#include "kit/graphics/Screen.h"
#include "kit/ui/MapView.h"
#include "kit/ui/NibRegistry.h"
#include "kit/ui/ViewController.h"
#include "support/ThreeWayOrder.h"
#include "ui/common/CommonNibs.h"
#include "ui/common/CustomAnnotationViews.h"
#include "ui/common/UserMapAnnotation.h"
#include "ui/common/ViewExtensions.h"

namespace tovik {
namespace {

// The coordinate starts out the same for all, so equality and order cannot turn on the position.
std::shared_ptr<UserMapAnnotation> annotation(const std::string& uniqueName, const std::string& title) {
    auto a = UserMapAnnotation::initWithCoordinate({52.5, 13.4}, 0, title, "");
    a->setUniqueName(uniqueName);
    return a;
}

TEST(UserMapAnnotationTest, EqualityAndHashFoldCase) {
    struct Case {
        const char* uniqueA;
        const char* titleA;
        const char* uniqueB;
        const char* titleB;
        bool equal;
    };
    const Case cases[] = {
        {"Ann", "x", "ann", "y", true},       // unique names, case folded
        {"ann", "Home", "bob", "Home", false},  // unique names decide
        {"", "Home", "", "HOME", true},       // both empty: titles
        {"", "Home", "ann", "home", true},    // one empty: titles
        {"", "Home", "", "Work", false},
    };
    for (const Case& c : cases) {
        auto a = annotation(c.uniqueA, c.titleA);
        auto b = annotation(c.uniqueB, c.titleB);
        EXPECT_EQ(a->isEqual(b.get()), c.equal) << c.uniqueA << "/" << c.titleA << " " << c.uniqueB << "/" << c.titleB;
        EXPECT_EQ(b->isEqual(a.get()), c.equal);
        // Equal annotations hash alike wherever the identity texts agree.
        if (c.equal && std::string(c.uniqueA).empty() == std::string(c.uniqueB).empty()) {
            // The fourth case is equal by title though one side has a unique name, so the two hash
            // different texts and are left out here.
            EXPECT_EQ(a->hash(), b->hash());
        }
    }
    kit::ui::PointAnnotation other({52.5, 13.4}, "Home");
    EXPECT_FALSE(annotation("", "Home")->isEqual(&other));
    auto compare = UserMapAnnotation::getCompareBlock();
    // By bytes "Bob" would come before "alice", as B is 66 and a is 97. Folding the case puts
    // alice first.
    EXPECT_LT(compare(annotation("alice", "").get(), annotation("Bob", "").get()), 0);
    EXPECT_EQ(compare(annotation("alice", "").get(), annotation("ALICE", "").get()), 0);
    EXPECT_GT(compare(&other, annotation("alice", "").get()), 0);
}

// Over unique names that differ only in case, an empty one, annotations of other
// kinds and missing ones: one of another kind answered "after" both ways.
TEST(UserMapAnnotationTest, TheOrderIsAStrictWeakOrder) {
    // ann and capital differ only in case, while unnamed shares its title with home, which is of
    // another kind. The locals keep the annotations alive, since the check is handed raw pointers.
    const auto ann = annotation("ann", "x");
    const auto capital = annotation("ANN", "y");
    const auto bob = annotation("bob", "x");
    const auto unnamed = annotation("", "Home");
    kit::ui::PointAnnotation home({52.5, 13.4}, "Home");
    kit::ui::PointAnnotation work({52.5, 13.4}, "Work");
    EXPECT_TRUE(test::isThreeWayOrder(Comparator<const kit::ui::MapAnnotation*>(UserMapAnnotation::getCompareBlock()),
                                      {ann.get(), capital.get(), bob.get(), unnamed.get(), &home, &work, nullptr}));
}

std::shared_ptr<UserMapAnnotation> groupOfThree() {
    auto group = annotation("group", "Three here");
    group->tag = UserMapAnnotation::GroupAnnotationTag;
    auto members = std::make_shared<UserMapAnnotation::Members>();
    for (const char* name : {"m0", "m1", "m2"}) members->push_back(annotation(name, name));
    // The object holds a text or a member list; a group leaves the text null.
    group->setObject({nullptr, members});
    return group;
}

// The group has three members, so index 5 is past the end: the cursor goes back to 0, hands out m0
// and moves to 1. getSelectedGroupAnnotation() then reads m1 without moving it.
TEST(UserMapAnnotationTest, TheGroupCursorWraps) {
    auto group = groupOfThree();
    group->groupIndex = 5;
    EXPECT_EQ(group->getNextUniqueName(), "m0");
    EXPECT_EQ(group->groupIndex, 1);
    ASSERT_NE(group->getSelectedGroupAnnotation(), nullptr);
    EXPECT_EQ(group->getSelectedGroupAnnotation()->uniqueName(), "m1");
    EXPECT_EQ(group->groupIndex, 1);
    group->groupIndex = -1;  // compared as unsigned: past the end
    EXPECT_EQ(group->getNextUniqueName(), "m0");

    // Outside a group the cursor is neither used nor reset: 7 stays 7, and the annotation's own
    // name is the answer.
    auto single = annotation("solo", "Solo");
    single->groupIndex = 7;
    EXPECT_EQ(single->getNextUniqueName(), "solo");
    EXPECT_EQ(single->getSelectedGroupAnnotation(), nullptr);
    EXPECT_EQ(single->groupIndex, 7);
}

// newer holds members equal in value but in another list, so the pointer check tells keeping from
// replacing. The coordinate is taken over, the unique name is not.
TEST(UserMapAnnotationTest, UpdateKeepsAnEqualObjectAndTheIdentity) {
    auto group = groupOfThree();
    auto before = group->object().members;
    auto newer = groupOfThree();
    newer->setCoordinate({48.1, 11.6});
    newer->setUniqueName("other");
    EXPECT_TRUE(group->update(*newer));
    EXPECT_EQ(group->object().members, before) << "an equal object keeps the instance";
    EXPECT_EQ(group->coordinate().latitude, 48.1);
    EXPECT_EQ(group->uniqueName(), "group");
    // A text in place of the members is a different object, so this time it is replaced.
    newer->setObject({std::make_shared<const std::string>("topic"), nullptr});
    group->update(*newer);
    ASSERT_NE(group->object().text, nullptr);
    EXPECT_EQ(*group->object().text, "topic");
}

std::shared_ptr<CustomAnnotationViewContent> bubble() {
    registerCommonNibs();
    return kit::ui::NibRegistry::load<CustomAnnotationViewContent>(CustomAnnotationViewContent::identifier());
}

TEST(AnnotationBubbleTest, WidthIsClampedBetween130AndThreeQuartersOfTheScreen) {
    test::UiHarness ui;
    auto ann = Contact::initWithName("ann", ContactTypeUser);
    auto shortOne = bubble();
    shortOne->configureWithIncoming(true, ann, "Ann", "1 min ago");
    EXPECT_EQ(shortOne->frame().width(), CustomAnnotationViewContent::kMinimumWidth);
    auto longOne = bubble();
    longOne->configureWithIncoming(true, ann, std::string(80, 'W'), "1 min ago");
    // Eighty letters W are far wider than the limit, which is 240 points on a 320 wide screen.
    EXPECT_EQ(longOne->frame().width(), 0.75 * kit::Screen::bounds().width());
    // Without a contact nothing is set up but the colours.
    auto none = bubble();
    kit::Rect laidOut = none->frame();
    none->configureWithIncoming(true, nullptr, "Ann", "now");
    EXPECT_EQ(none->frame(), laidOut);
    EXPECT_EQ(none->titleLabel->text, "");
}

// Each edition has its own scope, so that the first harness is gone before the second is set up.
TEST(AnnotationBubbleTest, PicturesByEdition) {
    {
        test::UiHarness ui;  // consumer
        auto channel = Contact::initWithName("hikers", ContactTypeChannel);
        auto b = bubble();
        b->configureWithIncoming(true, channel, "Hikers", "");
        EXPECT_EQ(b->profilePictureImageView->image, ThemeSettings::imageNamed("ChannelPlaceholder.png"));
        ASSERT_EQ(b->profilePictureImageView->subviews().size(), 1u) << "the right border line";
        kit::Rect picture = b->profilePictureImageView->frame();
        // The line stands one point in from the right edge: x is the width less 2, and it is 1
        // wide.
        EXPECT_EQ(b->profilePictureImageView->subviews()[0]->frame(),
                  (kit::Rect{picture.width() - 2, 0, 1, picture.height()}));
    }
    {
        test::UiHarness::Setup setup;
        setup.enterprise = true;
        test::UiHarness ui(setup);
        auto ann = Contact::initWithName("ann", ContactTypeUser);
        auto b = bubble();
        b->configureWithIncoming(false, ann, "You", "");
        EXPECT_EQ(b->profilePictureImageView->contentMode, kit::ui::ContentMode::Center);
        // With incoming false in this edition the picture is the user's own status icon, centred
        // and without a border line.
        EXPECT_EQ(b->profilePictureImageView->image, ThemeSettings::imageNamed(SystemHelper::statusIconForMe()));
        EXPECT_TRUE(b->profilePictureImageView->subviews().empty());
    }
}

// The frames are in the view's own coordinates, so its origin 5, 5 does not show. Bottom and right
// lines start at 38 = 40 - 2 * 1, leaving one point free outside them. Two edges at once match no
// single edge and give an empty frame, though the colour is still set.
TEST(ViewExtensionsTest, InnerBorderFrames) {
    struct Case {
        int edge;
        kit::Rect frame;
    };
    for (const Case& c : {Case{RectEdgeTop, {0, 0, 40, 1}}, Case{RectEdgeLeft, {0, 0, 1, 40}},
                          Case{RectEdgeBottom, {0, 38, 40, 1}}, Case{RectEdgeRight, {38, 0, 1, 40}},
                          Case{RectEdgeTop | RectEdgeBottom, {}}}) {
        kit::ui::View layer;
        layer.setFrame({5, 5, 40, 40});
        auto line = addInnerBorderWithEdge(layer, c.edge, kit::Color::redColor(), 1);
        EXPECT_EQ(line->frame(), c.frame) << c.edge;
        EXPECT_EQ(line->backgroundColor, kit::Color::redColor());
    }
}

TEST(ViewExtensionsTest, CleanUpViewEmptiesTheMap) {
    test::UiHarness ui;
    kit::ui::MapView map;
    map.addAnnotation(annotation("ann", "Ann"));
    map.addOverlay(std::make_shared<kit::ui::MapCircle>(kit::LocationCoordinate{52.5, 13.4}, 100));
    cleanUpView(map);
    EXPECT_TRUE(map.annotations().empty());
    EXPECT_TRUE(map.overlays().empty());
}

// A recents entry is used whenever one is given, even with no date: the bubble then shows the time
// for 0, not the item's 1.7e9. The history item counts only when the entry is null, as in the
// update.
TEST(AnnotationViewTest, ARecentsEntryWithoutADateDoesNotFallBackToTheHistoryItem) {
    test::UiHarness ui;
    registerCommonNibs();
    auto item = std::make_shared<HistoryItemLocation>();
    item->setTimestamp(1.7e9);
    auto recent = std::make_shared<RecentEntry>();
    auto view = CustomAnnotationView::initWithIncoming(true, Contact::initWithName("ann", ContactTypeUser), "Ann",
                                                       recent, item, annotation("ann", "Ann"), "pin");
    ASSERT_NE(view->bubble(), nullptr);
    EXPECT_EQ(view->bubble()->detailLabel->text, SystemHelper::timeDifference(0));
    view->updateWithIncoming(true, view->contact, "Ann", nullptr, item);
    EXPECT_EQ(view->bubble()->detailLabel->text, SystemHelper::timeDifference(item->dateFix()));
}

TEST(AnnotationViewTest, TheBubbleSitsAboveThePointAndTheAddressBelow) {
    test::UiHarness ui;
    registerCommonNibs();
    auto screen = std::make_shared<kit::ui::ViewController>();
    ui.setRootViewController(screen);
    screen->view()->backgroundColor = kit::Color::rgb255(200, 220, 200);
    auto point = annotation("ann", "Ann");
    auto mark = CustomAnnotationView::initWithIncoming(true, Contact::initWithName("ann", ContactTypeUser), "Ann Example",
                                                       nullptr, nullptr, point, "pin");
    // The mark has no size, so its origin is the map point and the bubble's frame is measured from
    // there.
    mark->setFrame({160, 300, 0, 0});
    auto address = CustomAnnotationTextView::initWithTitle("Alexanderplatz 1, Berlin", point, "address");
    address->setFrame({160, 300, 0, 0});
    screen->view()->addSubview(mark);
    screen->view()->addSubview(address);
    ui.pump();
    const auto& b = *mark->bubble();
    // A negative y is above the point: the bubble's lower edge stays clear of it by the dot's
    // radius plus the caret's height.
    EXPECT_EQ(b.frame().y() + b.frame().height(), -CustomAnnotationView::kDotRadius - CustomAnnotationView::kCaretHeight);
    EXPECT_EQ(b.frame().x(), -b.frame().width() / 2);
    ASSERT_EQ(address->subviews().size(), 1u);
    kit::Rect label = address->subviews()[0]->frame();
    // 0.75 * 320 = 240 points wide, so x = -120 centres the label on the point. It starts half its
    // own height below it.
    EXPECT_EQ(label.width(), 0.75 * 320);
    EXPECT_EQ(label.x(), -120);
    EXPECT_EQ(label.y(), label.height() / 2);

    // The whole mark casts a soft shadow 2 points down: just under the bubble's lower
    // edge, away from the caret, the map shows darker.
    EXPECT_EQ(mark->layerShadow.offset, (kit::Size{0, 2}));
    EXPECT_EQ(mark->layerShadow.radius, 4);
    EXPECT_EQ(mark->layerShadow.opacity, 0.25);
    EXPECT_EQ(mark->layerShadow.color, kit::Color::blackColor());
    auto shot = ui.screenshot();
    // One point below the bubble and 5 in from its left edge, where the shadow falls and the
    // caret, in the middle, does not reach.
    kit::Pixel under = shot->pixelAtPoint({160 + b.frame().x() + 5, 300 + b.frame().y() + b.frame().height() + 1});
    // The same height but at x = 10. A bubble is at most 240 wide and centred on 160, so it starts
    // at 40 or later and its shadow does not reach here.
    kit::Pixel away = shot->pixelAtPoint({10, 300 + b.frame().y() + b.frame().height() + 1});
    EXPECT_EQ(away, (kit::Pixel{200, 220, 200, 255}));
    EXPECT_LT(under.green, away.green - 10);
    EXPECT_FALSE(ui.saveScreen("annotation_bubble").empty());
}

}  // namespace
}  // namespace tovik
