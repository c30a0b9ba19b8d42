#pragma once

#include <memory>

namespace tovik::kit {

class Image;

// A colour with components on the scale 0 to 1, kept exactly as given: values outside
// the scale (a theme file may say "alpha" 128) are clamped only when drawn. A pattern
// colour tiles an image instead.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    std::shared_ptr<const Image> pattern;

    static Color rgb(double red, double green, double blue, double alpha = 1) { return {red, green, blue, alpha, {}}; }
    // Components on the scale 0 to 255, alpha 0 to 1.
    static Color rgb255(double red, double green, double blue, double alpha = 1) {
        return {red / 255.0, green / 255.0, blue / 255.0, alpha, {}};
    }
    static Color white(double level, double alpha = 1) { return {level, level, level, alpha, {}}; }
    static Color withPattern(std::shared_ptr<const Image> image) { return {0, 0, 0, 1, std::move(image)}; }

    static Color clearColor() { return white(0, 0); }
    static Color blackColor() { return white(0); }
    static Color whiteColor() { return white(1); }
    static Color grayColor() { return white(0.5); }
    static Color darkGrayColor() { return white(1.0 / 3.0); }
    static Color lightGrayColor() { return white(2.0 / 3.0); }
    // Laid under white text or icons over a picture: through it, white reads at better
    // than 4.5:1 even over a white picture.
    static Color scrimColor() { return white(0, 0.6); }
    static Color blueColor() { return rgb(0, 0, 1); }
    static Color redColor() { return rgb(1, 0, 0); }
    static Color greenColor() { return rgb(0, 1, 0); }
    // The tint controls take where none is set.
    static Color systemTintColor() { return rgb255(0, 96, 200); }

    // The same colour with every component brought into 0 to 1 (a NaN becomes 0).
    Color clamped() const;
    bool isPattern() const { return pattern != nullptr; }

    bool operator==(const Color& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha &&
               pattern == other.pattern;
    }
};

}  // namespace tovik::kit
