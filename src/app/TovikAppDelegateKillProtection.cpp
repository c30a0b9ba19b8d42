// Kill protection: a 100 ms main-queue timer in the background notices each time
// the system suspended and resumed the process; nine resumes inside 320 s mean the
// system is about to kill it, and a BackgroundWait keeps it awake a little longer.
#include "app/TovikAppDelegate.h"

#include "app/BackgroundWait.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"

namespace tovik {

void TovikAppDelegate::setupKillProtection() {
    stopKillProtectionTimer();
    suspendCount_ = 0;
    lastTime_ = kit::Clock::nowSinceReferenceDate();
    killProtectionArming_ = ++lastKillProtectionArming_;
    const uint64_t arming = killProtectionArming_;
    // The first tick comes at once, as the timer source starts now.
    kit::DispatchQueue::main()->async([handle = handle_, arming] {
        if (handle->killProtectionArming_ == arming) handle->suspendTimer();
    });
}

void TovikAppDelegate::stopKillProtectionTimer() { killProtectionArming_ = 0; }

void TovikAppDelegate::suspendTimer() {
    if (!Tovik::getClient()->background()) return stopKillProtectionTimer();
    const double now = kit::Clock::nowSinceReferenceDate();
    const double threshold = Tovik::iOsMajorVersion() < 8 ? kSuspendThresholdBefore8 : kSuspendThreshold;
    if (now - lastTime_ > threshold) {
        ++suspendCount_;
        addResumeEntry();
    }
    lastTime_ = now;
    const uint64_t arming = killProtectionArming_;
    kit::DispatchQueue::main()->after(kKillProtectionTick, [handle = handle_, arming] {
        if (handle->killProtectionArming_ == arming) handle->suspendTimer();
    });
}

void TovikAppDelegate::addResumeEntry() {
    const double now = kit::Clock::nowSinceReferenceDate();
    for (auto& slot : arrayResumes_) {
        if (slot == 0 || now - slot > kResumeWindowSeconds) {
            slot = now;
            return;
        }
    }
    TLOG_INFO("[QAD] System is about to kill us installing backgroundWait !");
    std::make_shared<BackgroundWait>()->run();
}

}  // namespace tovik
