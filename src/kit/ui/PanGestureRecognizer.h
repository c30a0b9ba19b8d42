#pragma once

#include "kit/ui/GestureRecognizer.h"

namespace tovik::kit::ui {

// A drag: begins once the finger has moved kPanDistance, changes with each move,
// ends at the release. Velocity is points per second over the last two moves.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kPanDistance = 10;

    size_t minimumNumberOfTouches = 1;
    size_t maximumNumberOfTouches = 10;

    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    Point velocityInView(const View* view) const;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

private:
    Point start_;
    Point previous_;
    double previousTime_ = 0;
    Point velocity_;
};

}  // namespace tovik::kit::ui
