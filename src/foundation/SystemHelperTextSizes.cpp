#include <algorithm>
#include <cmath>

#include "foundation/SystemHelper.h"
#include "kit/graphics/Screen.h"
#include "kit/graphics/TextLayout.h"
#include "kit/ui/Label.h"

namespace tovik {

using kit::Size;
using kit::TextLayout;

namespace {

Size measured(const std::optional<std::string>& text, const kit::Font& font, Size size, TextLayout::Lines lines) {
    if (!text || text->empty()) return {};
    return TextLayout::measure(*text, font, size.width, lines);
}

// Rounded up, the height at most the limit.
Size fitted(Size measure, Size limit) {
    return {std::ceil(measure.width), std::min(std::ceil(measure.height), limit.height)};
}

}  // namespace

Size SystemHelper::sizeWithFont(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    Size measure = measured(text, font, size, TextLayout::Lines::Wrapped);
    if (measure.width == 0 && measure.height == 0) return sizeWithFontNoWrap(text, font, size);
    return fitted(measure, size);
}

Size SystemHelper::sizeWithFontNoWrap(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    return fitted(measured(text, font, size, TextLayout::Lines::Single), size);
}

Size SystemHelper::sizeWithFont2(const std::optional<std::string>& text, const kit::Font& font, Size size) {
    Size measure = measured(text, font, size, TextLayout::Lines::Single);
    if (measure.width == 0) measure = measured(text, font, {size.width, 300}, TextLayout::Lines::Single);
    return fitted(measure, size);
}

Size SystemHelper::sizeWithFont(const std::optional<std::string>& text, int fontSize, Size size) {
    return sizeWithFont(text, kit::Font::systemFont(fontSize), size);
}

Size SystemHelper::getLabelSize(const std::optional<std::string>& text, int fontSize, double maxWidth) {
    return sizeWithFont(text, fontSize, {maxWidth == -1 ? 60 : maxWidth, 21});
}

double SystemHelper::getLabelWidth(const std::optional<std::string>& text, int fontSize) {
    return getLabelSize(text, fontSize, -1).width;
}

double SystemHelper::getLabelWidth(const std::optional<std::string>& text, int fontSize, double maxWidth) {
    return getLabelSize(text, fontSize, maxWidth).width;
}

Size SystemHelper::getLabelWidth(const kit::ui::Label& label) {
    return sizeWithFont(label.text, label.font, {kit::Screen::bounds().width(), label.frame().height()});
}

}  // namespace tovik
