#pragma once

#include "kit/ui/View.h"

namespace tovik {

// The talk area's container, whose layer keeps its sublayers' own 3D places: it
// carries a perspective (the m34 entry of a 3D transform) and, drawing nothing of
// its own, ignores the layer settings that views make for content (opacity,
// magnification filter, background colour, contents gravity). Main thread only.
class TransformView : public kit::ui::View {
public:
    // The identity with the perspective entry m34.
    void setPerspective(double m34) { perspective_ = m34; }
    double perspective() const { return perspective_; }

    void setOpaque(bool) {}
    void setMagnificationFilter(int) {}
    void setLayerBackgroundColor(const kit::Color&) {}
    void setContentsGravity(int) {}

private:
    double perspective_ = 0;
};

}  // namespace tovik
