#pragma once

namespace tovik::kit::ui {

class View;

// The layout pass over a view tree: first the constraints held anywhere in the tree
// set the frames of their first items, repeated until nothing moves (so a view placed
// against another follows it, however the constraints are ordered); then every view
// that asked for it runs layoutSubviews(), outer views first.
//
// No general solver: per view and axis the constraint of highest priority on each
// attribute is in force, and of those the two of highest priority place the view
// (left, right, width, centre; top, bottom, height, centre). An attribute left free
// keeps the frame's value. Main thread only.
class LayoutPass {
public:
    static void run(View& root);

private:
    static void layoutTree(View& view);
};

}  // namespace tovik::kit::ui
