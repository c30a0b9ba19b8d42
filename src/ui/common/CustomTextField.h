#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/TextField.h"

namespace tovik {

// A text field that shows its right view (the forms put their own clear button
// there) only while it has focus and holds text. A clear-button mode of while
// editing is its sign that it manages the right view; with any other mode it only
// hides the right view on gaining focus. Main thread only.
class CustomTextField : public kit::ui::TextField {
public:
    // The platform's view-mode kind: never, while editing, unless editing, always.
    using ViewMode = kit::ui::TextField::ClearButtonMode;

    // Made in code: clear-button mode while editing. A field from an interface file
    // keeps the mode that the file or its owner sets.
    static std::shared_ptr<CustomTextField> init();

    std::shared_ptr<kit::ui::View> rightView;
    ViewMode rightViewMode = ViewMode::Never;
    void setRightView(std::shared_ptr<kit::ui::View> view);

    // The platform answers first; then the right-view mode follows the text (while
    // editing), or becomes never (focus refused, or another clear-button mode).
    bool becomeFirstResponder() override;
    // The platform answers first; on giving up focus in while-editing mode the right
    // view waits for the next edit.
    bool resignFirstResponder() override;

    // Whether the right view shows now, by its mode and the focus.
    bool isRightViewVisible() const;
    // Puts the right view at the right edge, shown or hidden by its mode.
    void layoutSubviews() override;
};

// Placeholders in one of the theme's colours, read at the call (a later theme change
// does not recolour them); no text clears the placeholder.
void placeholderTextWithThemeColor(kit::ui::TextField& field, const std::optional<std::string>& text);
void placeholderTextWithThemeTextColor(kit::ui::TextField& field, const std::optional<std::string>& text);
void placeholderTextWithThemeErrorColor(kit::ui::TextField& field, const std::optional<std::string>& text);

}  // namespace tovik
