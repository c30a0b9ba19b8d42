#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace tovik::kit::ui {

// The headless view tree the screens build: frames, texts, images and states that a
// test harness reads back and a renderer draws. Main thread only.
class View : public std::enable_shared_from_this<View> {
public:
    virtual ~View() = default;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }

    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds the view on top of the others, taking it from its old superview first.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    // Whether this view is the given one or lies somewhere inside it.
    bool isDescendantOfView(const View* view) const;

    std::optional<Color> backgroundColor;
    bool hidden = false;
    bool clipsToBounds = false;
    double cornerRadius = 0;
    double borderWidth = 0;
    std::optional<Color> borderColor;
    std::optional<Color> tintColor;
    std::string accessibilityLabel;

private:
    Rect frame_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
};

// Text alignment values the screens pass to labels.
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

class Label : public View {
public:
    std::string text;
    Font font = Font::systemFont(17);
    std::optional<Color> textColor;
    std::optional<Color> shadowColor;
    Size shadowOffset{0, -1};
    TextAlignment textAlignment = TextAlignment::Natural;
};

class ImageView : public View {
public:
    std::shared_ptr<const Image> image;
};

// An image drawn stretched between fixed caps.
struct StretchableImage {
    std::shared_ptr<const Image> image;
    EdgeInsets capInsets;
    bool operator==(const StretchableImage&) const = default;
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Button : public View {
public:
    Button() : titleLabel(std::make_shared<Label>()) {}

    std::shared_ptr<Label> titleLabel;
    std::map<ControlState, std::string> titles;
    std::map<ControlState, Color> titleColors;
    std::map<ControlState, Color> titleShadowColors;
    std::map<ControlState, StretchableImage> backgroundImages;
    std::map<ControlState, std::shared_ptr<const Image>> images;
    EdgeInsets imageEdgeInsets;
    EdgeInsets titleEdgeInsets;
};

class NavigationBar : public View {};

class Toolbar : public View {};

}  // namespace tovik::kit::ui
