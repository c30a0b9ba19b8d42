#include "voice/MessageTunnelManager.h"

#include "contacts/Contact.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "voice/MessageManager.h"
#include "voice/NetworkMessageSetup.h"

#include <algorithm>

namespace tovik {

namespace {

std::string nameOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->name().value_or("(null)") : std::string("(null)");
}

std::string idOf(const std::shared_ptr<Contact>& contact) { return contact ? contact->getId() : std::string(); }

}  // namespace

MessageTunnelManager::MessageTunnelManager(TovikClient& client) : client_(client) {}

MessageTunnelManager::~MessageTunnelManager() {
    std::lock_guard lock(lock_);
    if (timer_) timer_->invalidate();
}

template <class Tunnel>
typename MessageTunnelManager::List<Tunnel>::const_iterator MessageTunnelManager::firstOf(const List<Tunnel>& list,
                                                                                          const std::string& id) {
    const auto found = std::lower_bound(list.begin(), list.end(), id,
                                        [](const auto& tunnel, const std::string& key) { return tunnel->contactId() < key; });
    return found != list.end() && (*found)->contactId() == id ? found : list.end();
}

template <class Tunnel>
typename MessageTunnelManager::List<Tunnel>::const_iterator MessageTunnelManager::pastLastOf(const List<Tunnel>& list,
                                                                                             const std::string& id) {
    return std::upper_bound(list.begin(), list.end(), id,
                            [](const std::string& key, const auto& tunnel) { return key < tunnel->contactId(); });
}

// ---- Incoming -------------------------------------------------------------------

std::shared_ptr<MessageTunnelIn> MessageTunnelManager::findTunnelIn(const std::shared_ptr<Contact>& contact) const {
    std::lock_guard lock(lock_);
    const auto found = firstOf(in_, idOf(contact));
    return found == in_.end() ? nullptr : *found;
}

std::shared_ptr<MessageTunnelIn> MessageTunnelManager::findTunnelInWithId(int32_t tunnelId) const {
    std::lock_guard lock(lock_);
    const auto found = inIds_.find(tunnelId);
    return found == inIds_.end() ? nullptr : findTunnelIn(found->second);
}

bool MessageTunnelManager::addTunnelIn(const std::shared_ptr<MessageTunnelIn>& tunnel) {
    std::lock_guard lock(lock_);
    if (!tunnel || !tunnel->contact()) return false;
    const auto& contact = tunnel->contact();
    if (findTunnelIn(contact)) {
        TLOG_ERROR("[MTM] AddTunnelIn already contains contact: {}", nameOf(contact));
        return false;
    }
    // An id already indexed is refused before the tunnel enters the list, so the
    // list and the index always name the same tunnels.
    if (const auto indexed = inIds_.find(tunnel->tunnelId()); indexed != inIds_.end()) {
        TLOG_ERROR("[MTM] AddTunnelIn already contains tunnelId: {}:{} for contact: {}", tunnel->tunnelId(),
                   nameOf(indexed->second), nameOf(contact));
        return false;
    }
    in_.insert(pastLastOf(in_, tunnel->contactId()), tunnel);
    inIds_[tunnel->tunnelId()] = contact;
    checkTimer();
    return true;
}

std::shared_ptr<MessageTunnelIn> MessageTunnelManager::removeTunnelIn(const std::shared_ptr<Contact>& contact) {
    std::lock_guard lock(lock_);
    const auto found = firstOf(in_, idOf(contact));
    if (found == in_.end()) return nullptr;
    auto tunnel = *found;
    in_.erase(found);
    if (inIds_.erase(tunnel->tunnelId()) == 0) return nullptr;
    checkTimer();
    return tunnel;
}

