/*
 * Plays the watch's end of the link: a request goes out encoded, and the returned object later
 * tells what became of it. Reply and time-out race, and the first to find the request Waiting
 * settles it. Both hold it weakly, so a request the caller let go of is simply forgotten. Each
 * request has its own mutex, apart from the one guarding the notifications.
 */
#include "kit/watch/FakeWatch.h"

namespace tovik::kit {

FakeWatch::Request::Outcome FakeWatch::Request::outcome() const {
    std::lock_guard lock(mutex_);
    return outcome_;
}

nlohmann::json FakeWatch::Request::dictionary() const {
    std::lock_guard lock(mutex_);
    return dictionary_;
}

std::shared_ptr<FakeWatch> FakeWatch::pair() {
    auto watch = std::make_shared<FakeWatch>();
    WatchSession::setBackend(watch);
    return watch;
}

void FakeWatch::unpair() { WatchSession::setBackend(nullptr); }

std::shared_ptr<FakeWatch::Request> FakeWatch::send(const nlohmann::json& request, double timeoutSeconds) {
    auto pending = std::make_shared<Request>();
    std::weak_ptr<Request> weak = pending;
    {
        std::lock_guard lock(pending->mutex_);
        // Scheduled before the request goes out, so that even a reply during receive finds a timer
        // to cancel.
        pending->timeout_ = Clock::scheduleAfter(timeoutSeconds, [weak] {
            const auto request = weak.lock();
            if (!request) return;
            std::lock_guard lock(request->mutex_);
            if (request->outcome_ == Request::Outcome::Waiting) request->outcome_ = Request::Outcome::NoReply;
        });
    }
    WatchSession::receive(WatchSession::encode(request), [weak](std::optional<std::vector<uint8_t>> reply) {
        const auto request = weak.lock();
        if (!request) return;
        Clock::TimerId timeout{};
        {
            std::lock_guard lock(request->mutex_);
            // A reply after the time-out changes nothing: the outcome stays NoReply.
            if (request->outcome_ != Request::Outcome::Waiting) return;
            if (reply) {
                // A reply that cannot be decoded still ends as Dictionary, with a null value.
                request->dictionary_ = WatchSession::decode(*reply).value_or(nlohmann::json());
                request->outcome_ = Request::Outcome::Dictionary;
            } else {
                request->outcome_ = Request::Outcome::Empty;
            }
            timeout = request->timeout_;
        }
        // Outside the lock, because the timer's callback takes the same one.
        Clock::cancel(timeout);
    });
    return pending;
}

bool FakeWatch::sendBytes(const std::vector<uint8_t>& bytes) {
    return WatchSession::receive(bytes, [](std::optional<std::vector<uint8_t>>) {});
}

std::vector<nlohmann::json> FakeWatch::fetchAll(const nlohmann::json& fetchRequest) {
    std::vector<nlohmann::json> fetched;
    for (;;) {
        const auto request = send(fetchRequest);
        // Read right after sending, so Waiting ends the loop too: only replies given during send
        // are collected. Two dictionaries and then an empty reply take three requests and return
        // two entries.
        if (request->outcome() != Request::Outcome::Dictionary) return fetched;
        fetched.push_back(request->dictionary());
    }
}

void FakeWatch::notificationPosted(const std::string& name) {
    std::lock_guard lock(mutex_);
    notifications_.push_back(name);
}

std::vector<std::string> FakeWatch::notifications() const {
    std::lock_guard lock(mutex_);
    return notifications_;
}

}  // namespace tovik::kit
