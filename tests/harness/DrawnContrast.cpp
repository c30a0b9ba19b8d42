#include "harness/DrawnContrast.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "support/Contrast.h"

namespace tovik::test {

namespace {
// The share of an ink's pixels that may fall below the contrast: a text's every
// glyph reads, bar a few pixels over a hairline; an icon reads by most of its shape
// (a white glyph on a disc of colour reads by the disc).
constexpr double kTextShare = 0.1;
constexpr double kIconShare = 0.5;
// How much of an icon's width and height the part of it that reads must span: a person
// makes out an icon by its whole shape, and one whose side is lost on what lies behind
// it shows a different shape, however much of the rest reads.
constexpr double kIconSpan = 0.9;
// An icon the clip leaves less than this share of (of its width or its height), as a
// row scrolled part out of a list shows it, shows no shape to make out, and needs
// none: scrolled on, it shows whole. Its rim's pixels, which it covers in part, are
// most of such a sliver and read as faint ink.
constexpr double kCutIconShare = 0.5;

// The box round the pixels taken, in pixels.
class Extent {
public:
    void take(int x, int y) {
        left_ = std::min(left_, x), right_ = std::max(right_, x);
        top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
    }
    // Whether this box spans that share of the other's width and height.
    bool spans(const Extent& whole, double share) const {
        return right_ >= left_ && right_ - left_ + 1 >= share * (whole.right_ - whole.left_ + 1) &&
               bottom_ - top_ + 1 >= share * (whole.bottom_ - whole.top_ + 1);
    }

private:
    int left_ = std::numeric_limits<int>::max(), top_ = std::numeric_limits<int>::max();
    int right_ = std::numeric_limits<int>::min(), bottom_ = std::numeric_limits<int>::min();
};

// The ratio that this share of the ratios falls below.
double below(std::vector<double>& ratios, double share) {
    const auto at = ratios.begin() + std::ptrdiff_t(double(ratios.size()) * share);
    std::nth_element(ratios.begin(), at, ratios.end());
    return *at;
}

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
        if (ink.kind == kit::Ink::Kind::Icon && ink.shownShare < kCutIconShare) continue;
        const int x0 = int(std::floor(ink.pixels.x())), y0 = int(std::floor(ink.pixels.y()));
        const int x1 = int(std::ceil(ink.pixels.x() + ink.pixels.width()));
        const int y1 = int(std::ceil(ink.pixels.y() + ink.pixels.height()));
        const kit::Pixel mark = kit::Ink::markOf(ink.mark);
        const double needed = neededFor(ink);
        // Where the ink covers the pixel whole and nothing lies over it: its colour as
        // shown against the same pixel without it.
        std::vector<double> ratios;
        Extent covered, reads;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (drawn.marked->pixelAt(x, y) != mark) continue;
                const double shown = luminances.of(drawn.screen->pixelAt(x, y));
                const double behind = luminances.of(drawn.behind->pixelAt(x, y));
                const double ratio = (std::max(shown, behind) + 0.05) / (std::min(shown, behind) + 0.05);
                ratios.push_back(ratio);
                covered.take(x, y);
                if (ratio >= needed) reads.take(x, y);
            }
        if (ratios.empty()) continue;
        const bool icon = ink.kind == kit::Ink::Kind::Icon;
        double ratio = below(ratios, icon ? kIconShare : kTextShare);
        // An icon that reads by half its pixels but not across its shape: named by the
        // contrast of its faintest pixel.
        if (icon && ratio >= needed && !reads.spans(covered, kIconSpan))
            ratio = *std::min_element(ratios.begin(), ratios.end());
        if (ratio < needed)
            faint.push_back({view, icon ? "icon" : ink.text, icon ? ink.text : "", std::round(ratio * 100) / 100, needed});
    }
    return faint;
}

}  // namespace tovik::test
