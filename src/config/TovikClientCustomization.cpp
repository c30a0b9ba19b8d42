#include "config/Customization.h"
#include "config/CustomizationMesh.h"
#include "foundation/Constants.h"
#include "foundation/Version.h"
#include "hub/TovikClient.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"

#include <future>

namespace tovik {
namespace {

struct CustomizationHolder {
    std::mutex mutex;  // held while one is made: callers meanwhile wait for it
    std::shared_ptr<Customization> current;
};

CustomizationHolder& holder() {
    static CustomizationHolder* instance = new CustomizationHolder;  // lives for the process
    return *instance;
}

std::shared_ptr<Customization> makeCustomization() {
    auto account = AccountManager::getActiveAccount();
    if (account->username().empty()) return std::make_shared<CustomizatonStock>();
    bool mesh = account->mesh();
    Version::setMesh(mesh);
    Constants::setDefaults(mesh);
    if (!mesh) return std::make_shared<CustomizatonStock>();
    return std::make_shared<CustomizationMesh>(account->network());
}

}  // namespace

std::shared_ptr<Customization> TovikClient::getCustomization() {
    CustomizationHolder& h = holder();
    std::lock_guard lock(h.mutex);
    if (h.current) return h.current;
    if (kit::RunLoop::isMainThread()) {
        // The block owns the promise: this caller may return (and its stack with it)
        // while set_value() is still finishing on the global queue.
        auto made = std::make_shared<std::promise<std::shared_ptr<Customization>>>();
        auto future = made->get_future();
        kit::DispatchQueue::global()->async([made] { made->set_value(makeCustomization()); });
        h.current = future.get();
    } else {
        h.current = makeCustomization();
    }
    return h.current;
}

void TovikClient::reloadCustomization() {
    CustomizationHolder& h = holder();
    std::lock_guard lock(h.mutex);
    h.current.reset();
}

}  // namespace tovik
