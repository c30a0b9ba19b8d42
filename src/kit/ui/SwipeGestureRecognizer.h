#pragma once

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit::ui {

// A quick stroke in one of the directions: at least kMinimumDistance along it within
// kMaximumSeconds, straying off it by less than half that.
class SwipeGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumSeconds = 0.5;
    enum Direction : unsigned { Right = 1, Left = 2, Up = 4, Down = 8 };

    unsigned direction = Right;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    bool check(const Touch& touch);

    Point start_;
    double startTime_ = 0;
};

}  // namespace tovik::kit::ui
