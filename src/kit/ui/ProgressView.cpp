/*
 * Draws a track and, over it, a bar whose width is the progress share of the track.
 */
#include "kit/ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "kit/graphics/ImageContext.h"

namespace tovik::kit::ui {

void ProgressView::setProgress(float progress) {
    // NaN is caught first because clamp would let it through: a progress of NaN would then give
    // the bar a NaN width.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0f, 1.0f);
}

void ProgressView::drawRect(ImageContext& context, Rect) {
    const Rect track = bounds();
    context.fillRect(track, trackTintColor.value_or(Color::rgb255(182, 182, 182)));
    context.fillRect({track.x(), track.y(), track.width() * progress_, track.height()},
                     progressTintColor.value_or(Color::systemTintColor()));
}

}  // namespace tovik::kit::ui
