// The accessor's process-wide flags and counters, the visible screen and the
// voice intros already played.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "config/SystemInformation.h"
#include "config/TovikConfig.h"
#include "contacts/ProfileList.h"
#include "foundation/Text.h"
#include "hub/ScreenNameTable.h"
#include "hub/Tovik.h"
#include "hub/VoiceIntroEntry.h"
#include "kit/clock/Clock.h"
#include "kit/device/Device.h"
#include "media/LocationEntry.h"

namespace tovik {

namespace {

// The atomics can be read and written without a lock, but each stands alone: two of them read in a
// row need not belong to the same moment. The list is guarded by its mutex.
struct AccessorState {
    std::atomic<bool> microphone{false};
    std::atomic<int64_t> avPlayers{0};
    std::atomic<double> foregroundTime{0};
    std::atomic<bool> talkScreenVisible{false};
    std::atomic<int> visibleScreen{0};
    std::mutex voiceIntrosMutex;
    std::vector<std::shared_ptr<VoiceIntroEntry>> voiceIntros;  // sorted by channel name ignoring case
};

AccessorState& state() {
    // Allocated and never deleted, so no destructor runs at process exit while another thread may
    // still be using it.
    static auto* s = new AccessorState();  // lives for the process
    return *s;
}

// Under the list's lock: the position of the entry for the channel, or the end.
std::vector<std::shared_ptr<VoiceIntroEntry>>::iterator findVoiceIntro(const std::string& channelName) {
    auto& list = state().voiceIntros;
    // A linear search by name equality; it does not depend on the list's order.
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& entry) { return text::equalsIgnoreCase(entry->channelName(), channelName); });
}

}  // namespace

std::shared_ptr<ProfileList> Tovik::getProfileList() {
    // The returned client is not used. Many accessors below make the same call before they touch
    // their own state.
    getClient();
    // Created on first use and shared by all callers. The pointer itself is kept on the heap so
    // that the list is not destroyed at exit.
    static auto* profiles = new std::shared_ptr<ProfileList>(std::make_shared<ProfileList>());
    return *profiles;
}

std::shared_ptr<LocationEntry> Tovik::getlastLocation() {
    getClient();
    static auto* location = new std::shared_ptr<LocationEntry>(std::make_shared<LocationEntry>());
    return *location;
}

std::shared_ptr<ContactList> Tovik::getContactList() { return getClient()->getContactList(); }

std::shared_ptr<UnFinishedMessageList> Tovik::getUnFinishedMessageList() {
    return getClient()->unFinishedMessageList();
}

std::shared_ptr<BlueToothLE> Tovik::getBlueToothLe() { return getClient()->getBlueToothLe(); }

bool Tovik::smartAudioSession() {
    getClient();
    const auto* config = TovikConfig::get();
    // Both conditions must hold: mixing with other audio is on and the remote control is off.
    return config->mixWithOthers() && !config->remoteControlEnabled();
}

bool Tovik::isAvPlayerActive() {
    getClient();
    return state().avPlayers > 0;
}

void Tovik::avPlayerActivate() {
    getClient();
    ++state().avPlayers;
}

void Tovik::avPlayerDeactivate() {
    getClient();
    auto& players = state().avPlayers;
    // Lowers the count only while it is above zero. A plain decrement would let a surplus call
    // reach -1, and the next activation would then bring it to 0 and report no player while one is
    // active. When the exchange fails, n is reloaded and tested again.
    for (int64_t n = players.load(); n > 0 && !players.compare_exchange_weak(n, n - 1);) {
    }
}

int64_t Tovik::getContactRequestCount() { return getClient()->getContactRequestNotificationCount(); }

int64_t Tovik::getChannelInviteCount() { return getClient()->channelInviteCount(); }

void Tovik::saveAppEnteredForeground(double time) {
    getClient();
    state().foregroundTime = time;
}

double Tovik::getForegroundTime() {
    getClient();
    const double time = state().foregroundTime;
    // 0 stands for never saved, and the current time is given instead. Saved times must therefore
    // come from the same reference-date clock, or callers would mix two scales.
    return time != 0 ? time : kit::Clock::nowSinceReferenceDate();
}

void Tovik::setTalkScreenVisible(bool visible) {
    getClient();
    state().talkScreenVisible = visible;
}

bool Tovik::isTalkScreenVisible() {
    getClient();
    return state().talkScreenVisible;
}

void Tovik::setVisibleScreen(int screen) {
    getClient();
    state().visibleScreen = screen;
    // Comes after the store, so that code run from here already reads the new screen.
    getApp().showHideStatusRecording();
}

int Tovik::getVisibleScreen() {
    getClient();
    return state().visibleScreen;
}

// An unlisted current screen reads "unknown", whereas the overload that takes a number answers
// "None".
std::string Tovik::getVisibleScreenName() {
    return ScreenNameTable::name(getVisibleScreen()).value_or("unknown");
}

std::string Tovik::getVisibleScreenName(int screen) {
    getClient();
    return ScreenNameTable::name(screen).value_or("None");
}

int Tovik::iOsMajorVersion() {
    getClient();
    // The platform's version, which features are compared with, not the kernel's.
    static const int version = kit::Device::facts().platformMajorVersion;
    return version;
}

int Tovik::iOsMinorVersion() {
    getClient();
    // The platform's, beside the major version; 9.0 has every feature looked for.
    static const int version = kit::Device::facts().platformMinorVersion;
    return version;
}

// Returns false for a null entry and for a channel already listed, whose existing entry stays with
// its message and flag.
bool Tovik::addVoiceIntroPlayed(const std::shared_ptr<VoiceIntroEntry>& entry) {
    getClient();
    if (!entry) return false;
    // Held across search and insertion, so two threads cannot both add the same channel.
    std::lock_guard lock(state().voiceIntrosMutex);
    auto& list = state().voiceIntros;
    if (findVoiceIntro(entry->channelName()) != list.end()) return false;
    // Inserting at the lower bound keeps the list sorted, which the next binary search depends on:
    // "beta" goes between "Alpha" and "delta".
    list.insert(std::lower_bound(list.begin(), list.end(), entry, VoiceIntroEntry::orderedBefore), entry);
    return true;
}

// Matches by channel name, so the entry passed in need not be the object in the list.
bool Tovik::removeVoiceIntroPlayed(const std::shared_ptr<VoiceIntroEntry>& entry) {
    getClient();
    if (!entry) return false;
    std::lock_guard lock(state().voiceIntrosMutex);
    const auto found = findVoiceIntro(entry->channelName());
    if (found == state().voiceIntros.end()) return false;
    state().voiceIntros.erase(found);
    return true;
}

std::shared_ptr<VoiceIntroEntry> Tovik::getVoiceIntroPlayed(const std::string& channelName) {
    getClient();
    std::lock_guard lock(state().voiceIntrosMutex);
    const auto found = findVoiceIntro(channelName);
    // The caller shares ownership, so the entry stays valid after a removal. Its message and flag
    // are guarded by the entry's own lock, not by the list's.
    return found == state().voiceIntros.end() ? nullptr : *found;
}

void Tovik::setMicrophoneEnabled(bool enabled) {
    getClient();
    state().microphone = enabled;
}

bool Tovik::isMicrophoneEnabled() {
    getClient();
    return state().microphone;
}

}  // namespace tovik
