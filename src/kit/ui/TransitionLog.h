#pragma once

#include <memory>
#include <vector>

namespace tovik::kit::ui {

class ViewController;

// Every screen change as it began, for tests and the harness to read. Main thread only.
struct TransitionRecord {
    enum class Kind { Push, Pop, Present, Dismiss, TabSwitch, RootChange };
    Kind kind;
    std::weak_ptr<ViewController> from;
    std::weak_ptr<ViewController> to;
    bool animated = false;
};

class TransitionLog {
public:
    static void record(TransitionRecord record);
    static const std::vector<TransitionRecord>& records();
    static void clear();
};

}  // namespace tovik::kit::ui
