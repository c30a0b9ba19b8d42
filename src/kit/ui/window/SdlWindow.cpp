#include "kit/ui/window/SdlWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

// Last: Xlib's macros (None, Always) would clash with the names above.
#include <X11/Xlib.h>

namespace tovik::kit::ui {

namespace {
// Room left around the window for the desktop's own bars.
constexpr double kDesktopShare = 0.9;
constexpr double kLargestFactor = 2;

// The X window SDL draws into now; 0 off X11.
unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Once another client destroyed the window, every request about it is refused, and
// Xlib's own handler ends the process on the first refusal. Refusals about the
// window SDL draws into, or the one before (SDL may make its X window anew), are
// noted instead; the others go to the handler before. Xlib calls the handler on the
// thread that made the request: the main thread.
std::atomic<unsigned long> watchedWindow{0};
std::atomic<unsigned long> earlierWindow{0};
std::atomic<unsigned long> refusedWindow{0};
XErrorHandler handlerBefore = nullptr;

int onXError(Display* display, XErrorEvent* error) {
    const unsigned long about = error->resourceid;
    if (about != 0 && (about == watchedWindow.load() || about == earlierWindow.load())) {
        refusedWindow = about;
        return 0;
    }
    return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

void watch(SDL_Window* window) {
    const unsigned long x = xWindowOf(window);
    if (x == 0) return;
    const unsigned long before = watchedWindow.exchange(x);
    if (before == x) return;
    if (before == 0) {
        handlerBefore = XSetErrorHandler(onXError);
        // SDL hands on the X server's notice of the destruction.
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    } else {
        earlierWindow = before;
    }
}
}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(Size points, const std::string& title, std::string& error) {
    // The frame is a copy of a finished image: the window system's own framebuffer
    // takes it. A texture of a GL renderer would hand each copy to the GL driver's
    // threads (Mesa's software rasteriser hands work over through futexes that the
    // thread checker cannot see), for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
        // A whole number of pixels across, so that the window's width over the
        // screen's is the factor itself.
        factor = std::max(1.0, std::floor(points.width * factor)) / points.width;
    }
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          static_cast<int>(std::lround(points.width * factor)),
                                          static_cast<int>(std::lround(points.height * factor)), SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    watch(window);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, factor));
}

// SDL stays set up for the rest of the process: quitting it unloads the display
// libraries it loaded, leaving what they hold unaccounted for. The handler stays
// through the destruction, which a window gone already refuses.
SdlWindow::~SdlWindow() {
    SDL_DestroyWindow(window_);
    if (watchedWindow.exchange(0) != 0) {
        XSetErrorHandler(handlerBefore);
        handlerBefore = nullptr;
    }
    earlierWindow = 0;
    refusedWindow = 0;
}

bool SdlWindow::goneFromOutside(const SDL_Event* event) const {
    // Only the X window SDL draws into now counts: SDL destroys one it made anew itself.
    const unsigned long current = xWindowOf(window_);
    if (current == 0) return false;
    if (refusedWindow.load() == current) return true;
    if (event == nullptr || event->type != SDL_SYSWMEVENT || event->syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event->syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && x.xdestroywindow.window == current;
}

uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

Rect SdlWindow::desktopFrame() const {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    return {double(x), double(y), double(w), double(h)};
}

void SdlWindow::present(const Image& frame) {
    if (goneFromOutside()) return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    watch(window_);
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