void MessageTunnelManager::checkTunnelsIn() {
    std::lock_guard lock(lock_);
    std::erase_if(in_, [this](const std::shared_ptr<MessageTunnelIn>& tunnel) {
        if (tunnel->isValid()) return false;
        TLOG_ERROR("[MTM] CheckTunnnelsIn: Closing broken tunnel [{}] from {}", tunnel->tunnelId(),
                   nameOf(tunnel->contact()));
        inIds_.erase(tunnel->tunnelId());
        endMessageOf(tunnel);
        return true;
    });
}

// ---- Outgoing -------------------------------------------------------------------

std::shared_ptr<MessageTunnelOut> MessageTunnelManager::findTunnelOut(const std::shared_ptr<Contact>& contact) const {
    std::lock_guard lock(lock_);
    const auto found = firstOf(out_, idOf(contact));
    return found == out_.end() ? nullptr : *found;
}

void MessageTunnelManager::addTunnelOut(const std::shared_ptr<MessageTunnelOut>& tunnel) {
    std::lock_guard lock(lock_);
    if (!tunnel || !tunnel->contact()) return;
    const std::string id = tunnel->contactId();
    const auto pastLast = pastLastOf(out_, id);
    if (firstOf(out_, id) == out_.end()) {
        out_.insert(pastLast, tunnel);
    } else if (const auto last = std::prev(pastLast); (*last)->contact()->isSame(tunnel->contact())) {
        out_[static_cast<size_t>(last - out_.begin())] = tunnel;
        return;
    } else {
        TLOG_INFO("[MTM] Found tunnel in out list but doesn't match our contact");
        out_.insert(pastLast, tunnel);
    }
    checkTimer();
}

std::shared_ptr<MessageTunnelOut> MessageTunnelManager::removeTunnelOut(const std::shared_ptr<Contact>& contact) {
    std::lock_guard lock(lock_);
    const auto found = firstOf(out_, idOf(contact));
    if (found == out_.end()) return nullptr;
    auto tunnel = *found;
    out_.erase(found);
    checkTimer();
    return tunnel;
}

void MessageTunnelManager::checkTunnelsOut() {
    std::lock_guard lock(lock_);
    const auto current = outgoingContact();
    std::erase_if(out_, [&](const std::shared_ptr<MessageTunnelOut>& tunnel) {
        const auto& contact = tunnel->contact();
        if (!tunnel->isValid()) {
            TLOG_ERROR("[MTM] CheckTunnelsOut: Closing broken tunnel [{}] from {}", tunnel->tunnelId(), nameOf(contact));
            return true;
        }
        if (tunnel->isInactive() && current && current->equals(contact)) {
            tunnel->resetLastUsed();
            TLOG_INFO("The message to {} is active, don't shut the tunnel", nameOf(contact));
        }
        if (tunnel->isInactive()) {
            TLOG_INFO("[MTM] Cancelling tunnel [{}] to {}", tunnel->tunnelId(), nameOf(contact));
            startCancel(contact, false);
            return true;
        }
        if (tunnel->address()) startKeepAlive(tunnel);
        return false;
    });
}

bool MessageTunnelManager::mayTellPeer(const std::shared_ptr<Contact>& contact) const {
    const auto list = client_.getContactList();
    const auto listed = list ? list->find(contact) : nullptr;
    if (!listed) return false;
    if (listed->cType() == ContactTypeUser) {
        const auto user = std::dynamic_pointer_cast<User>(listed);
        if (!user || !user->authorized()) return false;
    }
    return listed->isOnline() && listed->status() != ContactStatusStandby;
}

bool MessageTunnelManager::cancelTunnelOut(const std::shared_ptr<Contact>& contact) {
    std::lock_guard lock(lock_);
    const auto removed = removeTunnelOut(contact);
    if (!removed) return false;
    TLOG_INFO("[MTM] Cancelling tunnel to {}", nameOf(removed->contact()));
    if (mayTellPeer(removed->contact())) startCancel(removed->contact(), false);
    checkTimer();
    return true;
}

