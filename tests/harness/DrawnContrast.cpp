#include "harness/DrawnContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "support/Contrast.h"

namespace tovik::test {

namespace {
// The share of an ink's pixels that may fall below the contrast: a text's every
// glyph reads, bar a few pixels over a hairline; an icon reads by most of its shape
// (a white glyph on a disc of colour reads by the disc).
constexpr double kTextShare = 0.1;
constexpr double kIconShare = 0.5;

// WCAG's relative luminance of each colour shown, kept by colour, as a screen has few.
class Luminances {
public:
    double of(const kit::Pixel& p) {
        const uint32_t key = uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue;
        if (auto known = known_.find(key); known != known_.end()) return known->second;
        return known_[key] = luminance(kit::Color::rgb255(p.red, p.green, p.blue));
    }

private:
    std::unordered_map<uint32_t, double> known_;
};

double neededFor(const kit::Ink& ink) {
    if (ink.kind == kit::Ink::Kind::Icon) return kIconContrast;
    const bool large = ink.pointSize >= 18 || (ink.bold && ink.pointSize >= 14);
    return large ? kLargeTextContrast : kTextContrast;
}
}  // namespace

std::vector<FaintInk> faintInk(const kit::ui::InkOnScreen& drawn) {
    std::vector<FaintInk> faint;
    Luminances luminances;
    for (const auto& [ink, view, inactive] : drawn.inks) {
        if (inactive) continue;
        const int x0 = int(std::floor(ink.pixels.x())), y0 = int(std::floor(ink.pixels.y()));
        const int x1 = int(std::ceil(ink.pixels.x() + ink.pixels.width()));
        const int y1 = int(std::ceil(ink.pixels.y() + ink.pixels.height()));
        const kit::Pixel mark = kit::Ink::markOf(ink.mark);
        // Where the ink covers the pixel whole and nothing lies over it: its colour as
        // shown against the same pixel without it.
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (drawn.marked->pixelAt(x, y) != mark) continue;
                const double shown = luminances.of(drawn.screen->pixelAt(x, y));
                const double behind = luminances.of(drawn.behind->pixelAt(x, y));
                ratios.push_back((std::max(shown, behind) + 0.05) / (std::min(shown, behind) + 0.05));
            }
        if (ratios.empty()) continue;
        const bool icon = ink.kind == kit::Ink::Kind::Icon;
        const auto at = ratios.begin() + std::ptrdiff_t(double(ratios.size()) * (icon ? kIconShare : kTextShare));
        std::nth_element(ratios.begin(), at, ratios.end());
        const double needed = neededFor(ink);
        if (*at < needed) faint.push_back({view, icon ? "icon" : ink.text, std::round(*at * 100) / 100, needed});
    }
    return faint;
}

}  // namespace tovik::test
