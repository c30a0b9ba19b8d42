#include <atomic>
#include <mutex>

#include "contacts/ProfileList.h"
#include "foundation/CryptoImpl.h"
#include "hub/Tovik.h"

namespace tovik {

namespace {
struct AccessorState {
    std::mutex mutex;
    std::string did;
    std::atomic<int64_t> contactRequests{0};
    std::atomic<bool> microphone{false};
};
AccessorState& state() {
    static auto* s = new AccessorState();
    return *s;
}
}  // namespace

std::string Tovik::getDID() {
    std::lock_guard lock(state().mutex);
    if (state().did.empty()) state().did = CryptoImpl::instance()->generateUuid();
    return state().did;
}

void Tovik::setDID(const std::string& did) {
    std::lock_guard lock(state().mutex);
    state().did = did;
}

std::shared_ptr<ProfileList> Tovik::getProfileList() {
    static auto* profiles = new std::shared_ptr<ProfileList>(std::make_shared<ProfileList>());
    return *profiles;
}

int64_t Tovik::getContactRequestCount() { return state().contactRequests; }
void Tovik::setContactRequestCount(int64_t count) { state().contactRequests = count; }
void Tovik::setMicrophoneEnabled(bool enabled) { state().microphone = enabled; }
bool Tovik::isMicrophoneEnabled() { return state().microphone; }

}  // namespace tovik
