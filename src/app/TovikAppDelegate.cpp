#include "app/TovikAppDelegate.h"

#include "kit/clock/Clock.h"
#include "kit/crash/CrashReporter.h"

namespace tovik {

void TovikAppDelegate::sendException(const std::exception& exception, const std::string& error) {
    kit::crash::CrashReporter::log(error + " (" + exception.what() + ")");
}

namespace {

constexpr double kRouteViewLingerSeconds = 2.0;

}  // namespace

bool TovikAppDelegate::isRouteViewVisible() const {
    return routeViewVisible_.load() || kit::Clock::monotonic() - routeViewHiddenAt_.load() < kRouteViewLingerSeconds;
}

void TovikAppDelegate::setRouteViewVisible(bool visible) {
    if (!visible && routeViewVisible_.load()) routeViewHiddenAt_.store(kit::Clock::monotonic());
    routeViewVisible_.store(visible);
}

}  // namespace tovik