bool MessageTunnelManager::cancelAllTunnelsOut(const std::shared_ptr<Contact>& keep) {
    std::lock_guard lock(lock_);
    const size_t before = out_.size();
    std::erase_if(out_, [&](const std::shared_ptr<MessageTunnelOut>& tunnel) {
        const auto& contact = tunnel->contact();
        if (keep && contact->isSame(keep)) return false;
        TLOG_INFO("[MTM] Cancelling tunnel to {}", nameOf(contact));
        if (mayTellPeer(contact)) startCancel(contact, false);
        return true;
    });
    checkTimer();
    return out_.size() != before;
}

bool MessageTunnelManager::cancelAllTunnels() {
    std::lock_guard lock(lock_);
    const bool anyOut = !out_.empty();
    const auto outgoing = out_;
    for (const auto& tunnel : outgoing) {
        const auto& contact = tunnel->contact();
        TLOG_INFO("[MTM] Cancelling tunnel to {}", nameOf(contact));
        if (mayTellPeer(contact)) startCancel(contact, findTunnelIn(contact) != nullptr);
        removeTunnelIn(contact);
    }
    out_.clear();
    for (const auto& tunnel : in_) startCancel(tunnel->contact(), true);
    in_.clear();
    inIds_.clear();
    return anyOut;
}

void MessageTunnelManager::reset() {
    std::lock_guard lock(lock_);
    in_.clear();
    out_.clear();
    inIds_.clear();
    checkTimer();
}

// ---- Timer ----------------------------------------------------------------------

void MessageTunnelManager::checkTimer() {
    std::lock_guard lock(lock_);
    if (in_.empty() && out_.empty()) {
        if (timer_) timer_->invalidate();
        timer_.reset();
        return;
    }
    if (timer_) return;
    const auto loop = client_.getClientRunloop();
    if (!loop) return;
    timer_ = kit::RunLoopTimer::schedule<MessageTunnelManager*>(
        loop, kTimerSeconds, true, std::weak_ptr<MessageTunnelManager*>(self_),
        [](MessageTunnelManager*& manager) { manager->onTunnelTimer(); });
}

bool MessageTunnelManager::hasTimer() const {
    std::lock_guard lock(lock_);
    return timer_ != nullptr;
}

void MessageTunnelManager::onTunnelTimer() {
    std::lock_guard lock(lock_);
    checkTunnelsIn();
    checkTunnelsOut();
}

// ---- Peer requests --------------------------------------------------------------
// None leaves once the hub has begun to end: its end waits for the engine's running block.

void MessageTunnelManager::startKeepAlive(const std::shared_ptr<MessageTunnelOut>& tunnel) {
    const auto hub = client_.weak_from_this().lock();
    if (!hub) return;
    auto request = NetworkMessageKeepAlive::initWithClient(hub, tunnel, tunnel->address());
    if (!request) return;
    // The outcome touches only the tunnel, without the manager's lock.
    request->runAsync([request, weakTunnel = std::weak_ptr<MessageTunnelOut>(tunnel)] {
        const auto held = weakTunnel.lock();
        if (!held) return;
        if (request->success()) {
            held->resetKeepAlive();
            held->setIsWorking(true);
        } else {
            held->setInvalid();
        }
    });
}

void MessageTunnelManager::startCancel(const std::shared_ptr<Contact>& contact, bool cancelAll) {
    const auto hub = client_.weak_from_this().lock();
    if (!hub) return;
    if (auto request = NetworkMessageCancel::initWithClient(hub, contact, cancelAll)) request->runAsync([request] {});
}

std::shared_ptr<Contact> MessageTunnelManager::outgoingContact() const {
    const auto& engine = client_.getMessageManager();
    return engine ? engine->getOutgoingContact() : nullptr;
}

void MessageTunnelManager::endMessageOf(const std::shared_ptr<MessageTunnelIn>& tunnel) {
    if (const auto& engine = client_.getMessageManager()) engine->onTunnelInExpired(tunnel);
}

}  // namespace tovik
