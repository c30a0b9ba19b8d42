#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Appearance.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A button of a navigation bar or toolbar: a title or an image, or a view of its own
// (customView), or a fixed space. Main thread only.
class BarButtonItem {
public:
    enum class Style { Plain = 0, Bordered = 1, Done = 2 };
    using Action = std::function<void()>;

    static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const Image> image, Style style, Action action);
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    // Empty room of the width; a negative width moves the next item towards the edge.
    static std::shared_ptr<BarButtonItem> fixedSpace(double width);

    bool isFixedSpace() const { return fixedSpace_; }
    bool hasTitle() const { return !title.empty(); }
    // Runs the action when the item is enabled (a tap on it).
    void press() const;
    // What is drawn behind the item in the state: its own background, else the Normal one.
    const StretchableImage* backgroundImageFor(ControlState state) const;

    std::string title;
    std::shared_ptr<const Image> image;
    std::shared_ptr<View> customView;
    Style style = Style::Plain;
    double width = 0;
    bool enabled = true;
    Action action;
    std::optional<Color> tintColor;
    std::map<ControlState, TextAttributes> titleTextAttributes;
    std::map<ControlState, StretchableImage> backgroundImages;
    std::string accessibilityLabel;
    std::string accessibilityIdentifier;

private:
    bool fixedSpace_ = false;
};

}  // namespace tovik::kit::ui
