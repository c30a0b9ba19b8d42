#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Appearance.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TouchRouter.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/Renderer.h"
#include "support/ManualClockTest.h"

namespace tovik::kit::ui {
namespace {

using Items = std::vector<std::shared_ptr<BarButtonItem>>;

std::shared_ptr<BarButtonItem> titled(const std::string& title) {
    return BarButtonItem::withTitle(title, BarButtonItem::Style::Plain, {});
}
std::shared_ptr<BarButtonItem> custom() { return BarButtonItem::withCustomView(std::make_shared<View>()); }
std::shared_ptr<BarButtonItem> imageOnly() { return BarButtonItem::withImage(nullptr, BarButtonItem::Style::Plain, {}); }

// What a side holds: "space" for the edge spacer, else the item's title or "item".
std::vector<std::string> describe(const Items& items) {
    std::vector<std::string> names;
    for (const auto& item : items) {
        if (item->isFixedSpace())
            names.push_back(item->width == NavigationItem::kEdgeSpacerWidth ? "space" : "other space");
        else
            names.push_back(item->hasTitle() ? item->title : "item");
    }
    return names;
}

TEST(BarsTest, ButtonsWithoutTitlesGetTheEdgeSpacer) {
    struct Case {
        const char* name;
        std::function<void(NavigationItem&)> set;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"titled single keeps the spacing", [](NavigationItem& n) { n.setLeftBarButtonItem(titled("Save")); },
         {"Save"}},
        {"untitled single with its own view", [](NavigationItem& n) { n.setLeftBarButtonItem(custom()); },
         {"space", "item"}},
        {"untitled single without a view is set alone", [](NavigationItem& n) { n.setLeftBarButtonItem(imageOnly()); },
         {"item"}},
        {"nil clears the side",
         [](NavigationItem& n) {
             n.setLeftBarButtonItem(custom());
             n.setLeftBarButtonItem(nullptr);
         },
         {}},
        {"empty list: no spacer", [](NavigationItem& n) { n.setLeftBarButtonItems({}); }, {}},
        {"list without titles", [](NavigationItem& n) { n.setLeftBarButtonItems({imageOnly(), custom()}); },
         {"space", "item", "item"}},
        {"list with a title", [](NavigationItem& n) { n.setLeftBarButtonItems({custom(), titled("Edit")}); },
         {"item", "Edit"}},
        {"a new list replaces the spacer too",
         [](NavigationItem& n) {
             n.setLeftBarButtonItems({custom()});
             n.setLeftBarButtonItems({titled("Done")});
         },
         {"Done"}},
    };
    for (const Case& c : cases) {
        NavigationItem item;
        c.set(item);
        EXPECT_EQ(describe(item.leftBarButtonItems()), c.left) << c.name;
        EXPECT_TRUE(item.rightBarButtonItems().empty()) << c.name;
    }
    NavigationItem item;
    auto button = custom();
    item.setRightBarButtonItem(button);
    EXPECT_EQ(item.rightBarButtonItem(), button);
}

class NavigationBarsTest : public test::ManualClockTest {};

TEST_F(NavigationBarsTest, TheBarFollowsTheStackAndItsBackButtonPops) {
    auto window = std::make_shared<Window>();
    auto nav = std::make_shared<NavigationController>();
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    first->navigationItem()->title = "Contacts";
    second->navigationItem()->title = "Details";
    nav->pushViewController(first);
    window->setRootViewController(nav);
    const auto& bar = nav->navigationBar();
    EXPECT_EQ(bar->backButton(), nullptr);
    nav->pushViewController(second);
    EXPECT_EQ(bar->topItem(), second->navigationItem());

    struct Case {
        const char* name;
        std::function<void()> change;
        std::string backTitle;  // empty: no back button
    };
    const Case cases[] = {
        {"the screen below's title", [] {}, "Contacts"},
        {"the platform's word when it has none", [&] { first->navigationItem()->title.clear(); }, "Back"},
        {"the back item of the screen below",
         [&] { first->navigationItem()->backBarButtonItem = titled("List"); }, "List"},
        {"hidden by the top", [&] { second->navigationItem()->hidesBackButton = true; }, ""},
        {"left buttons take its place", [&] { second->navigationItem()->setLeftBarButtonItem(titled("Cancel")); },
         ""},
    };
    for (const Case& c : cases) {
        c.change();
        auto back = bar->backButton();
        EXPECT_EQ(back ? back->title : "", c.backTitle) << c.name;
    }
    second->navigationItem()->hidesBackButton = false;
    second->navigationItem()->setLeftBarButtonItems({});
    bar->backButton()->press();
    advanceAndPump(NavigationController::kTransitionSeconds);
    EXPECT_EQ(nav->topViewController(), first);
    EXPECT_TRUE(first->isVisible());
}

// A person's taps on the buttons the bar draws itself: the back button, a title and
// an image; views of their own stand in the bar beside them.
TEST_F(NavigationBarsTest, APersonTapsTheButtonsTheBarDraws) {
    auto window = std::make_shared<Window>();
    auto nav = std::make_shared<NavigationController>();
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    first->navigationItem()->title = "Contacts";
    int saves = 0;
    auto save = BarButtonItem::withTitle("Save", BarButtonItem::Style::Done, [&saves] { ++saves; });
    auto own = custom();
    own->customView->setFrame({0, 0, 30, 20});
    second->navigationItem()->setRightBarButtonItems({save, own});
    nav->pushViewController(first);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(second);
    advanceAndPump(NavigationController::kTransitionSeconds);
    const auto& bar = nav->navigationBar();
    bar->layoutIfNeeded();

    const auto drawn = bar->drawnButtons();
    ASSERT_EQ(drawn.size(), 2u) << "the back button and Save; the view stands as a subview";
    EXPECT_EQ(drawn[0].item->title, "Contacts");
    EXPECT_EQ(drawn[0].frame.x(), NavigationBar::kEdgeMargin);
    EXPECT_EQ(own->customView->superview(), bar);
    EXPECT_EQ(drawn[1].frame.x() + drawn[1].frame.width(), bar->bounds().width() - NavigationBar::kEdgeMargin)
        << "the first of the right buttons at the edge";
    EXPECT_EQ(own->customView->frame().x() + 30, drawn[1].frame.x()) << "the view left of Save";

    TouchRouter finger;
    auto tapAt = [&](Rect f) {
        const Point at = bar->convertPointToView({f.x() + f.width() / 2, f.y() + f.height() / 2}, nullptr);
        finger.down(at);
        finger.up(at);
        advanceAndPump(0);
    };
    tapAt(drawn[1].frame);
    EXPECT_EQ(saves, 1);
    save->enabled = false;
    tapAt(drawn[1].frame);
    EXPECT_EQ(saves, 1) << "a disabled button takes no tap";
    tapAt({bar->bounds().width() / 2, 0, 1, bar->bounds().height()});
    EXPECT_EQ(nav->topViewController(), second) << "the title between the buttons is no button";
    tapAt(drawn[0].frame);
    advanceAndPump(NavigationController::kTransitionSeconds);
    EXPECT_EQ(nav->topViewController(), first);
}

// The title stands centred on the bar while it clears the buttons there; a longer
// one takes the room between them, never the buttons' own.
TEST_F(NavigationBarsTest, TheTitleLiesClearOfTheButtons) {
    struct Case {
        const char* title;
        bool centred;
    };
    for (const Case& c : {Case{"Chat", true}, Case{"Change your status message as it shows", false}}) {
        SCOPED_TRACE(c.title);
        auto bar = std::make_shared<NavigationBar>();
        bar->setFrame({0, 0, 320, 44});
        auto top = std::make_shared<NavigationItem>();
        top->title = c.title;
        top->setLeftBarButtonItem(titled("Done"));
        bar->setItems({top});
        bar->layoutIfNeeded();
        const auto drawn = bar->drawnButtons();
        ASSERT_EQ(drawn.size(), 1u);
        const Rect title = bar->titleFrame();
        if (c.centred) {
            EXPECT_EQ(title.x(), 0);
            EXPECT_EQ(title.width(), 320);
        } else {
            EXPECT_GE(title.x(), drawn[0].frame.x() + drawn[0].frame.width());
            EXPECT_LE(title.x() + title.width(), 320 - NavigationBar::kEdgeMargin) << "the bar's margin kept";
        }
    }
}

// A framed button's frame shows at the image's height behind its title; the back
// button does not take the frame set for all bar buttons.
TEST_F(NavigationBarsTest, TheBarDrawsAButtonsBackgroundBehindItsTitle) {
    const Color frameColour = Color::rgb255(30, 84, 150), ownColour = Color::rgb255(200, 40, 40);
    Appearance::navigationBar().barButtonBackgroundImage = StretchableImage{Image::filled({12, 30}, frameColour, 1), {}};
    auto bar = std::make_shared<NavigationBar>();
    bar->setFrame({0, 0, 320, 44});
    auto below = std::make_shared<NavigationItem>();
    below->title = "Contacts";
    auto top = std::make_shared<NavigationItem>();
    auto framed = titled("Edit");
    auto own = titled("Send");
    own->backgroundImages[ControlState::Normal] = StretchableImage{Image::filled({12, 30}, ownColour, 1), {5, 5, 5, 5}};
    top->setRightBarButtonItems({own, framed});
    bar->setItems({below, top});
    bar->layoutIfNeeded();
    Appearance::reset();

    const auto drawn = bar->drawnButtons();
    ASSERT_EQ(drawn.size(), 3u) << "the back button, Send and Edit";
    const auto image = Renderer::render(*bar, 1);
    auto colourAt = [&](const NavigationBar::DrawnButton& button, double y) {
        const Pixel p = image->pixelAtPoint({button.frame.x() + 1, y});
        return Color::rgb255(p.red, p.green, p.blue);
    };
    const double middle = 22, aboveTheFrame = 3;
    EXPECT_EQ(colourAt(drawn[1], middle), ownColour) << "an item's own background";
    EXPECT_EQ(colourAt(drawn[2], middle), frameColour) << "the frame every bar button takes";
    EXPECT_NE(colourAt(drawn[2], aboveTheFrame), frameColour) << "at the image's height, not the bar's";
    EXPECT_NE(colourAt(drawn[0], middle), frameColour) << "the back button's look is its own";
}

// A title too long to stay centred between the buttons moves aside into the room they
// leave, and is cut there: it is never drawn over a button.
TEST_F(NavigationBarsTest, ALongTitleKeepsClearOfTheButtons) {
    struct Case {
        const char* name;
        bool rightButton;
    };
    for (const Case& c : {Case{"beside the back arrow", false}, Case{"between two buttons", true}}) {
        auto bar = std::make_shared<NavigationBar>();
        bar->setFrame({0, 0, 320, 44});
        auto top = std::make_shared<NavigationItem>();
        top->setLeftBarButtonItems({BarButtonItem::withImage(Image::filled({12, 22}, Color::blackColor(), 1),
                                                             BarButtonItem::Style::Plain, {})});
        if (c.rightButton) top->setRightBarButtonItems({titled("Done")});
        bar->setItems({top});
        bar->layoutIfNeeded();
        const auto buttonsAlone = Renderer::render(*bar, 1);
        top->title = "Advanced network settings and more";
        const auto withTitle = Renderer::render(*bar, 1);
        int lettered = 0;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 320; ++x) lettered += withTitle->pixelAt(x, y) != buttonsAlone->pixelAt(x, y);
        EXPECT_GT(lettered, 100) << c.name << ": the title shows";
        for (const auto& button : bar->drawnButtons()) {
            int over = 0;
            for (int y = 0; y < 44; ++y)
                for (int x = int(button.frame.x()); x < int(button.frame.x() + button.frame.width()); ++x)
                    over += withTitle->pixelAt(x, y) != buttonsAlone->pixelAt(x, y);
            EXPECT_EQ(over, 0) << c.name << ": the title is drawn over a button";
        }
    }
}

