/*
 * Decides which Central a caller gets: the one set with install(), or a NoRadioCentral when there
 * is none. The installed one is shared by the whole process behind a mutex, so install() has to
 * run before the make() that should see it. A NoRadioCentral reports powered off and ignores
 * requests, so a caller waiting for an answer from it gets none.
 */
#include "kit/bluetooth/Central.h"

#include "kit/dispatch/DispatchQueue.h"

#include <mutex>

namespace tovik::kit::bluetooth {
namespace {

// No radio here: powered off for good, nothing found, nothing done.
class NoRadioCentral : public Central {
public:
    int state() const override { return CentralStatePoweredOff; }
    void scan() override {}
    void stopScan() override {}
    void connect(const std::shared_ptr<Peripheral>&) override {}
    void cancelConnection(const std::shared_ptr<Peripheral>&) override {}
    std::vector<std::shared_ptr<Peripheral>> retrievePeripherals(const std::vector<std::string>&) override {
        return {};
    }
    void discoverServices(const std::shared_ptr<Peripheral>&, const std::vector<BleUuid>&) override {}
    void discoverCharacteristics(const std::shared_ptr<Peripheral>&, const std::shared_ptr<Service>&) override {}
    void setNotifyValue(const std::shared_ptr<Peripheral>&, const std::shared_ptr<Characteristic>&, bool) override {}
    void readValue(const std::shared_ptr<Peripheral>&, const std::shared_ptr<Characteristic>&) override {}
    void writeValue(const std::shared_ptr<Peripheral>&, const std::shared_ptr<Characteristic>&,
                    const std::vector<uint8_t>&, bool) override {}
    void readRSSI(const std::shared_ptr<Peripheral>&) override {}
};

std::mutex& installedMutex() {
    // Never deleted, so it can still be locked while static objects are destroyed at exit.
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::shared_ptr<Central>& installed() {
    static auto* central = new std::shared_ptr<Central>();
    return *central;
}

}  // namespace

std::shared_ptr<Central> Central::make(std::weak_ptr<CentralDelegate> delegate) {
    std::shared_ptr<Central> central;
    {
        // The lock covers the copy of the pointer only; setDelegate() runs after its release.
        std::lock_guard lock(installedMutex());
        central = installed();
    }
    // Without an installed central each call makes a new object, while an installed one is the
    // same for all callers and has its delegate set again on each call.
    if (!central) central = std::make_shared<NoRadioCentral>();
    central->setDelegate(std::move(delegate));
    return central;
}

void Central::install(std::shared_ptr<Central> central) {
    std::lock_guard lock(installedMutex());
    // A null pointer brings back the NoRadioCentral for later calls to make(); centrals already
    // handed out stay as they are.
    installed() = std::move(central);
}

void Central::onMain(std::function<void()> call) { DispatchQueue::main()->async(std::move(call)); }

std::string Characteristic::propertiesText() const {
    std::string text;
    auto add = [&](int bit, const char* word) {
        if (!(properties_ & bit)) return;
        if (!text.empty()) text += ' ';
        text += word;
    };
    // The order of these calls fixes the order of the words: Read and Notify give "Read Notify",
    // and no known bit gives an empty text.
    add(PropertyRead, "Read");
    add(PropertyWriteWithoutResponse, "WriteWithoutResponse");
    add(PropertyWrite, "Write");
    add(PropertyNotify, "Notify");
    return text;
}

}  // namespace tovik::kit::bluetooth
