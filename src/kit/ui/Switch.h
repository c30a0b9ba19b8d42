#pragma once

#include "kit/ui/Control.h"

namespace tovik::kit::ui {

// An on/off control: a tap flips it and sends ValueChanged; setOn() by code sends nothing.
class Switch : public Control {
public:
    bool isOn() const { return on_; }
    void setOn(bool on, bool = false) { on_ = on; }

protected:
    void trackingEnded(Point, bool inside) override;

private:
    bool on_ = false;
};

}  // namespace tovik::kit::ui
