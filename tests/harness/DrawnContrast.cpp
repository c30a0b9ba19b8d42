#include "harness/DrawnContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "support/Contrast.h"

namespace tovik::test {

namespace {
// The share of the pixels behind that may fall below the contrast.
constexpr double kExcusedShare = 0.1;

// The contrast of the ink's colour laid over each pixel behind it, the luminances kept
// by colour, as a screen has few.
class ContrastBehind {
public:
    explicit ContrastBehind(const kit::Color& ink) : ink_(ink), alpha_(std::clamp(ink.alpha, 0.0, 1.0)) {
        ink_.alpha = 1;
    }
    double against(const kit::Pixel& behind) {
        const uint32_t key = uint32_t(behind.red) << 16 | uint32_t(behind.green) << 8 | behind.blue;
        if (auto known = ratios_.find(key); known != ratios_.end()) return known->second;
        const kit::Color under = kit::Color::rgb255(behind.red, behind.green, behind.blue);
        const kit::Color shown = kit::Color::rgb(ink_.red * alpha_ + under.red * (1 - alpha_),
                                                 ink_.green * alpha_ + under.green * (1 - alpha_),
                                                 ink_.blue * alpha_ + under.blue * (1 - alpha_));
        return ratios_[key] = contrast(shown, under);
    }

private:
    kit::Color ink_;
    double alpha_;
    std::unordered_map<uint32_t, double> ratios_;
};

double neededFor(const kit::Ink& ink) {
    if (ink.kind == kit::Ink::Kind::Icon) return kIconContrast;
    const bool large = ink.pointSize >= 18 || (ink.bold && ink.pointSize >= 14);
    return large ? kLargeTextContrast : kTextContrast;
}
}  // namespace

std::vector<FaintInk> faintInk(const kit::ui::InkOnScreen& drawn) {
    std::vector<FaintInk> faint;
    for (const auto& [ink, view, inactive] : drawn.inks) {
        if (inactive || ink.color.alpha <= 0) continue;
        const int x0 = int(std::floor(ink.pixels.x())), y0 = int(std::floor(ink.pixels.y()));
        const int x1 = int(std::ceil(ink.pixels.x() + ink.pixels.width()));
        const int y1 = int(std::ceil(ink.pixels.y() + ink.pixels.height()));
        bool shows = false;
        ContrastBehind behindInk(ink.color);
        std::vector<double> ratios;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const kit::Pixel behind = drawn.behind->pixelAt(x, y);
                shows = shows || drawn.marked->pixelAt(x, y) == kit::Ink::markOf(ink.mark);
                ratios.push_back(behindInk.against(behind));
            }
        if (!shows || ratios.empty()) continue;
        const auto at = ratios.begin() + std::ptrdiff_t(double(ratios.size()) * kExcusedShare);
        std::nth_element(ratios.begin(), at, ratios.end());
        const double needed = neededFor(ink);
        if (*at < needed)
            faint.push_back({view, ink.kind == kit::Ink::Kind::Icon ? "icon" : ink.text, std::round(*at * 100) / 100,
                             needed});
    }
    return faint;
}

}  // namespace tovik::test
