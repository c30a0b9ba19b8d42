// The hub's location tracking of the enterprise edition: switched by the
// configuration and the session, reported to the supernode.
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "hub/events/ErrorEvent.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "media/GeoLocationUpdateListener.h"
#include "media/LocationHelper.h"
#include "media/NetworkLocationUpdate.h"

namespace tovik {

namespace {
constexpr int kLocationUnavailableError = 33;

// The location helper's manager delivers on the run loop of the thread that
// registers first: the main thread's, which always runs.
void onMainRunLoop(std::function<void()> block) { kit::RunLoop::main()->perform(std::move(block)); }
}  // namespace

void TovikClient::checkGeoTracking() {
    const TovikConfig* config = TovikConfig::get();
    if (!config->isGeotracking()) {
        stopGeoTracking();
        return;
    }
    const auto& helper = LocationHelper::get();
    if (helper->reportInterval() != config->geotrackingReportInterval())
        helper->setReportInterval(config->geotrackingReportInterval());
    if (geoLocationUpdateListener_->isTracking()) {
        if (geoLocationUpdateListener_->isSuspended()) {
            TLOG_INFO("[QC] Resuming location tracking from suspension");
            geoLocationUpdateListener_->setSuspended(false);
        }
        return;
    }
    startGeoTracking();
}

void TovikClient::startGeoTracking() {
    if (!isOnline()) {
        TLOG_INFO("[QC] Requested location tracking while offline");
        return;
    }
    if (geoLocationUpdateListener_->isTracking()) {
        TLOG_INFO("[QC] Requested location tracking while already tracking");
        return;
    }
    geoLocationUpdateListener_->setTracking(true);
    geoLocationUpdateListener_->setSuspended(false);
    geoLocationUpdateListener_->setReporter(
        [weak = weak_from_this()](LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) {
            if (const auto hub = weak.lock()) hub->onLocationUpdate(helper, location);
        });
    onMainRunLoop([listener = geoLocationUpdateListener_] {
        if (!listener->isTracking()) return;
        const auto& helper = LocationHelper::get();
        helper->addDelegate(listener);
        if (helper->requestAlwaysAuthorization()) return;  // the grant starts it
        TLOG_INFO("[QC] Request start location tracking");
        helper->startTracking();
    });
}

void TovikClient::suspendGeoTracking() {
    if (!geoLocationUpdateListener_->isTracking()) return;
    TLOG_INFO("[QC] Suspending location tracking server updates");
    geoLocationUpdateListener_->setSuspended(true);
}

void TovikClient::stopGeoTracking() {
    if (!geoLocationUpdateListener_->isTracking()) return;
    geoLocationUpdateListener_->setTracking(false);
    geoLocationUpdateListener_->setSuspended(false);
    geoLocationUpdateListener_->stopUpdatesTimer();
    onMainRunLoop([listener = geoLocationUpdateListener_] {
        if (!listener->isTracking()) LocationHelper::get()->removeDelegate(listener);
    });
}

void TovikClient::onLocationUpdate(LocationHelper&, const std::shared_ptr<const GeoLocation>& location) {
    if (!Version::isMesh() || geoLocationUpdateListener_->isSuspended()) return;
    if (!location) {
        sendEvent(ErrorEvent::initWithError(kLocationUnavailableError));
        return;
    }
    auto request = std::make_shared<NetworkLocationUpdate>(shared_from_this(), *location);
    request->runAsync([request] {});
}

}  // namespace tovik
