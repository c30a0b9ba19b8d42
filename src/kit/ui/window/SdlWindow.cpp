#include "kit/ui/window/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tovik::kit::ui {

namespace {
// Room left around the window for the desktop's own bars.
constexpr double kDesktopShare = 0.9;
constexpr double kLargestFactor = 2;
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(Size points, const std::string& title, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drivers without a screen a person sees (offscreen, dummy).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) {
        error = std::string("no desktop display (video driver ") + (driver ? driver : "none") + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_Rect desktop{0, 0, 0, 0};
    double factor = 1;
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0 && points.width > 0 && points.height > 0) {
        factor = std::min({kLargestFactor, desktop.w * kDesktopShare / points.width,
                           desktop.h * kDesktopShare / points.height});
        // Whole and half factors keep the text sharp.
        factor = std::max(0.5, std::floor(factor * 2) / 2);
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(std::lround(points.width * factor)),
                                          static_cast<int>(std::lround(points.height * factor)), SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, factor));
}

// SDL stays set up for the rest of the process: quitting it unloads the display
// libraries it loaded, leaving what they hold unaccounted for.
SdlWindow::~SdlWindow() { SDL_DestroyWindow(window_); }

uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

Rect SdlWindow::desktopFrame() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    return {double(x), double(y), double(w), double(h)};
}

void SdlWindow::present(const Image& frame) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (target == nullptr) return;
    cairo_surface_t* source = frame.surface();
    cairo_surface_flush(source);
    const unsigned char* data = cairo_image_surface_get_data(source);
    int stride = cairo_image_surface_get_stride(source);
    SDL_Surface* wrapped = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(data), frame.pixelWidth(),
                                                              frame.pixelHeight(), 32, stride,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (wrapped == nullptr) return;
    // The frame is opaque: copied as it is, not blended.
    SDL_SetSurfaceBlendMode(wrapped, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(wrapped, nullptr, target, nullptr);
    SDL_FreeSurface(wrapped);
    SDL_UpdateWindowSurface(window_);
}

}  // namespace tovik::kit::ui
