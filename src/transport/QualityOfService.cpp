/*
 * Turns round-trip times into a connection level and tells a delegate when it changes. The
 * measurement calls feed addResponseTime(), which queues the value and lets update() derive mean
 * and level; the sign-in, sign-out and reconnect marks decide whether that level is shown. State
 * is changed under mutex_, and the delegate is called after the lock is released, so it may call
 * the getters from its callback.
 */
#include "transport/QualityOfService.h"

#include "config/ThemeSettings.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// Turns a missed answer into a long round trip, so it pulls the level down; a raw -1 would lower
// the mean and make the connection look faster.
int32_t missedAsFiveSeconds(int32_t ms) { return ms < 0 ? MedianQueue::kMissedValue : ms; }

// Upper bounds are inclusive: a mean of 250 is excellent, 251 is good and 4001 is an error.
int levelForMean(int32_t mean) {
    if (mean <= 250) return QosStateExcellent;
    if (mean <= 500) return QosStateGood;
    if (mean <= 1000) return QosStateMedium;
    if (mean <= 2000) return QosStatePoor;
    if (mean <= 4000) return QosStateBad;
    return QosStateError;
}

}  // namespace

QualityOfService::QualityOfService() = default;

void QualityOfService::setDelegate(std::weak_ptr<QosDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void QualityOfService::onSupernodeKeepAlive(int32_t ms) {
    TLOG_DEBUG("[QOS] Supernode KA {}", ms);
    supernodeKeepAlive_ = missedAsFiveSeconds(ms);
    addResponseTime(supernodeKeepAlive_);
}

void QualityOfService::onRelayKeepAlive(int32_t ms) {
    TLOG_DEBUG("[QOS] Relay KA {}", ms);
    relayKeepAlive_ = missedAsFiveSeconds(ms);
    addResponseTime(relayKeepAlive_);
}

void QualityOfService::onClientKeepAlive(int32_t ms) {
    TLOG_DEBUG("[QOS] Client KA {}", ms);
    clientKeepAlive_ = missedAsFiveSeconds(ms);
    addResponseTime(clientKeepAlive_);
}

void QualityOfService::onCommand(int32_t ms) { addResponseTime(ms); }

void QualityOfService::addResponseTime(int32_t ms) {
    lastResponseTime_ = ms;
    responseTimes_.add(ms);
    update();
}

void QualityOfService::update() {
    int state = 0;
    int32_t delay = 0;
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        int32_t mean = responseTimes_.medium();
        // A mean below 1 rates nothing: level, delay and relevance stay as they were and nobody is
        // told.
        if (mean < 1) return;
        int level = levelForMean(mean);
        if (!reconnecting_) {
            // The first rating after a sign-out counts as a change even if level and mean equal
            // the old ones, since getQosState() moves from -2 to a level. While reconnecting,
            // relevance is left alone.
            changed = !relevant_;
            relevant_ = true;
        }
        if (level != state_ || mean != delay_) {
            state_ = level;
            delay_ = mean;
            changed = true;
        }
        state = state_;
        delay = delay_;
    }
    if (!changed) return;
    TLOG_INFO("[QOS] Connection is {}; network delay is {} ms", toString(state), delay);
    notifyDelegate();
}

void QualityOfService::notifyDelegate() {
    std::shared_ptr<QosDelegate> delegate;
    {
        // The lock covers just the copy; the shared pointer then keeps the delegate alive through
        // the call.
        std::lock_guard lock(mutex_);
        delegate = delegate_.lock();
    }
    if (delegate) delegate->onQosUpdate();
}

void QualityOfService::onSignedIn() {
    {
        std::lock_guard lock(mutex_);
        reconnecting_ = false;
    }
    notifyDelegate();
}

void QualityOfService::onSignedOut() {
    {
        std::lock_guard lock(mutex_);
        // Level and delay keep their last values, but getQosState() answers -2 until a new
        // measurement is rated.
        relevant_ = false;
        reconnecting_ = false;
        responseTimes_.reset();
    }
    notifyDelegate();
}

void QualityOfService::onReconnect() {
    {
        std::lock_guard lock(mutex_);
        // Stays set until sign-in or sign-out. Measurements arriving meanwhile still update level
        // and delay, though a relevant tracker answers -1.
        reconnecting_ = true;
        responseTimes_.reset();
    }
    notifyDelegate();
}

int QualityOfService::getQosState() const {
    std::lock_guard lock(mutex_);
    // Relevance is tested first, so a reconnect before any rating answers -2, not -1.
    if (!relevant_) return QosStateNotRelevant;
    if (reconnecting_) return QosStateReconnecting;
    return state_;
}

int32_t QualityOfService::getNetworkDelay() const {
    std::lock_guard lock(mutex_);
    return delay_;
}

bool QualityOfService::isRelevant() const {
    std::lock_guard lock(mutex_);
    return relevant_;
}

bool QualityOfService::isReconnecting() const {
    std::lock_guard lock(mutex_);
    return reconnecting_;
}

std::string QualityOfService::toString(int state) {
    switch (state) {
        case QosStateReconnecting: return "reconnecting";
        case QosStateError: return "error";
        case QosStateBad: return "bad";
        case QosStatePoor: return "poor";
        case QosStateMedium: return "medium";
        case QosStateGood: return "good";
        case QosStateExcellent: return "excellent";
        default: return "unknown";
    }
}

std::string QualityOfService::logString() const {
    int state;
    int32_t delay;
    {
        std::lock_guard lock(mutex_);
        state = state_;
        delay = delay_;
    }
    return "Connection is " + toString(state) + "; Network delay is " + std::to_string(delay) + " ms";
}

std::string QualityOfService::imageNameForState(int state) {
    switch (state) {
        case QosStateReconnecting:
        case QosStateError: return "connection_error.png";
        case QosStateBad: return "connection_0.png";
        case QosStatePoor: return "connection_1.png";
        case QosStateMedium: return "connection_2.png";
        case QosStateGood: return "connection_3.png";
        default: return "connection_4.png";
    }
}

std::shared_ptr<const kit::Image> QualityOfService::imageForState() const {
    int state;
    {
        std::lock_guard lock(mutex_);
        state = state_;
    }
    return ThemeSettings::imageNamed(imageNameForState(state));
}

}  // namespace tovik
