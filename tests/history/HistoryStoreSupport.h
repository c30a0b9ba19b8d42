/*
 * Shared helpers for tests of the history store: a delegate that records what the store tells its
 * owner, a wrapper that opens, feeds and stops a store, and makers of sample entries. The store
 * reports from a thread of its own, so the recording callbacks write under a lock and a test looks
 * through read() or waitFor(). The usual course is to open the wrapper, queue entries, wait for
 * the recorded change, and stop the store before another one opens the same folder.
 */
#pragma once

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "support/Eventually.h"
#include "history/History.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryItemAlert.h"
#include "history/HistoryItemAudioOut.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "kit/ThreadName.h"

namespace tovik::test {

// The histories' base folder of the test.
inline std::string historyBase() { return (std::filesystem::path(std::getenv("TOVIK_HOME")) / "histories").string(); }

// What a store told its owner, safe to read from the test's thread.
class RecordingHistoryDelegate : public HistoryDelegate {
public:
    struct Change {
        Items added, deleted, changed;
        std::string thread;
    };

    void onHistoryLoadingStarting(History&) override { note([&] { ++starting; }); }
    void onHistoryLoadingCompleted(History&) override { note([&] { ++completed; }); }
    void onHistoryChanged(History&, const Items& added, const Items& deleted, const Items& changed) override {
        // The thread's name is taken inside the callback, so it is that of the thread the store
        // reports on.
        note([&] { changes.push_back({added, deleted, changed, kit::currentThreadName()}); });
    }
    void onHistoryItemsRewritten(History&, const Items& items) override {
        note([&] { rewritten.insert(rewritten.end(), items.begin(), items.end()); });
    }
    void onHistoryClosed(History&) override { note([&] { ++closed; }); }
    void onHistoryRetry(History&, const std::shared_ptr<HistoryItem>& item) override {
        note([&] { retried.push_back(item); });
    }
    void onHistoryPendingItemsLoaded(History&, const Items& pending) override {
        note([&] { pendingLoads.push_back(pending); });
    }
    void onHistoryResend(History&, const std::shared_ptr<HistoryItem>& item) override {
        note([&] { resent.push_back(item); });
    }
    // Answers with the contact the entry carries; no contact list is consulted.
    std::shared_ptr<Contact> onHistoryFindContact(const std::shared_ptr<HistoryItem>& item) override {
        return item ? item->getContact() : nullptr;
    }

    // Runs fn under the lock and returns its result by value, so a list comes back as a copy that
    // later callbacks do not touch. fn must not call read() or waitFor() itself, as the mutex is
    // not recursive.
    template <class Read>
    auto read(Read fn) {
        std::lock_guard guard(mutex_);
        return fn();
    }
    // Takes the lock anew for each look, so that callbacks get through in between.
    bool waitFor(const std::function<bool()>& done) {
        return eventually([&] { return read(done); });
    }

    int starting = 0, completed = 0, closed = 0;
    std::vector<Change> changes;
    Items rewritten;
    Items retried, resent;
    std::vector<Items> pendingLoads;

private:
    template <class Fn>
    void note(Fn fn) {
        std::lock_guard guard(mutex_);
        fn();
    }
    std::mutex mutex_;
};

// A loaded store of the user, with its delegate.
struct OpenHistory {
    std::shared_ptr<RecordingHistoryDelegate> delegate = std::make_shared<RecordingHistoryDelegate>();
    std::shared_ptr<History> history;

    explicit OpenHistory(const std::string& user, bool load = true) {
        Tovik::getClient()->makeClientQueue();
        history = std::make_shared<History>(historyBase(), user, std::string(), false, true, delegate);
        // The parameter hides the method of the same name, hence this->.
        if (load) this->load();
    }
    // With limits per kind that no test of the store reaches.
    void load() {
        history->load(0, 1000, 1000, 1000, 1000, nullptr);
        // Compares with 1, so it fits one load per object. A load that could not open the store
        // completes too; a test that cares asks isOpened().
        delegate->waitFor([&] { return delegate->completed == 1; });
    }
    void queue(const std::vector<std::shared_ptr<HistoryItem>>& entries) {
        // The whole batch is in the queue before the store is told of it, once.
        for (const auto& entry : entries) history->storeItems().add(entry);
        history->handleActivity();
    }
    size_t changeCount() {
        return delegate->read([&] { return delegate->changes.size(); });
    }
    // Stops the store and waits until its pump has closed the files.
    void stopAndWait() {
        std::weak_ptr<History> pumped = history;
        history->stop(true);
        // The test's own reference has to go, or the weak pointer would not expire. From here on
        // history is null and the object can't be used for another store call.
        history.reset();
        eventually([&] { return pumped.expired(); });
    }
};

// An incoming alert for the contact pal; the letter is repeated to make an id of 32 characters.
inline std::shared_ptr<HistoryItemAlert> alertAt(double time, char id) {
    return HistoryItemAlert::initWithTimestamp(time, std::string(32, id), true, std::string("pal"), false,
                                               std::string("hi"), 0, nullptr, false);
}

// A sent voice message of `packets` packets of `packetSize` bytes, each filled with its index.
inline std::shared_ptr<HistoryItemAudioOut> voiceAt(double time, const std::string& id, int packets,
                                                    size_t packetSize = 10) {
    auto item = std::make_shared<HistoryItemAudioOut>();
    item->setItemId(id);
    item->setTimestamp(time);
    item->setTo(std::make_shared<HistoryContact>(std::string("pal"), std::string()));
    auto queue = std::make_shared<AudioPacketQueue>();
    // The fill byte tells a packet that is missing or out of place; it repeats after 256 packets.
    for (int i = 0; i < packets; ++i) queue->add(std::vector<uint8_t>(packetSize, uint8_t(i)));
    // The single byte beside the packets counts in the stored size, which comes to 4 + 1 + packets
    // * (4 + packetSize).
    item->setData(std::string("opus"), std::vector<uint8_t>{0xAA}, queue, 20);
    return item;
}

}  // namespace tovik::test
