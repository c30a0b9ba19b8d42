#pragma once

#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace tovik::kit::ui {

// The plain face of the system's own sheets (pickers, composers, share sheets):
// lines of text, fields and buttons, top to bottom, the width of the view; any
// other view in it (a camera preview) fills what they leave below them. Main
// thread only.
class ButtonColumn : public View {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kTextInset = 12;

    ButtonColumn();
    // A button that runs the action when tapped, found by its identifier or title.
    std::shared_ptr<Button> addButton(const std::string& title, const std::string& identifier, Button::Action action);
    std::shared_ptr<Label> addText(const std::string& text, const std::string& identifier);
    // A line to type into, bordered so that it shows while empty.
    std::shared_ptr<TextField> addField(const std::string& text, const std::string& placeholder,
                                        const std::string& identifier);

    // An action run on the screen while it lives, which it keeps alive meanwhile: a
    // sheet's answer may make its presenter let go of it.
    template <class Screen, class Run>
    static Button::Action onScreen(Screen& screen, Run run) {
        std::weak_ptr<ViewController> weak = screen.weak_from_this();
        return [weak, run] {
            if (auto held = weak.lock()) run(static_cast<Screen&>(*held));
        };
    }
    void layoutSubviews() override;
};

}  // namespace tovik::kit::ui
