#pragma once

#include <string>

namespace tovik::kit::ui {
class View;
}

namespace tovik::test {

// The view tree as text, one view a line, indented by depth: its kind, frame, texts
// (secrets masked as on the screen) and states, for a failing test's output.
std::string dumpTree(const kit::ui::View& root);

}  // namespace tovik::test
