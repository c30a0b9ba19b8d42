/*
 * Translates between the caller's units and the positions the track holds: on the logarithmic
 * scale bounds go in through ln, and sliderValue brings the thumb back through exp.
 */
#include "ui/settings/LogarithmicSlider.h"

#include <cmath>

namespace tovik {

void LogarithmicSlider::setMinimumValue(float minimum) {
    minimum_ = minimum;
    // ln 0 has no place on a track: a minimum of 0 stays 0.
    minimumValue = logarithmic && minimum != 0 ? std::log(double(minimum)) : double(minimum);
}

void LogarithmicSlider::setMaximumValue(float maximum) {
    maximum_ = maximum;
    maximumValue = logarithmic ? std::log(double(maximum)) : double(maximum);
}

void LogarithmicSlider::setSliderValue(float value, bool animated) {
    setValue(std::log(double(value)), animated);
    lastStep = stepValue != 0 ? float(this->value() / stepValue) : 0;
}

float LogarithmicSlider::sliderValue() {
    if (logarithmic) {
        // exp(ln x) need not give back exactly x in floating point, so a thumb at either end
        // returns the stored bound.
        if (value() == maximumValue) return maximum_;
        if (value() == minimumValue) return minimum_;
        return float(std::exp(value()));
    }
    if (stepValue == 0) return float(value());
    // Rounds to the nearest step: with a step of 30, a thumb at 44 goes to 30 and one at 46 to 60,
    // bounds permitting.
    setValue(stepValue * std::round(value() / stepValue));
    return float(value());
}

}  // namespace tovik
