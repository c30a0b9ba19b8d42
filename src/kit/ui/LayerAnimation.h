#pragma once

#include <string>

namespace tovik::kit::ui {

// An animation added to a view's layer under a key: a property running from one
// value to another (a turn about "transform.rotation.z"), or a transition of the
// whole layer (type "push" from subtype "fromRight"). Kept and read back, not played.
struct LayerAnimation {
    std::string keyPath;
    double fromValue = 0;
    double toValue = 0;
    std::string type;
    std::string subtype;
    double duration = 0;
    // Infinity for one that runs until removed.
    double repeatCount = 0;
    std::string timingFunction;
};

}  // namespace tovik::kit::ui
