#pragma once

#include <sys/types.h>

#include <string>

namespace tovik::test {

// An X server of the test's own (Xvfb), on a display number it picks itself, with
// the XTEST extension for fake input. DISPLAY points at it while it runs; it ends
// with the object.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // false when Xvfb cannot start.
    bool start(int width = 1024, int height = 1024);
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace tovik::test
