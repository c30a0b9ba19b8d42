/*
 * Lays out, draws and hit-tests a column of section titles. Drawing and touch both rely on
 * frameOfTitle, so the letter seen is the one picked. Touches that begin or move go through pick,
 * which calls onPick on every one that lands on a title, even if the title is the same as before.
 */
#include "kit/ui/SectionIndexView.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/ImageContext.h"
#include "kit/graphics/TextLayout.h"

namespace tovik::kit::ui {

namespace {
// The index's letters are small: a blue darker than the tint, to read at 4.5:1.
const Color kLetterColour = Color::rgb255(0, 84, 180);
}  // namespace

double SectionIndexView::widthFor(const std::vector<std::string>& titles) {
    double width = kWidth;
    for (const auto& title : titles) {
        const double needed = TextLayout::measure(title, titleFont(), 0, TextLayout::Lines::Single).width;
        // The measured width is rounded up before padding: 30.2 becomes 31 + 8 = 39. With no
        // titles the result is kWidth.
        width = std::max(width, std::ceil(needed) + 2 * kTitlePadding);
    }
    return width;
}

Rect SectionIndexView::frameOfTitle(size_t index) const {
    const Rect b = bounds();
    // Three titles in a height of 100 start at (100 - 48) / 2 = 26. Titles taller than the view
    // start above its top.
    const double top = b.y() + (b.height() - kTitleHeight * double(titles.size())) / 2;
    return {b.x(), top + kTitleHeight * double(index), b.width(), kTitleHeight};
}

std::optional<size_t> SectionIndexView::titleAt(Point point) const {
    if (titles.empty()) return std::nullopt;
    const double offset = (point.y - frameOfTitle(0).y()) / kTitleHeight;
    // Checked before the conversion, as a negative value has no valid size_t. The gaps above and
    // below the stack pick nothing.
    if (offset < 0 || offset >= double(titles.size())) return std::nullopt;
    return size_t(std::floor(offset));
}

void SectionIndexView::drawRect(ImageContext& context, Rect) {
    for (size_t i = 0; i < titles.size(); ++i)
        context.drawTextLine(titles[i], frameOfTitle(i), titleFont(), kLetterColour,
                             ImageContext::TextAlign::Center);
}

void SectionIndexView::pick(const std::vector<Touch>& touches) {
    if (touches.empty() || !onPick) return;
    if (const auto index = titleAt(locationOfTouch(touches.front()))) onPick(*index);
}

void SectionIndexView::touchesBegan(const std::vector<Touch>& touches) { pick(touches); }

void SectionIndexView::touchesMoved(const std::vector<Touch>& touches) { pick(touches); }

void SectionIndexView::touchesEnded(const std::vector<Touch>&) {}

}  // namespace tovik::kit::ui
