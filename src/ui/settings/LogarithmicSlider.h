#pragma once

#include "kit/ui/Slider.h"

namespace tovik {

// A slider that keeps the bounds as the caller gave them and can run on a natural
// logarithmic scale: the track then holds ln of the values, and the ends give back
// the stored bounds exactly. On the linear scale sliderValue() snaps the thumb to
// multiples of stepValue. Main thread only.
class LogarithmicSlider : public kit::ui::Slider {
public:
    static constexpr float kLayoutStep = 30;

    // Set the scale first: the bounds are passed to the track by it.
    bool logarithmic = false;
    float stepValue = kLayoutStep;
    float lastStep = 0;

    float storedMinimum() const { return minimum_; }
    float storedMaximum() const { return maximum_; }
    void setMinimumValue(float minimum);
    void setMaximumValue(float maximum);
    // Places the thumb at ln of the value and records the step it falls on.
    void setSliderValue(float value, bool animated = false);
    // The value in the caller's units.
    float sliderValue();

private:
    float minimum_ = 0;
    float maximum_ = 1;
};

}  // namespace tovik
