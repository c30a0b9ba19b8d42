#pragma once

#include "contacts/Channel.h"
#include "hub/TovikClient.h"
#include "hub/events/ContactEvents.h"
#include "hub/events/Event.h"
#include "hub/events/NoticeEvents.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"
#include "support/TestDeployment.h"
#include "testnet/WebServer.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace tovik::test {

// The channels of a search result; none for no event.
inline std::vector<std::shared_ptr<Channel>> channelsOf(const std::shared_ptr<const SearchResultEvent>& event) {
    std::vector<std::shared_ptr<Channel>> channels;
    if (!event) return channels;
    for (const auto& contact : event->contacts()) channels.push_back(std::dynamic_pointer_cast<Channel>(contact));
    return channels;
}

// The object an event carries; the empty value for no event.
template <class T>
T objectOf(const std::shared_ptr<const ObjectEvent>& event) {
    return event ? std::any_cast<T>(event->object()) : T();
}

// Every event the hub delivers, in order.
class DeliveredEvents : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override { events.add(event); }
    Recorder<std::shared_ptr<const Event>> events;
};

// A hub of "ann" whose deployment sends every web list and report to one plain
// testnet web server. The workers run on the test's thread: each blocks on its
// request as it does on the command thread.
class WebListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(web_.start());
        ASSERT_TRUE(useDeployment([&](nlohmann::json& deployment) {
            for (const char* host : {"contentServer", "channelSearchServer", "statisticsServer", "abuseReportServer",
                                     "reportsServer", "serviceAlertServer"})
                deployment["hosts"][host] = web_.authority();
        }));
        account_ = activateStoredAccount(std::make_shared<AccountEntry>("ann", "", false));
        hub_ = std::make_shared<TovikClient>("device-1");
        hub_->setUsername("ann");
        hub_->addListener(listener_);
    }

    // The events delivered so far of that type.
    std::vector<std::shared_ptr<const Event>> delivered(int type) {
        kit::RunLoop::main()->runUntilIdle();
        std::vector<std::shared_ptr<const Event>> found;
        for (const auto& event : listener_->events.values())
            if (event->type() == type) found.push_back(event);
        return found;
    }
    template <class T>
    std::shared_ptr<const T> last(int type) {
        const auto events = delivered(type);
        return events.empty() ? nullptr : std::dynamic_pointer_cast<const T>(events.back());
    }
    testnet::ServicePages& pages() { return web_.pages(); }

    testnet::WebServer web_;
    std::shared_ptr<AccountEntry> account_;
    std::shared_ptr<TovikClient> hub_;
    std::shared_ptr<DeliveredEvents> listener_ = std::make_shared<DeliveredEvents>();
};

}  // namespace tovik::test
