/*
 * Draws two reputation figures as bars that share one scale and one baseline, and returns the
 * picture as PNG bytes.
 */
#include "testnet/ReputationChart.h"

#include <algorithm>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/graphics/ImageContext.h"

namespace tovik::testnet {

namespace {
constexpr double kWidth = 300, kHeight = 150;
constexpr double kBaseline = 130, kTallest = 95, kBarWidth = 60;
}  // namespace

std::vector<uint8_t> reputationChartPng(int64_t allTime, int64_t sixMonths) {
    kit::ImageContext context({kWidth, kHeight}, true, 2);
    context.fillRect({0, 0, kWidth, kHeight}, kit::Color::rgb255(214, 232, 246));
    context.fillRect({20, kBaseline, kWidth - 40, 1}, kit::Color::rgb255(74, 79, 87));
    // The 1 keeps the divisor above zero when both figures are zero or negative.
    const double largest = double(std::max<int64_t>({allTime, sixMonths, 1}));
    const kit::Font figures = kit::Font::boldSystemFont(13);
    const struct {
        int64_t value;
        double left;
        kit::Color colour;
    } bars[] = {{allTime, 60, kit::Color::rgb255(47, 109, 181)}, {sixMonths, 180, kit::Color::rgb255(224, 154, 18)}};
    for (const auto& bar : bars) {
        // With 40 and 10 the bars are 95 and 23.75 points tall. Zero or a negative figure gets a
        // bar of 1 point, while the text above it still shows the real number.
        const double height = std::max(1.0, kTallest * double(std::max<int64_t>(bar.value, 0)) / largest);
        context.fillRect({bar.left, kBaseline - height, kBarWidth, height}, bar.colour);
        context.drawTextLine(std::to_string(bar.value), {bar.left - 10, kBaseline - height - 20, kBarWidth + 20, 18},
                             figures, kit::Color::rgb255(40, 44, 50), kit::ImageContext::TextAlign::Center);
    }
    const auto image = context.takeImage();
    // An empty vector tells the caller that no image could be made.
    return image ? image->pngData() : std::vector<uint8_t>();
}

}  // namespace tovik::testnet
