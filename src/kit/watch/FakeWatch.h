#pragma once

#include "kit/clock/Clock.h"
#include "kit/watch/WatchSession.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tovik::kit {

// A scripted watch for tests: it sends requests over the link (as CBOR, on the
// caller's thread), sees the notifications the phone posts, and reports "no reply"
// once a request's time-out has passed on the clock without an answer. Any thread.
class FakeWatch : public WatchBackend {
public:
    static constexpr double kReplyTimeoutSeconds = 10.0;

    // What became of one request.
    class Request {
    public:
        enum class Outcome { Waiting, Dictionary, Empty, NoReply };
        Outcome outcome() const;
        // The reply dictionary; null unless the outcome is Dictionary.
        nlohmann::json dictionary() const;

    private:
        friend class FakeWatch;
        mutable std::mutex mutex_;
        Outcome outcome_ = Outcome::Waiting;
        nlohmann::json dictionary_;
        Clock::TimerId timeout_{};
    };

    // A watch paired with the link as its backend.
    static std::shared_ptr<FakeWatch> pair();
    // Takes this watch off the link: no watch is paired any more.
    void unpair();

    // Sends the request; the outcome stays Waiting until the phone answers or the
    // time-out passes.
    std::shared_ptr<Request> send(const nlohmann::json& request, double timeoutSeconds = kReplyTimeoutSeconds);
    // Sends raw bytes as a request (for damaged requests); false when the link
    // dropped them.
    bool sendBytes(const std::vector<uint8_t>& bytes);
    // Sends the fetch request until it gets no dictionary back and answers the
    // dictionaries fetched, in the order they came.
    std::vector<nlohmann::json> fetchAll(const nlohmann::json& fetchRequest);

    void notificationPosted(const std::string& name) override;
    // The notifications seen, in order.
    std::vector<std::string> notifications() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> notifications_;
};

}  // namespace tovik::kit
