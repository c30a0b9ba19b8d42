/*
 * Exercises a centre whose post() runs the matching observers itself, on the calling thread. A
 * payload travels as std::any, so an observer has to cast to the exact type posted.
 */
#include "kit/ui/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace tovik::kit::ui {
namespace {

TEST(NotificationCenterTest, DeliversByNameInOrderOnThePostingThread) {
    NotificationCenter center;
    std::vector<std::string> seen;
    std::thread::id deliveredOn;
    center.addObserver("a", [&](const Notification& n) {
        seen.push_back("first " + std::any_cast<nlohmann::json>(n.payload).dump());
        deliveredOn = std::this_thread::get_id();
    });
    center.addObserver("a", [&](const Notification&) { seen.push_back("second"); });
    center.addObserver("b", [&](const Notification&) { seen.push_back("other"); });
    std::thread poster([&] { center.post("a", nlohmann::json{{"k", 1}}); });
    // Read before the join, after which the thread object no longer has this id.
    const auto posterId = poster.get_id();
    // The observers wrote to the locals without a lock; joining makes those writes visible here.
    poster.join();
    EXPECT_EQ(seen, (std::vector<std::string>{"first {\"k\":1}", "second"}));
    EXPECT_EQ(deliveredOn, posterId);
}

TEST(NotificationCenterTest, ObserversMayRemoveThemselvesAndPostAgain) {
    NotificationCenter center;
    int once = 0;
    int echoes = 0;
    // Declared ahead of the observer, which refers to it and reads it only when "ping" is posted,
    // after the assignment.
    NotificationCenter::ObserverId self = 0;
    self = center.addObserver("ping", [&](const Notification&) {
        ++once;
        center.removeObserver(self);
        center.post("echo");
    });
    center.addObserver("echo", [&](const Notification& n) {
        ++echoes;
        EXPECT_FALSE(n.payload.has_value());
    });
    center.post("ping");
    // Finds no observer left, so both counts stay at 1.
    center.post("ping");
    EXPECT_EQ(once, 1);
    EXPECT_EQ(echoes, 1);
}

}  // namespace
}  // namespace tovik::kit::ui
