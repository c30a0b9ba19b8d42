#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tovik::kit::ui {
class Button;
}

namespace tovik::test {

// What a person could not tell about the shown buttons: one that shows neither a
// picture nor a title (nor lies over a picture or a text that stands for it), and two
// untitled buttons of one panel that do different things behind one picture. Each as a
// line naming the buttons.
std::vector<std::string> unclearButtons(const std::vector<std::shared_ptr<kit::ui::Button>>& shown);

}  // namespace tovik::test
