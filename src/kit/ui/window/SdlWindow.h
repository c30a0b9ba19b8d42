#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

struct SDL_Window;
union SDL_Event;

namespace tovik::kit::ui {

// A desktop window that shows frames: sized to the screen in points times the
// largest factor that fits it on the desktop. Another program (a window manager, a
// script) may destroy it: from then on it shows nothing and says it is gone, so that
// the caller ends as after a close. Main thread only; one at a time.
class SdlWindow {
public:
    // nullptr, with the reason, when there is no display.
    static std::unique_ptr<SdlWindow> open(Size points, const std::string& title, std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Pixels per point.
    double factor() const { return factor_; }
    uint32_t id() const;
    // Where the window's content lies on the desktop, in desktop pixels.
    Rect desktopFrame() const;
    // Shows the frame (drawn at factor()); a frame of another size is drawn from the top left.
    void present(const Image& frame);
    // Whether another program destroyed the window, as the event (when given) or an
    // earlier refused request tells.
    bool goneFromOutside(const SDL_Event* event = nullptr) const;

private:
    SdlWindow(SDL_Window* window, double factor) : window_(window), factor_(factor) {}

    SDL_Window* window_;
    double factor_;
};

}  // namespace tovik::kit::ui
