/*
 * Reduces phone call changes to two edges, first call begun and last call ended. System callbacks
 * and requested checks both end in updateCallState on one queue, which rereads the whole call list
 * and acts only if the answer has changed. An edge switches playback under the
 * PlaybackDisableInCall reason.
 */
#include "ptt/CallObserver.h"

#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/calls/CallCenter.h"
#include "kit/log/Log.h"
#include "ptt/PTTController.h"
#include "ptt/PttInputSource.h"
#include "voice/MessageManager.h"

#include <algorithm>

namespace tovik {
namespace {

const char* yesNo(bool value) { return value ? "YES" : "NO"; }

}  // namespace

CallObserver& CallObserver::instance() {
    static auto* observer = new CallObserver();
    return *observer;
}

CallObserver::CallObserver() : center_(kit::calls::CallCenter::make()) {
    center_->setChangeHandler([this](const kit::calls::Call& call) { callChanged(call); }, runner_.queue());
    // Queued rather than read here, so callActive() is false until that first reading has run.
    checkCallState();
}

void CallObserver::checkCallState() {
    runner_.runAsync([this] { updateCallState(); });
}

void CallObserver::callChanged(const kit::calls::Call& call) {
    TLOG_INFO("[CallObserver] callChanged:{}, connected:{}, ended: {}", call.id, yesNo(call.connected),
              yesNo(call.ended));
    updateCallState();
}

void CallObserver::updateCallState() {
    TLOG_VERBOSE("[CallObserver] updateCallStateCX");
    const auto calls = center_->calls();
    // One live call is enough: with two calls and one ended this stays true, and an empty list
    // gives false.
    const bool active = std::any_of(calls.begin(), calls.end(), [](const auto& call) { return !call.ended; });
    if (active == callActive_) return;
    callActive_ = active;
    onCallActiveChanged();
}

void CallObserver::onCallActiveChanged() {
    const auto hub = Tovik::getClient();
    if (callActive_) {
        TLOG_INFO("[CallObserver] phone call started");
        hub->getMessageManager()->disableMessagePlayback(PlaybackDisableInCall);
        // pttUp runs this callback only if the input was down, so a call that interrupts no press
        // sends no notice.
        PTTController::instance().pttUp(PttInputSource::callConnected(),
                                        [] { Tovik::getClient()->onMessageStateChanged(); });
    } else {
        TLOG_INFO("[CallObserver] phone call ended");
        hub->getMessageManager()->enableMessagePlayback(PlaybackDisableInCall);
        hub->onMessageStateChanged();
    }
}

}  // namespace tovik
