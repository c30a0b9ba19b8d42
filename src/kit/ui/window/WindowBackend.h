#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/runloop/RunLoop.h"
#include "kit/ui/window/SdlWindow.h"
#include "kit/ui/window/WindowInput.h"

namespace tovik::kit::ui {

// The screens in a desktop window: the main run loop waits in SDL for input and
// work; after each pass whose frame differs from the one shown, the new frame is
// shown, and after one that brought the window back from under another, the frame
// is shown again. Closing the window, or its destruction by another program, runs the
// close handler, which by default stops the main run loop. Main thread only.
class WindowBackend : public RunLoop::Waiter, public std::enable_shared_from_this<WindowBackend> {
public:
    // nullptr, with the reason, when there is no display.
    static std::shared_ptr<WindowBackend> open(std::string& error);
    ~WindowBackend() override;

    // Waits in the window while the main run loop runs, until the window closes.
    void attach();
    void detach();
    // What a close of the window does instead of stopping the main run loop: the
    // program ends the application as a person quitting it (its termination saves
    // what the running program holds and stops the loop).
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

    // One pass without waiting: the input there is, then a frame if it changed.
    void pumpOnce();
    bool isClosed() const { return closed_; }
    const SdlWindow& window() const { return *window_; }
    const WindowInput& input() const { return input_; }
    std::shared_ptr<Image> shownFrame() const { return shown_; }

    void wait(std::chrono::nanoseconds bound) override;
    void wake() override;

private:
    WindowBackend(std::unique_ptr<SdlWindow> window, uint32_t wakeEvent);
    void handle(const union SDL_Event& event);
    // Lets go of what the input holds and runs the close handler, once.
    void close();
    void showFrameIfChanged();

    std::unique_ptr<SdlWindow> window_;
    WindowInput input_;
    uint32_t wakeEvent_;
    std::shared_ptr<Image> shown_;
    // Uncovered since the last frame was shown.
    bool exposed_ = false;
    bool closed_ = false;
    std::function<void()> closeHandler_;
};

}  // namespace tovik::kit::ui
