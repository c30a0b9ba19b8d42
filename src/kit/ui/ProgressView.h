#pragma once

#include <optional>

#include "kit/graphics/Color.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// A bar that fills from the left by its progress (0 to 1, held in that range).
// Main thread only.
class ProgressView : public View {
public:
    float progress() const { return progress_; }
    void setProgress(float progress);

    std::optional<Color> progressTintColor;
    std::optional<Color> trackTintColor;

    void drawRect(ImageContext& context, Rect rect) override;

private:
    float progress_ = 0;
};

}  // namespace tovik::kit::ui
