// The mouse wheel over scroll views inside each other: the innermost one that can
// move that way scrolls, a paging one by a page.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "kit/ui/window/WindowInput.h"

namespace tovik::kit::ui {
namespace {

SDL_Event pointerAt(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event wheelUp() {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = 1;
    return event;
}

TEST(WindowWheelTest, APageThatCannotMoveLeavesTheWheelToThePagerAroundIt) {
    struct Case {
        const char* name;
        bool paging;
        double pagerAfterANotch;
    };
    const Case cases[] = {
        {"a scroll view moves a wheel step", false, 480 - WindowInput::kWheelStep},
        {"a paging one a whole page, as a swipe would", true, 0},
    };
    for (const Case& c : cases) {
        auto window = std::make_shared<Window>();
        window->setFrame({0, 0, 320, 480});
        window->makeKeyAndVisible();
        // A pager of two pages showing the second, and on it a page that fits its content.
        auto pager = std::make_shared<ScrollView>();
        pager->setFrame({0, 0, 320, 480});
        pager->contentSize = {320, 960};
        pager->pagingEnabled = c.paging;
        pager->setContentOffset({0, 480});
        auto page = std::make_shared<ScrollView>();
        page->setFrame({0, 480, 320, 480});
        page->contentSize = {320, 480};
        pager->addSubview(page);
        window->addSubview(pager);

        WindowInput input(1);
        input.handle(pointerAt(160, 240));
        input.handle(wheelUp());
        EXPECT_EQ(pager->contentOffset().y, c.pagerAfterANotch) << c.name;
        EXPECT_EQ(page->contentOffset().y, 0) << c.name;

        // Back on the page, which now has room above: it takes the wheel itself.
        pager->setContentOffset({0, 480});
        page->contentSize = {320, 960};
        page->setContentOffset({0, 100});
        input.handle(wheelUp());
        EXPECT_EQ(page->contentOffset().y, 100 - WindowInput::kWheelStep) << c.name;
        EXPECT_EQ(pager->contentOffset().y, 480) << c.name;
    }
}

}  // namespace
}  // namespace tovik::kit::ui
