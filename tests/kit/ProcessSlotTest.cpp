// The process-wide slots stay usable from threads that go on while the process ends.
#include "kit/ProcessSlot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace tovik::kit {
namespace {

struct Installed {};

TEST(ProcessSlot, StaysUsableFromAThreadThatRunsWhileTheProcessEnds) {
    EXPECT_EXIT(
        {
            ProcessSlot<Installed>::set(std::make_shared<Installed>());
            std::thread([] {
                for (;;) ProcessSlot<Installed>::get();
            }).detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovik::kit
