#pragma once

#include <string>

namespace tovik::kit {

// A font request: family, size in points and weight. Every family is drawn with the
// bundled DejaVu faces (see TextLayout), so a text measures the same on every machine;
// only the icon family draws with the icon font, a ligature ("settings") as its icon.
struct Font {
    static constexpr const char* kSystemFamily = "DejaVu Sans";
    static constexpr const char* kIconFamily = "Material Icons";
    // The size a request for size 0 gets.
    static constexpr double kDefaultPointSize = 10.0;

    std::string family = kSystemFamily;
    double pointSize = 17;
    bool bold = false;

    static Font systemFont(double pointSize) { return {kSystemFamily, pointSize, false}; }
    static Font boldSystemFont(double pointSize) { return {kSystemFamily, pointSize, true}; }
    static Font iconFont(double pointSize) { return {kIconFamily, pointSize, false}; }
    // A font by the platform's name ("Helvetica", "Helvetica-Bold"): drawn with the
    // system family, bold when the name says so; size 0 or less gets kDefaultPointSize.
    static Font named(const std::string& name, double pointSize);

    Font withSize(double size) const { return {family, size, bold}; }
    bool operator==(const Font&) const = default;
};

}  // namespace tovik::kit
