/*
 * Makes the main run loop wait inside SDL, so that window input and posted work end the same
 * blocking call. Each wait first shows the screen if it differs from the frame last shown, then
 * blocks, then passes the event and those queued behind it to the input. A wake is an SDL event of
 * a type registered at opening, and carries nothing. A close, told by the input or by the window
 * being gone, takes effect once; events after it are dropped.
 */
#include "kit/ui/window/WindowBackend.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "kit/graphics/Screen.h"
#include "kit/ui/Window.h"
#include "kit/ui/render/Renderer.h"

namespace tovik::kit::ui {

namespace {
// Compares whole strides, so a difference in row padding alone would count as a change: at worst
// one needless present, not a missed one.
bool samePixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return false;
    // Cairo may hold drawing back; the bytes are current only after a flush.
    cairo_surface_flush(a.surface());
    cairo_surface_flush(b.surface());
    size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(a.surface())) * a.pixelHeight();
    return cairo_image_surface_get_stride(a.surface()) == cairo_image_surface_get_stride(b.surface()) &&
           std::memcmp(cairo_image_surface_get_data(a.surface()), cairo_image_surface_get_data(b.surface()), bytes) == 0;
}
}  // namespace

std::shared_ptr<WindowBackend> WindowBackend::open(std::string& error) {
    auto window = SdlWindow::open(Screen::bounds().size, "Tovik", error);
    if (window == nullptr) return nullptr;
    // On failure SDL answers the largest uint32_t. Returning then destroys the window, which the
    // local pointer still owns.
    uint32_t wakeEvent = SDL_RegisterEvents(1);
    if (wakeEvent == static_cast<uint32_t>(-1)) {
        error = "no room for an SDL event of our own";
        return nullptr;
    }
    SDL_StartTextInput();
    return std::shared_ptr<WindowBackend>(new WindowBackend(std::move(window), wakeEvent));
}

WindowBackend::WindowBackend(std::unique_ptr<SdlWindow> window, uint32_t wakeEvent)
    : window_(std::move(window)), input_(window_->factor()), wakeEvent_(wakeEvent) {}

WindowBackend::~WindowBackend() { SDL_StopTextInput(); }

// shared_from_this needs an owning shared_ptr, which open provides; the constructor could not
// attach.
void WindowBackend::attach() { RunLoop::main()->setWaiter(shared_from_this()); }
void WindowBackend::detach() { RunLoop::main()->setWaiter(nullptr); }

void WindowBackend::handle(const SDL_Event& event) {
    // The wake event did its work by ending the wait.
    if (event.type == wakeEvent_ || closed_) return;
    // What another window covered is gone from the desktop: the next pass shows
    // the frame again, changed or not.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
    // A window destroyed by another program ends the run as a close does.
    if (window_->goneFromOutside(&event) || !input_.handle(event)) close();
}

void WindowBackend::close() {
    // Set before the handler runs, so a close from within the handler returns here.
    if (std::exchange(closed_, true)) return;
    input_.releaseAll();
    if (closeHandler_) closeHandler_();
    else RunLoop::main()->stop();
}

void WindowBackend::showFrameIfChanged() {
    if (window_->goneFromOutside()) return close();
    for (const auto& window : Window::windows()) window->layoutIfNeeded();
    auto frame = Renderer::renderScreen(window_->factor());
    // The exchange stands first so that the flag is cleared on each pass that gets here. When it
    // was set, the comparison is skipped and even an identical frame is presented.
    if (!std::exchange(exposed_, false) && shown_ != nullptr && samePixels(*frame, *shown_)) return;
    window_->present(*frame);
    shown_ = std::move(frame);
}

void WindowBackend::pumpOnce() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Between input and drawing, so that the frame shows what the input led to.
    RunLoop::main()->runUntilIdle();
    showFrameIfChanged();
}

void WindowBackend::wait(std::chrono::nanoseconds bound) {
    showFrameIfChanged();
    SDL_Event event;
    if (bound == std::chrono::nanoseconds::max()) {
        if (!SDL_WaitEvent(&event)) return;
    } else {
        // Whole milliseconds, rounded up: a bound below one must not become a poll loop.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(bound).count();
        // 1.2 ms becomes 2; zero or less becomes 1; a bound beyond int's range is cut to its
        // largest value.
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(std::clamp<std::int64_t>(milliseconds, 1, std::numeric_limits<int>::max()))))
            return;
    }
    // The wait already took this event off the queue, so it goes before the rest to keep their
    // order.
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
}

void WindowBackend::wake() {
    SDL_Event event{};
    event.type = wakeEvent_;
    SDL_PushEvent(&event);
}

}  // namespace tovik::kit::ui
