/*
 * Finds the window of another program by its title, asks it to close and copies its pixels, all
 * through Xlib calls on the caller's display connection. A test waits for the window first and
 * hands the id it gets to the other two functions. Nothing is kept between calls.
 */
#include "harness/ProgramWindow.h"

#include <cairo.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

// Last: Xlib's macros (None, Always) would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tovik::test {

XWindowId waitForWindow(Display* display, const std::string& name, double seconds) {
    using Clock = std::chrono::steady_clock;
    // A steady clock, so that a change of the system's time neither cuts the wait short nor draws
    // it out.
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
                    // The whole title must match. A window that has its name but is not yet
                    // viewable is passed over and looked for again in the next round.
                    if (name == title && XGetWindowAttributes(display, children[i], &attributes) &&
                        attributes.map_state == IsViewable)
                        found = children[i];
                    // Xlib allocates each title and the list of children; the caller frees both,
                    // for the windows that do not match too.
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
    // Format 32 has the data read as the longs in data.l: the protocol's atom first, then the
    // time.
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // With no event mask the event goes to the client that created the window, which decides
    // itself whether to close.
    XSendEvent(display, window, False, NoEventMask, &close);
    // Xlib buffers requests; without the flush the message could wait until a later call on this
    // connection.
    XFlush(display);
}

std::shared_ptr<kit::Image> grabWindow(Display* display, XWindowId window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
    XImage* grabbed = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                                AllPlanes, ZPixmap);
    if (grabbed == nullptr) return nullptr;
    // Opaque, written into the surface's rows as they lie: a test grabs screens by the dozen.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, grabbed->width, grabbed->height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < grabbed->height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
        // An ARGB32 pixel is one 32-bit word with alpha on top: 0x336699 becomes 0xff336699. At
        // full alpha the premultiplied colour cairo expects equals the plain one.
        for (int x = 0; x < grabbed->width; ++x) row[x] = 0xff000000u | uint32_t(XGetPixel(grabbed, x, y) & 0xffffff);
    }
    cairo_surface_mark_dirty(surface);
    XDestroyImage(grabbed);
    return std::make_shared<kit::Image>(surface, 1.0);
}

}  // namespace tovik::test
