#pragma once

#include "kit/graphics/Image.h"

#include <memory>
#include <string>

// Xlib's own names, declared here so that the includer chooses where Xlib's macros come in.
struct _XDisplay;

namespace tovik::test {

// The top-level windows of another program on an X display (a client program run
// with --window), as a test finds and reads them.
using XWindowId = unsigned long;

// The mapped top-level window of that name; 0 when none shows within the seconds.
XWindowId waitForWindow(_XDisplay* display, const std::string& name, double seconds);

// Asks the window to close, as a window manager does when a person closes it.
void closeWindow(_XDisplay* display, XWindowId window);

// The window's pixels as the X server holds them; null when it cannot be read.
std::shared_ptr<kit::Image> grabWindow(_XDisplay* display, XWindowId window);

}  // namespace tovik::test
