// The hub's geo-tracking switches, driven by the configuration and the session.
#include "config/TovikConfig.h"
#include "hub/TovikClient.h"
#include "media/GeoLocationUpdateListener.h"

namespace tovik {

void TovikClient::checkGeoTracking() {
    const TovikConfig* config = TovikConfig::get();
    if (config->isGeotracking())
        geoLocationUpdateListener_->startTracking(config->geotrackingReportInterval());
    else
        geoLocationUpdateListener_->stopTracking();
}

void TovikClient::suspendGeoTracking() { geoLocationUpdateListener_->suspendTracking(); }

void TovikClient::stopGeoTracking() { geoLocationUpdateListener_->stopTracking(); }

}  // namespace tovik
