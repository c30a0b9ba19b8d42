// The control's ops of text alerts, locations and channel alert levels.
#include <memory>
#include <mutex>

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/User.h"
#include "control/ClientControl.h"
#include "control/ControlSessionOps.h"
#include "foundation/Text.h"
#include "history/HistoryEvents.h"
#include "hub/TovikClient.h"
#include "media/LocationHelper.h"

namespace tovik {

namespace {

using Reader = ControlLineReader;
using Reply = std::shared_ptr<ControlReply>;

// The screens take no longer alerts.
constexpr int64_t kLongestAlert = 140;
constexpr int kHighestAlertLevel = 3;
constexpr double kOutcomeGuardSeconds = 10;

// Answers the request with the outcome the hub reports. It keeps itself alive
// until then, as the hub holds its screens weakly.
class AlertOutcome : public HistoryCallAlertEventsDelegate,
                     public HistoryLocationEventsDelegate,
                     public std::enable_shared_from_this<AlertOutcome> {
public:
    explicit AlertOutcome(Reply reply) : reply_(std::move(reply)) {}
    std::shared_ptr<HistoryCallAlertEvents> alertEvents() {
        self_ = shared_from_this();
        auto events = std::make_shared<HistoryCallAlertEvents>();
        events->setDelegate(self_);
        return events;
    }
    std::shared_ptr<HistoryLocationEvents> locationEvents() {
        self_ = shared_from_this();
        auto events = std::make_shared<HistoryLocationEvents>();
        events->setDelegate(self_);
        return events;
    }
    void onSendAlertSucceeded(const std::shared_ptr<HistoryCallAlertEvents>&, int32_t recipients, bool) override {
        finish([&] { reply_->succeed({{"recipients", recipients}}); });
    }
    void onSendAlertFailed(const std::shared_ptr<HistoryCallAlertEvents>&, bool noRecipient, bool) override {
        finish([&] { reply_->fail(noRecipient ? "no recipient" : "the alert was not sent"); });
    }
    void onSendLocationSucceeded(const std::shared_ptr<HistoryLocationEvents>&) override {
        finish([&] { reply_->succeed(); });
    }
    void onSendLocationFailed(const std::shared_ptr<HistoryLocationEvents>&) override {
        finish([&] { reply_->fail("the location was not sent"); });
    }

private:
    template <class Answer>
    void finish(const Answer& answer) {
        answer();
        std::lock_guard lock(mutex_);
        self_.reset();
    }
    const Reply reply_;
    std::mutex mutex_;
    std::shared_ptr<AlertOutcome> self_;
};

// Takes the next fix of the location services, once, and sends it with its address.
class OneFix : public GeoLocationDelegate, public std::enable_shared_from_this<OneFix> {
public:
    OneFix(std::shared_ptr<TovikClient> hub, std::shared_ptr<User> user, std::shared_ptr<HistoryLocationEvents> events)
        : hub_(std::move(hub)), user_(std::move(user)), events_(std::move(events)) {}
    void onLocationUpdate(LocationHelper& helper, const std::shared_ptr<const GeoLocation>& location) override {
        const auto self = shared_from_this();
        helper.removeDelegate(self);
        if (std::exchange(taken_, true)) return;
        helper.reverseGeocodeGeoLocation(*location, [self, location](const std::optional<std::string>& address,
                                                                     const std::optional<std::string>&) {
            self->hub_->sendLocation(self->user_, location->latitude, location->longitude, address.value_or(""),
                                     location->accuracy, self->events_);
        });
    }

private:
    const std::shared_ptr<TovikClient> hub_;
    const std::shared_ptr<User> user_;
    const std::shared_ptr<HistoryLocationEvents> events_;
    bool taken_ = false;
};

}  // namespace

void ClientControl::addAlertOps() {
    reader_.addOp(
        "alert", signedInOnly(hub_, [this](const auto& request, const auto& reply) { sendAlert(request, reply); }),
        kOutcomeGuardSeconds);
    reader_.addOp(
        "location",
        signedInOnly(hub_, [this](const auto& request, const auto& reply) { sendLocation(request, reply); }),
        kOutcomeGuardSeconds);
    reader_.addOp(
        "alertlevel",
        signedInOnly(hub_, [this](const auto& request, const auto& reply) { alertLevel(request, reply); }),
        kOutcomeGuardSeconds);
}

void ClientControl::sendAlert(const nlohmann::json& request, const Reply& reply) {
    const auto text = Reader::text(request, "text").value_or("");
    if (request.contains("text") && !Reader::text(request, "text")) return reply->fail("\"text\" must be a text");
    if (text::utf16Length(text) > kLongestAlert) return reply->fail("\"text\" is longer than 140 characters");
    const auto user = Reader::text(request, "user");
    const auto channel = Reader::text(request, "channel");
    if (user.has_value() == channel.has_value()) return reply->fail("give either \"user\" or \"channel\"");
    const auto contacts = hub_->getContactList();
    if (user) {
        const auto contact = contacts->getUser(*user);
        if (!contact) return reply->fail("no such user");
        hub_->sendUserAlert(contact, text, std::make_shared<AlertOutcome>(reply)->alertEvents(), false);
        return;
    }
    const auto found = contacts->getChannel(*channel);
    if (!found) return reply->fail("no such channel");
    const auto level = request.contains("level") ? Reader::integer(request, "level") : std::optional<int64_t>(1);
    if (!level || *level < 1 || *level > kHighestAlertLevel) return reply->fail("\"level\" must be 1 to 3");
    // A channel alert's success shows as its toast and comes back to nobody, so the
    // request is answered now: an outcome kept alive for it would never be let go.
    hub_->sendChannelAlert(found, text, static_cast<int>(*level), nullptr);
    reply->succeed();
}

void ClientControl::sendLocation(const nlohmann::json& request, const Reply& reply) {
    const auto name = Reader::text(request, "user");
    if (!name) return reply->fail("\"user\" must be a text");
    const auto user = hub_->getContactList()->getUser(*name);
    if (!user) return reply->fail("no such user");
    const auto& helper = LocationHelper::get();
    if (!helper->locationServicesEnabled()) return reply->fail("location services are off");
    const auto fix = std::make_shared<OneFix>(hub_, user, std::make_shared<AlertOutcome>(reply)->locationEvents());
    helper->addDelegate(fix);
    helper->startTracking();
}

void ClientControl::alertLevel(const nlohmann::json& request, const Reply& reply) {
    const auto name = Reader::text(request, "channel");
    if (!name) return reply->fail("\"channel\" must be a text");
    const auto channel = hub_->getContactList()->getChannel(*name);
    if (!channel) return reply->fail("no such channel");
    if (!request.contains("level")) {
        // A failed read runs no block: the guard answers then.
        hub_->getChannelAlerts(*name, [reply, channel] { reply->succeed({{"level", channel->getAlerts()}}); });
        return;
    }
    const auto level = Reader::integer(request, "level");
    if (!level || *level < 0 || *level > kHighestAlertLevel) return reply->fail("\"level\" must be 0 to 3");
    hub_->setChannelAlerts(
        *name, static_cast<int>(*level), [reply, level] { reply->succeed({{"level", *level}}); },
        [reply] { reply->fail("the level was not set"); });
}

}  // namespace tovik
