#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "contacts/Contact.h"
#include "history/History.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAlert.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/events/Event.h"
#include "hub/events/MessageEvents.h"
#include "ui/history/HistoryExViewController.h"
#include "ui/talk/TalkWithBobFixture.h"

namespace tovik::test {

// Counts the new entries the store's change reports tell, as they reach the screens.
class HistoryChanges : public EventListener {
public:
    void onEvent(const std::shared_ptr<const Event>& event) override {
        if (event->type() != EVENT_HISTORY_CHANGED) return;
        if (const auto* change = dynamic_cast<const HistoryChangedEvent*>(event.get())) added += change->added().size();
    }
    size_t added = 0;
};

// alice signed in with bob, her history of bob kept by the real store; the history
// screen of bob pushed over her talk screen when a test opens it.
class HistoryScreenFixture : public TalkWithBobFixture {
protected:
    void SetUp() override {
        TalkWithBobFixture::SetUp();
        if (HasFatalFailure()) return;
        // History kept, and the account's store open as the application opens it at launch.
        (*TovikConfig::get()->getConfig())[TovikConfigKeys::cShistory()] = true;
        Tovik::getClient()->checkHistory(true, nullptr);
        ASSERT_NE(store(), nullptr);
        Tovik::getClient()->addListener(changes);
    }
    void TearDown() override { Tovik::getClient()->removeListener(changes); }

    std::shared_ptr<History> store() const { return Tovik::getClient()->getHistory(); }
    // What the store holds for the contact, newest first.
    std::vector<std::shared_ptr<HistoryItem>> stored(const std::shared_ptr<Contact>& contact) const {
        const auto snapshot = store()->getMessages(contact, HistoryExViewController::kNoLimit);
        return snapshot && snapshot->items() ? snapshot->items()->queue() : std::vector<std::shared_ptr<HistoryItem>>{};
    }
    // Makes the adds, then waits until the store has reported that many new entries:
    // a report that came after a screen opened would reload its rows under the test.
    void addAndAwaitReports(size_t entries, const std::function<void()>& adds) {
        const size_t before = changes->added;
        adds();
        EXPECT_TRUE(until([&] { return changes->added >= before + entries; }))
            << "the store reports " << entries << " new entries";
    }
    // A text alert from the contact at the time; waits until the store and the
    // screens have it.
    std::shared_ptr<HistoryItem> receiveAlert(const std::string& text, double timestamp,
                                              const std::shared_ptr<Contact>& from) {
        std::shared_ptr<HistoryItem> entry;
        addAndAwaitReports(1, [&] {
            entry = store()->addAlertIn(text, from, timestamp, std::nullopt, std::nullopt, 0, nullptr, 0);
        });
        return entry;
    }
    void receiveAlerts(int count, double firstTimestamp) {
        for (int i = 0; i < count; ++i) receiveAlert("alert " + std::to_string(i), firstTimestamp + i, bob);
    }
    void open() {
        screen = HistoryExViewController::initWithContact(bob);
        stack->pushViewController(screen, false);
        ui.pump();
        // The bus hands a report to its listeners in the order they registered: counted
        // after the screen's, a report that addAndAwaitReports() sees counted has reached it.
        Tovik::getClient()->removeListener(changes);
        Tovik::getClient()->addListener(changes);
    }
    // The second, whole load of the opening.
    void openFully() {
        open();
        ui.advance(HistoryExViewController::kPreloadSeconds);
    }
    size_t rows() const { return screen->arrayItems().size(); }

    std::shared_ptr<HistoryChanges> changes = std::make_shared<HistoryChanges>();
    std::shared_ptr<HistoryExViewController> screen;
};

}  // namespace tovik::test
