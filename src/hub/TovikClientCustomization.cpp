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

std::shared_ptr<Customization> makeFor(const AccountEntry& account) {
    const bool mesh = account.mesh();
    Version::setMesh(mesh);
    Constants::setDefaults(mesh);
    if (!mesh) return std::make_shared<CustomizatonStock>();
    // A network's name without a dot is a network of the hosted cloud, under its domain.
    return std::make_shared<CustomizationMesh>(account.networkNameFq().value_or(""));
}

// An enterprise customization downloads its servers configuration as it is made:
// never on the main thread, whose caller waits for it on a global queue instead.
std::shared_ptr<Customization> makeOffTheMainThread(const std::shared_ptr<AccountEntry>& account) {
    if (!kit::RunLoop::isMainThread()) return makeFor(*account);
    // The block owns the promise: this caller may return (and its stack with it)
    // while set_value() is still finishing on the global queue.
    auto made = std::make_shared<std::promise<std::shared_ptr<Customization>>>();
    auto future = made->get_future();
    kit::DispatchQueue::global()->async([made, account] { made->set_value(makeFor(*account)); });
    return future.get();
}

std::shared_ptr<Customization> loadLocked(CustomizationHolder& h, const std::shared_ptr<AccountEntry>& account) {
    h.current = makeOffTheMainThread(account);
    return h.current;
}

}  // namespace

std::shared_ptr<Customization> TovikClient::getCustomization() {
    CustomizationHolder& h = holder();
    std::lock_guard lock(h.mutex);
    if (h.current) return h.current;
    const auto account = AccountManager::getActiveAccount();
    if (account->username().empty()) {
        h.current = std::make_shared<CustomizatonStock>();
        return h.current;
    }
    return loadLocked(h, account);
}

std::shared_ptr<Customization> TovikClient::loadCustomization(const std::shared_ptr<AccountEntry>& account) {
    CustomizationHolder& h = holder();
    std::lock_guard lock(h.mutex);
    return loadLocked(h, account ? account : std::make_shared<AccountEntry>());
}

void TovikClient::reloadCustomization() {
    CustomizationHolder& h = holder();
    std::lock_guard lock(h.mutex);
    h.current.reset();
}

}  // namespace tovik