TEST_F(NavigationBarsTest, BarsTakeTheLooksSetForAllBars) {
    Appearance::navigationBar().titleTextAttributes = TextAttributes{Color::redColor(), {}, {}};
    Appearance::navigationBar().barButtonTitleAttributes[ControlState::Normal] = {Color::blueColor(), {}, {}};
    Appearance::tabBar().tintColor = Color::greenColor();
    EXPECT_EQ(NavigationBar().titleTextAttributes->textColor, Color::redColor());
    EXPECT_EQ(titled("x")->titleTextAttributes.at(ControlState::Normal).textColor, Color::blueColor());
    EXPECT_EQ(TabBar().tintColor, Color::greenColor());
    Appearance::reset();
    EXPECT_FALSE(NavigationBar().titleTextAttributes);
}

class PickLogger : public TabBarControllerDelegate {
public:
    bool allow = true;
    std::vector<std::shared_ptr<ViewController>> picked;
    bool shouldSelectViewController(TabBarController&, const std::shared_ptr<ViewController>&) override {
        return allow;
    }
    void didSelectViewController(TabBarController&, const std::shared_ptr<ViewController>& c) override {
        picked.push_back(c);
    }
};

TEST_F(NavigationBarsTest, TabsPickedByAPerson) {
    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    auto stack = std::make_shared<NavigationController>();
    auto other = std::make_shared<ViewController>();
    auto root = std::make_shared<ViewController>();
    auto pushed = std::make_shared<ViewController>();
    auto logger = std::make_shared<PickLogger>();
    stack->pushViewController(root);
    tabs->setViewControllers({stack, other});
    tabs->delegate = logger;
    window->setRootViewController(tabs);
    const auto& bar = tabs->tabBar();
    ASSERT_EQ(bar->items.size(), 2u);
    EXPECT_EQ(bar->items[1], other->tabBarItem());

    // A screen that hides the bar: the stack's screen takes the whole height.
    pushed->hidesBottomBarWhenPushed = true;
    stack->pushViewController(pushed);
    EXPECT_TRUE(bar->hidden);
    EXPECT_EQ(stack->view()->frame().height(), window->bounds().height());

    // Hidden, it takes no taps.
    bar->tapItem(1);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    stack->popViewControllerAnimated(false);
    EXPECT_FALSE(bar->hidden);
    EXPECT_EQ(stack->view()->frame().height(), window->bounds().height() - TabBar::kHeight);

    logger->allow = false;
    bar->tapItem(1);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    logger->allow = true;
    // The selected tab again takes its stack back to the root.
    stack->pushViewController(std::make_shared<ViewController>());
    bar->tapItem(0);
    advanceAndPump(NavigationController::kTransitionSeconds);
    EXPECT_EQ(stack->topViewController(), root);
    EXPECT_TRUE(root->isVisible());
    bar->tapItem(1);
    EXPECT_EQ(tabs->selectedViewController(), other);
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(root->isVisible());
    other->tabBarItem()->enabled = false;
    bar->tapItem(1);
    bar->tapItem(7);
    EXPECT_EQ(logger->picked, (std::vector<std::shared_ptr<ViewController>>{stack, other}));
    // By code: no delegate, an index past the tabs changes nothing.
    tabs->setSelectedIndex(5);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(root->tabBarController(), tabs);
    EXPECT_EQ(root->navigationController(), stack);
}

TEST_F(NavigationBarsTest, AFingerOnTheTabBarPicksTheItemUnderIt) {
    auto window = std::make_shared<Window>();
    auto tabs = std::make_shared<TabBarController>();
    auto first = std::make_shared<ViewController>();
    auto second = std::make_shared<ViewController>();
    tabs->setViewControllers({first, second});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    const auto& bar = tabs->tabBar();
    TouchRouter finger;
    // At a share of the bar's width.
    auto tapAt = [&](double share) {
        const Point at = bar->convertPointToView({bar->bounds().width() * share, TabBar::kHeight / 2}, nullptr);
        finger.down(at);
        finger.up(at);
        advanceAndPump(0);
    };
    tapAt(0.55);
    EXPECT_EQ(tabs->selectedViewController(), second) << "the right half is the second item";
    tapAt(0.45);
    EXPECT_EQ(tabs->selectedViewController(), first);
}

}  // namespace
}  // namespace tovik::kit::ui
