#pragma once

#include "HistoryOpsSupport.h"
#include "config/TovikConfig.h"
#include "foundation/SystemHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "kit/runloop/RunLoop.h"
#include "signin/AccountManager.h"
#include "support/Recorder.h"
#include "support/StoredAccount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace tovik::test {

// The singleton hub with history on, its client queue and an event listener.
class HubHistory : public ::testing::Test {
protected:
    // The type of every event the hub delivers; a count first runs what the main loop holds.
    class EventTypes : public EventListener {
    public:
        void onEvent(const std::shared_ptr<const Event>& event) override { types.add(event->type()); }
        int count(int type) {
            kit::RunLoop::main()->runUntilIdle();
            int n = 0;
            for (int seen : types.values()) n += seen == type;
            return n;
        }
        test::Recorder<int> types;
    };

    void SetUp() override {
        (*TovikConfig::get()->getConfig())["history"] = true;
        hub_->makeClientQueue();
        hub_->addListener(events_);
    }
    void TearDown() override {
        hub_->closeHistory();
        drain();
    }
    // Waits until the client queue has run what was queued before.
    void drain() {
        for (int round = 0; round < 3; ++round) {
            auto done = std::make_shared<std::promise<void>>();
            auto future = done->get_future();
            hub_->runOnClientQueue([done] { done->set_value(); });
            ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        }
    }
    void activate(const std::string& user) {
        test::activateStoredAccount(std::make_shared<AccountEntry>(user, std::string(), false));
        hub_->setUsername(user);
    }
    // Stores the entries in the account's history, as an earlier run left them.
    static void storeFor(const std::string& user, const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        test::OpenHistory open(user, false);
        open.history = std::make_shared<History>(SystemHelper::getHistoryPath(), user, std::string(), false, true,
                                                 open.delegate);
        open.load();
        open.queue(entries);
        test::eventually([&] { return open.history->items().size() == int64_t(entries.size()); });
        open.stopAndWait();
    }
    static int64_t storedCount(const std::string& user) {
        test::OpenHistory open(user, false);
        open.history = std::make_shared<History>(SystemHelper::getHistoryPath(), user, std::string(), false, true,
                                                 open.delegate);
        open.load();
        const int64_t count = open.history->items().size();
        open.stopAndWait();
        return count;
    }
    static std::shared_ptr<HistoryItemAlert> waitingAlert(double time) {
        auto alert = HistoryItemAlert::initWithTimestamp(time, History::generateId(), false, std::string("pal"), false,
                                                         std::string("hi"), 0, nullptr, false);
        alert->setStatus(DeliveryStatus::None, time);
        return alert;
    }

    std::shared_ptr<TovikClient> hub_ = Tovik::getClient();
    std::shared_ptr<EventTypes> events_ = std::make_shared<EventTypes>();
};

}  // namespace tovik::test
