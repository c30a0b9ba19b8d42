#include "harness/ProgramWindow.h"

#include "kit/graphics/ImageContext.h"

#include <chrono>
#include <thread>

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tovik::test {

XWindowId waitForWindow(Display* display, const std::string& name, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            ::Window found = 0;
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* title = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(display, children[i], &title) && title) {
                    if (name == title && XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable)
                        found = children[i];
                    XFree(title);
                }
            }
            if (children) XFree(children);
            if (found) return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void closeWindow(Display* display, XWindowId window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

std::shared_ptr<kit::Image> grabWindow(Display* display, XWindowId window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    XImage* grabbed = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                AllPlanes, ZPixmap);
    if (grabbed == nullptr) return nullptr;
    kit::ImageContext copy({double(attributes.width), double(attributes.height)}, true, 1);
    for (int y = 0; y < grabbed->height; ++y) {
        for (int x = 0; x < grabbed->width; ++x) {
            unsigned long p = XGetPixel(grabbed, x, y);
            copy.fillRect({double(x), double(y), 1, 1}, kit::Color::rgb255((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
        }
    }
    XDestroyImage(grabbed);
    return copy.image();
}

}  // namespace tovik::test
