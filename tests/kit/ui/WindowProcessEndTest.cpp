// A window that a static holds goes away at exit, after the list of shown windows
// may already have: the list outlives it.
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tovik::kit::ui {
namespace {

TEST(WindowProcessEnd, AWindowThatAStaticHoldsEndsAfterTheShownList) {
    EXPECT_EXIT(
        {
            // Made before the shown list, so destroyed after it.
            static const std::shared_ptr<Window> kept = std::make_shared<Window>();
            kept->makeKeyAndVisible();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovik::kit::ui
