#pragma once

#include <exception>
#include <string>

namespace tovik {

// The application shell as the lower subsystems reach it through Tovik::getApp().
// Least form: the crash-reporting hand-over only. Any thread.
class TovikAppDelegate {
public:
    // Reports a caught exception with the caller's text to the crash reporting.
    void sendException(const std::exception& exception, const std::string& error);
};

}  // namespace tovik
