#pragma once

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Slider.h"
#include "kit/ui/View.h"

namespace tovik::kit::ui {

// The output volume slider beside the button that opens the audio-route chooser.
// Least form: the two parts in place, the route button's first subview position, so
// that a row can find the button and tap it; the chooser itself is not built yet.
// Main thread only.
class VolumeView : public View {
public:
    static constexpr double kRouteButtonWidth = 44;

    VolumeView() {
        addSubview(routeButton);
        addSubview(volumeSlider);
        routeButton->accessibilityLabel = "audio_route";
    }

    // The answer to the platform's appearance check: the tint is themable.
    static constexpr bool supportsAppearance() { return true; }

    void setShowsRouteButton(bool shows) { routeButton->hidden = !shows; }
    void setShowsVolumeSlider(bool shows) { volumeSlider->hidden = !shows; }

    void layoutSubviews() override {
        const Rect b = bounds();
        routeButton->setFrame({b.width() - kRouteButtonWidth, 0, kRouteButtonWidth, b.height()});
        volumeSlider->setFrame({0, 0, b.width() - kRouteButtonWidth, b.height()});
    }

    std::shared_ptr<Button> routeButton = std::make_shared<Button>();
    std::shared_ptr<Slider> volumeSlider = std::make_shared<Slider>();
};

}  // namespace tovik::kit::ui
