/*
 * Shows that a weak holder leaves ownership with the caller, yields null once the object is gone,
 * and keeps its own creation time.
 */
#include "foundation/WeakReference.h"

#include "kit/clock/Clock.h"

#include <gtest/gtest.h>

#include <string>

using tovik::WeakReference;
using tovik::kit::Clock;

TEST(WeakReference, HoldsWithoutOwningAndKeepsItsCreationTime) {
    Clock::useManualTime(Clock::kReferenceDateSince1970 + 500);
    auto object = std::make_shared<std::string>("listener");
    auto holder = WeakReference<std::string>::get(object);
    Clock::advance(10);
    ASSERT_NE(holder->obj(), nullptr);
    EXPECT_EQ(*holder->obj(), "listener");
    EXPECT_EQ(object.use_count(), 1);
    object.reset();
    EXPECT_EQ(holder->obj(), nullptr);
    // Counted from the reference date: created at 500, unchanged by the advance of 10, while the
    // later holder gets 510.
    EXPECT_DOUBLE_EQ(holder->timestamp(), 500);

    WeakReference<std::string> empty;
    EXPECT_EQ(empty.obj(), nullptr);
    EXPECT_DOUBLE_EQ(empty.timestamp(), 510);
}
