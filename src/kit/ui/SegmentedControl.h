#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/Appearance.h"
#include "kit/ui/Control.h"

namespace tovik::kit::ui {

// Segments side by side, one selected: a tap on another selects it and sends
// ValueChanged; a momentary control selects nothing lasting. A new control takes
// the looks set for all segmented controls (Appearance). Main thread only.
class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {});

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegmentAtIndex(int index) const;
    void insertSegmentWithTitle(std::string title, int index);
    int selectedSegmentIndex() const { return selected_; }
    // By code: sends nothing. An index that is not a segment's selects none.
    void setSelectedSegmentIndex(int index);
    bool momentary = false;
    // A segment's own fill, by index; a segment without one is drawn in the tint.
    std::vector<std::optional<Color>> segmentTintColors;

    std::map<ControlState, StretchableImage> backgroundImages;
    std::map<std::pair<ControlState, ControlState>, StretchableImage> dividerImages;
    std::map<ControlState, TextAttributes> titleTextAttributes;

protected:
    void trackingEnded(Point point, bool inside) override;

private:
    std::vector<std::string> titles_;
    int selected_ = kNoSegment;
};

}  // namespace tovik::kit::ui
