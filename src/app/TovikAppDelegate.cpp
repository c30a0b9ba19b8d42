#include "app/TovikAppDelegate.h"

#include "kit/crash/CrashReporter.h"

namespace tovik {

void TovikAppDelegate::sendException(const std::exception& exception, const std::string& error) {
    kit::crash::CrashReporter::log(error + " (" + exception.what() + ")");
}

}  // namespace tovik
