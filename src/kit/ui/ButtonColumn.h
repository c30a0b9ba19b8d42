#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The plain face of the system's own sheets (pickers, composers, share sheets):
// lines of text and buttons, top to bottom, the width of the view; any other view
// in it (a camera preview) fills what they leave below them. Main thread only.
class ButtonColumn : public View {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kTextInset = 12;

    ButtonColumn();
    // A button that runs the action when tapped, found by its identifier or title.
    std::shared_ptr<Button> addButton(const std::string& title, const std::string& identifier, Button::Action action);
    std::shared_ptr<Label> addText(const std::string& text, const std::string& identifier);
    void layoutSubviews() override;
};

}  // namespace tovik::kit::ui
