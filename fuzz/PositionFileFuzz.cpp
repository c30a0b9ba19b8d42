// Feeds arbitrary bytes as the location services' position file: a readable one
// gives a fix within the earth's ranges, anything else leaves the services off.
#include "FuzzSupport.h"

#include "kit/location/LocationManager.h"
#include "kit/runloop/RunLoop.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace {

using namespace tovik;

class Fixes : public kit::LocationManagerDelegate {
public:
    void didUpdateLocations(kit::LocationManager&, const std::vector<kit::Location>& locations) override {
        for (const auto& fix : locations)
            fuzz::require(std::abs(fix.coordinate.latitude) <= 90 && std::abs(fix.coordinate.longitude) <= 180);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(kit::LocationManager::positionFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    kit::LocationManager::locationServicesEnabled();
    auto fixes = std::make_shared<Fixes>();
    auto manager = kit::LocationManager::create();
    manager->setDelegate(fixes);
    manager->startUpdatingLocation();
    kit::RunLoop::current()->runUntilIdle();
    return 0;
}
