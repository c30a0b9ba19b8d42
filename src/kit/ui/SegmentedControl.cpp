/*
 * Keeps the segment titles and the selected index, and turns a finished tap into a selection. Its
 * looks are copied from Appearance at construction, so each control can change its own afterwards.
 */
#include "kit/ui/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace tovik::kit::ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {
    const SegmentedControlAppearance& looks = Appearance::segmentedControl();
    backgroundImages = looks.backgroundImages;
    dividerImages = looks.dividerImages;
    titleTextAttributes = looks.titleTextAttributes;
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    return index >= 0 && index < numberOfSegments() ? titles_[static_cast<size_t>(index)] : std::string();
}

void SegmentedControl::insertSegmentWithTitle(std::string title, int index) {
    auto at = static_cast<size_t>(std::clamp(index, 0, numberOfSegments()));
    titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(at), std::move(title));
    // Keeps the same segment selected: with 2 selected, inserting at 1 makes it 3. kNoSegment is
    // below every position and stays.
    if (selected_ >= static_cast<int>(at)) ++selected_;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

void SegmentedControl::trackingEnded(Point point, bool inside) {
    Rect b = bounds();
    if (!inside || numberOfSegments() == 0 || point.x < b.x() || point.x >= b.x() + b.width()) return;
    // Segments share the width equally: in a width of 300 with three of them, 150 from the left
    // gives index 1. The test above also returns for a zero width before this division, and the
    // clamp covers rounding at the right edge.
    int index = std::clamp(static_cast<int>(std::floor((point.x - b.x()) / b.width() * numberOfSegments())), 0,
                           numberOfSegments() - 1);
    if (!momentary && index == selected_) return;
    // A momentary control holds the tapped segment only while it tells.
    selected_ = index;
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    // Cleared only after the actions have run, so they can read the tapped index.
    if (momentary) selected_ = kNoSegment;
}

}  // namespace tovik::kit::ui
