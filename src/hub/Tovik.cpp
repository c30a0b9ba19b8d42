// The accessor's one-time initialization, the hub it creates and the device id.
#include "hub/Tovik.h"

#include "config/TovikConfig.h"
#include "foundation/ClientQueue.h"
#include "foundation/CryptoImpl.h"
#include "foundation/LocalePreferences.h"
#include "foundation/StringHelper.h"
#include "foundation/Text.h"
#include "kit/accessibility/ScreenReader.h"
#include "kit/app/ProcessEnd.h"
#include "kit/device/Device.h"
#include "kit/log/Log.h"
#include "kit/storage/Keychain.h"

#include <atomic>
#include <mutex>
#include <string_view>

namespace tovik {

namespace {

// Not std::strings: threads the process does not join ask for the device id while
// it ends.
constexpr const char* kDeviceIdService = "Tovik Inc";
constexpr const char* kDeviceIdAccount = "tovikman";
constexpr std::string_view kNoVendorIdentifier = "00000000-0000-0000-0000-000000000000";

// Runs the initialization once. Other threads wait until it has run; the thread
// running it may re-enter (the hub it creates asks for the device id), which a
// re-entered std::call_once would deadlock on.
class ReentrantOnce {
public:
    template <typename Initialize>
    void run(Initialize&& initialize) {
        if (done_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        if (done_.load(std::memory_order_relaxed) || running_) return;
        running_ = true;
        initialize();
        done_.store(true, std::memory_order_release);
    }

private:
    std::atomic<bool> done_{false};
    std::recursive_mutex mutex_;
    bool running_ = false;
};

struct Initialization {
    ReentrantOnce once;
    std::atomic<bool> firstRun{false};
};

Initialization& initialization() {
    static auto* state = new Initialization;  // lives for the process
    return *state;
}

// The process hub's client queue, on which the triggers' blocks run.
class HubClientQueue : public ClientQueue {
public:
    explicit HubClientQueue(std::weak_ptr<TovikClient> hub) : hub_(std::move(hub)) {}
    void runOnClientQueue(std::function<void()> block) override {
        if (const auto hub = hub_.lock()) hub->runOnClientQueue(std::move(block));
    }

private:
    const std::weak_ptr<TovikClient> hub_;
};

void initialize() {
    initialization().once.run([] {
        // Every class operation finds the hub made.
        Tovik::getClient();
        auto* config = TovikConfig::get();
        initialization().firstRun = config->getFirstRun();
        if (initialization().firstRun && kit::ScreenReader::isRunning()) {
            config->setVibrateCTS(true);
            config->setAudioPttUp(true);
        }
        const auto language = LocalePreferences::preferredLanguage(LocalePreferences::processEnvironment());
        TLOG_INFO("Preferred language: {}", language.value_or(""));
    });
}

}  // namespace

const std::shared_ptr<TovikClient>& Tovik::getClient() {
    initialize();
    // The hub lives until the process ends.
    static std::shared_ptr<TovikClient>* client = nullptr;
    static std::once_flag created;
    std::call_once(created, [] {
        client = new std::shared_ptr<TovikClient>(std::make_shared<TovikClient>(getDID()));
        ClientQueue::install(std::make_shared<HubClientQueue>(*client));
        (*client)->adoptQualityOfService();
        kit::ProcessEnd::add([] { (*client)->shutDown(); });
    });
    return *client;
}

ApplicationShell& Tovik::getApp() {
    initialize();
    // An installed shell lives for the process, so the reference outlives this hold.
    if (const auto shell = ApplicationShell::installed()) return *shell;
    static auto* none = new ApplicationShell();  // lives for the process
    return *none;
}

bool Tovik::getFirstRun() {
    initialize();
    return initialization().firstRun;
}

std::string Tovik::getUUID() {
    initialize();
    const std::string digits = CryptoImpl::instance()->generateUuid();
    return digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20);
}

std::string Tovik::getDID() {
    initialize();
    // One id even when the first calls come at once.
    static std::mutex making;
    std::lock_guard lock(making);
    auto& keychain = kit::storage::Keychain::standard();
    const auto stored = keychain.item(kDeviceIdService, kDeviceIdAccount);
    if (stored && !stored->empty()) return *stored;

    const std::string bundle = kit::Device::bundleIdentifier();
    std::string did;
    const auto vendor = kit::Device::identifierForVendor();
    if (vendor && !vendor->empty() && !text::equalsIgnoreCase(*vendor, kNoVendorIdentifier))
        did = StringHelper::md5hex(bundle + *vendor);
    if (did.empty()) {
        const std::string uuid = getUUID();
        auto* config = TovikConfig::get();
        config->setDeviceId(uuid);
        config->saveConfig();
        did = StringHelper::md5hex(bundle + uuid);
    }
    keychain.setItem(kDeviceIdService, kDeviceIdAccount, did);
    return did;
}

}  // namespace tovik
