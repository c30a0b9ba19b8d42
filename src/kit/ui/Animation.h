#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kit/graphics/AffineTransform.h"
#include "kit/graphics/Geometry.h"

namespace tovik::kit::ui {

class View;

// What an animation can move of a view.
struct AnimatedProperties {
    Rect frame;
    double alpha = 1;
    AffineTransform transform;
    bool hidden = false;
    bool operator==(const AnimatedProperties&) const = default;
};

// One view's motion in an animation: from where to where.
struct Motion {
    std::weak_ptr<View> view;
    AnimatedProperties from;
    AnimatedProperties to;
};

struct AnimationRecord {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    std::vector<Motion> motions;
};

// View animations. The changes of the block take effect at once (the tree always
// holds the final values) and the motion is recorded, for the views in shown
// windows (or, for a transition, in the view given); the completion runs delay plus
// duration later on kit::Clock, on the main run loop, or at once while animations
// are off. Main thread only.
class Animation {
public:
    enum Option : unsigned {
        AllowAnimatedContent = 1u << 1,
        ShowHideTransitionViews = 1u << 8,
        CurveEaseInOut = 0,
        CurveLinear = 3u << 16,
        TransitionFlipFromLeft = 1u << 20,
        TransitionFlipFromRight = 2u << 20,
        TransitionFlipFromTop = 6u << 20,
        TransitionFlipFromBottom = 7u << 20,
    };
    using Completion = std::function<void(bool finished)>;

    static void animateWithDuration(double duration, double delay, unsigned options,
                                    const std::function<void()>& animations, Completion completion = {});
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    Completion completion = {}) {
        animateWithDuration(duration, 0, 0, animations, std::move(completion));
    }
    static void transitionWithView(const std::shared_ptr<View>& view, double duration, unsigned options,
                                   const std::function<void()>& animations, Completion completion = {});

    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

    static const std::vector<AnimationRecord>& records();
    static void clearRecords();
};

}  // namespace tovik::kit::ui
