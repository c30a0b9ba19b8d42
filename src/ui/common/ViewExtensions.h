#pragma once

#include <memory>

#include "kit/graphics/Color.h"
#include "kit/ui/MapView.h"
#include "kit/ui/View.h"

namespace tovik {

// Corner sets of roundCorners: any combination of these bits.
enum RectCorner { RectCornerTopLeft = 1, RectCornerTopRight = 2, RectCornerBottomLeft = 4, RectCornerBottomRight = 8,
                  RectCornerAllCorners = 15 };
// Edges of addInnerBorderWithEdge: one of these alone.
enum RectEdge { RectEdgeTop = 1, RectEdgeLeft = 2, RectEdgeBottom = 4, RectEdgeRight = 8 };

// Removes every annotation of the map, then every overlay (a map screen going away).
void cleanUpView(kit::ui::MapView& map);

// Masks the view to its current bounds with only the given corners rounded; it
// replaces an earlier mask. It reads the bounds of the moment: call it in layout.
void roundCorners(kit::ui::View& view, int corners, double radius);

// Adds a line of the colour along the inside of one edge of the view, framed by the
// view's frame size (a bottom or right line sits two thicknesses in from the edge);
// any other edge value adds the line with an empty frame. Answers the line.
std::shared_ptr<kit::ui::View> addInnerBorderWithEdge(kit::ui::View& view, int edge, const kit::Color& color,
                                                      double thickness);

// Centres a spinner or a status line across the screen's width and in the screen view's
// height, a nav bar's height above the middle, where a list screen shows its wait or
// its empty state.
void placeAboveCentre(kit::ui::View& part, const kit::ui::View& screenView);

}  // namespace tovik
