#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/audio/AudioSession.h"
#include "kit/ui/Button.h"
#include "kit/ui/Slider.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace tovik::kit::ui {

// The audio route chooser's list of outputs, one button a route and a cancel button
// at the bottom. It sits directly in the chooser's own window, which is how a
// window observer tells that the chooser shows. Main thread only.
class RouteChooserView : public View {
public:
    const std::vector<std::shared_ptr<Button>>& routeButtons() const { return routeButtons_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

private:
    friend class VolumeView;
    std::vector<std::shared_ptr<Button>> routeButtons_;
    std::shared_ptr<Button> cancelButton_;
};

// The volume and route controls of an audio row: a slider for the system's output
// volume and a route button that opens the route chooser. The chooser is a window of
// its own above the application's, the key window while it shows; it offers the
// receiver, the speaker and each external device among the session's available
// inputs, and a pick changes the session's route and posts its route change (reason
// 4, override) before the chooser closes and the previous key window takes the keys
// again. Main thread only; the audio session may be read from any thread.
class VolumeView : public View {
public:
    static constexpr unsigned kRouteChangeReason = 4;
    static constexpr double kRouteButtonWidth = 64;

    // The view with its slider and button in it.
    static std::shared_ptr<VolumeView> create();

    const std::shared_ptr<Slider>& volumeSlider() const { return volumeSlider_; }
    const std::shared_ptr<Button>& routeButton() const { return routeButton_; }
    void layoutSubviews() override;

    void showRouteChooser();
    void closeRouteChooser();
    bool routeChooserShown() const { return chooserWindow_ != nullptr; }
    // The chooser's window while it shows.
    const std::shared_ptr<Window>& routeChooserWindow() const { return chooserWindow_; }

    // The outputs the chooser offers now, in its order.
    static std::vector<audio::AudioPort> availableRoutes();
    // Makes the output the session's route and posts the change.
    static void pickRoute(const audio::AudioPort& output);
    // Whether a route chooser's list sits directly in one of the windows shown.
    static bool routeChooserInAnyWindow();

private:
    VolumeView() = default;

    std::shared_ptr<Slider> volumeSlider_ = std::make_shared<Slider>();
    std::shared_ptr<Button> routeButton_ = std::make_shared<Button>();
    std::shared_ptr<Window> chooserWindow_;
    std::weak_ptr<Window> previousKeyWindow_;
};

}  // namespace tovik::kit::ui
