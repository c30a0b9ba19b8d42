#pragma once

#include <memory>

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit {
class RunLoopTimer;
}

namespace tovik::kit::ui {

// A press held for minimumPressDuration without moving more than allowableMovement:
// it begins then, changes as the finger moves and ends at the release.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override;

private:
    void stopTimer();

    Point down_;
    std::shared_ptr<RunLoopTimer> timer_;
};

}  // namespace tovik::kit::ui
