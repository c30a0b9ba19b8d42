#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tovik::kit::ui {
class Control;
}

namespace tovik::test {

// The shown controls that a click at their middle would not reach, found through the
// path a click takes (the touch router's view under the point): each control that
// shows, is enabled, takes touches (a view around it that is no label or picture may
// switch them off on purpose) and has its middle on the screen, inside every view
// around it that clips. A click that lands in another screen (a presented one, a side
// panel over it) counts as covered by that screen, not as a fault. Each as a line
// naming the control and the view the click reaches instead (a label, a picture, a
// badge or a cell over it, or nothing, when the control lies outside a view around it).
std::vector<std::string> unreachedControls(const std::vector<std::shared_ptr<kit::ui::Control>>& shown);

}  // namespace tovik::test
