#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tovik::kit {

// Stand-in for the platform's background run time. In the foreground the
// remaining time is unlimited; entering the background grants an allowance that
// counts down on kit::Clock. A task begun with an expiry handler gets that handler
// called on the main queue when the allowance runs out while the task is open. A
// begin can be refused (tests switch it). The keep-alive handler runs on the main
// queue every interval while the application is in the background. Any thread.
class BackgroundTasks {
public:
    using TaskId = uint64_t;
    static constexpr TaskId kInvalidTask = 0;
    static constexpr double kDefaultAllowanceSeconds = 180;

    // kInvalidTask when refused.
    static TaskId begin(const std::string& name, std::function<void()> expiry);
    // Ends the task; an unknown or ended one is ignored.
    static void end(TaskId task);
    // Seconds left of the allowance (never negative); a very large value in the
    // foreground.
    static double remainingTime();
    static bool inBackground();
    // Entering the background grants kDefaultAllowanceSeconds from now.
    static void setInBackground(bool background);
    // How many tasks are open.
    static std::size_t openTasks();
    // The application terminates, and a process that ends keeps no background time:
    // each open task's expiry handler runs now, on the calling (main) thread.
    static void expireAll();

    // The platform accepts no keep-alive interval below this.
    static constexpr double kMinimumKeepAliveSeconds = 600;
    // Replaces the keep-alive handler; NO (and none installed) when the interval is
    // too short or the platform refuses.
    static bool setKeepAliveTimeout(double seconds, std::function<void()> handler);
    static void clearKeepAliveTimeout();
    static bool hasKeepAliveHandler();

    // The allowance left from now on, in the background.
    static void setRemainingTimeForTesting(double seconds);
    static void setRefuseForTesting(bool refuse);
    static void setRefuseKeepAliveForTesting(bool refuse);
};

}  // namespace tovik::kit
