// The process's orderly end: the parts' ends run once, the last added first, and
// then no thread of the kit runs on.
#include "kit/app/ProcessEnd.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/dispatch/WorkerPool.h"

#include "support/Eventually.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace tovik {
namespace {

using kit::ProcessEnd;

TEST(ProcessEnd, RunsEachEndOnceTheLastAddedFirstAndThenEndsTheKitsThreads) {
    std::string order;
    ProcessEnd::add([&] { order += "first "; });
    ProcessEnd::add([&] { order += "second "; });
    std::atomic<bool> ran{false};
    kit::DispatchQueue::global()->async([&] { ran = true; });
    kit::Clock::scheduleAfter(60, [] {});
    ASSERT_TRUE(test::eventually([&] { return ran.load(); }));

    ProcessEnd::run();
    EXPECT_EQ(order, "second first ");
    for (const char* name : {kit::WorkerPool::kThreadName, "Tovik_Clock"})
        EXPECT_TRUE(test::goneAfterJoins(name)) << name;
    ProcessEnd::run();
    EXPECT_EQ(order, "second first ") << "an end runs once";
}

}  // namespace
}  // namespace tovik
