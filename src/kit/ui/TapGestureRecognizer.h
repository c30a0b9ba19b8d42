#pragma once

#include <memory>

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit {
class RunLoopTimer;
}

namespace tovik::kit::ui {

// Taps of a number of fingers, a number of times: each press may move at most
// kAllowableMovement, and the next must come within kTapInterval of the last release.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kAllowableMovement = 10;
    static constexpr double kTapInterval = 0.35;

    ~TapGestureRecognizer() override;
    int numberOfTapsRequired = 1;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override;

private:
    void stopTimer();

    int taps_ = 0;
    Point firstDown_;
    Point down_;
    std::shared_ptr<RunLoopTimer> timer_;
};

}  // namespace tovik::kit::ui
