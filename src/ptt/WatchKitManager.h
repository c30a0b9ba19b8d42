#pragma once

#include "kit/watch/WatchSession.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Contact;
class ImageMessage;
class Profile;

// The phone side of the watch companion. Requests come in through
// handleWatchKitExtensionRequest() with a reply callback, on the main thread or a
// background task's thread; each "action" runs its handler, which answers with a
// dictionary, an empty reply, or not at all. Changes go out as pushes: notifyWatch()
// queues a dictionary and posts the notification "Tovik-Darwin", and the watch
// fetches the queue oldest first with "readLastDarwinNotify". Pushes older than
// 15 s are pruned, at most every 15 s, when a later push comes.
//
// One instance, made by the application shell at launch. The lock guards the push
// queue, its sequence number and the last pruning; handlers reach the hub, the
// contact list and the history through their own thread-safe operations. Any thread.
class WatchKitManager {
public:
    WatchKitManager();

    void handleWatchKitExtensionRequest(const nlohmann::json& request, const kit::WatchSession::Reply& reply);

    // The last watch request is less than 60 s old.
    bool isActive() const;
    // What the server was last told for the watch: 0 nothing yet, 1 sleep, 2 wake.
    int sleepWakeState() const { return sleepWakeState_; }
    void setSleepWakeState(int state) { sleepWakeState_ = state; }

    // Queues the push (a dictionary; anything else is ignored) with "ts" (now, seconds since 2001-01-01) and "DarwinCount"
    // (0 for the first push, then one more each) and posts the notification.
    void notifyWatch(const nlohmann::json& dictionary);
    // The pushes this service builds itself.
    void notifyWatchActiveContactChange();
    void notifyWatchToast(const std::string& text);
    void notifyWatchCallAlert(const std::string& alert, const std::string& title);
    // A picture message arrived: its guid, sender and channel.
    void notifyWatchImage(const std::shared_ptr<ImageMessage>& message);
    // The message state of the selected contact: 4 connecting, 3 sending (both
    // while the push-to-talk input is down), 2 receiving from the selected contact,
    // else 1.
    void onMessageStateChanged();

    // The sign-in state the watch shows: 0 signed out, 1 signing in, 2 signing out,
    // 3 signed in.
    static int getSignInState();
    // Pushes waiting for the watch, oldest first.
    std::vector<nlohmann::json> queuedPushes() const;

private:
    using Reply = kit::WatchSession::Reply;
    using Handler = void (WatchKitManager::*)(const nlohmann::json& request, const Reply& reply);
    struct Action {
        const char* name;
        Handler handler;
    };
    static const std::vector<Action>& actions();

    void getRecents(const nlohmann::json& request, const Reply& reply);
    void setActiveContact(const nlohmann::json& request, const Reply& reply);
    void setPttButtonState(const nlohmann::json& request, const Reply& reply);
    void getActiveContact(const nlohmann::json& request, const Reply& reply);
    void getActiveAccount(const nlohmann::json& request, const Reply& reply);
    void getContactDetails(const nlohmann::json& request, const Reply& reply);
    void getOnlineStatus(const nlohmann::json& request, const Reply& reply);
    void setOnlineStatus(const nlohmann::json& request, const Reply& reply);
    void readLastDarwinNotify(const nlohmann::json& request, const Reply& reply);
    void wakeUp(const nlohmann::json& request, const Reply& reply);
    void channelConnect(const nlohmann::json& request, const Reply& reply);
    void channelDisconnect(const nlohmann::json& request, const Reply& reply);
    void serverSleep(const nlohmann::json& request, const Reply& reply);
    void serverWake(const nlohmann::json& request, const Reply& reply);
    void sendAlert(const nlohmann::json& request, const Reply& reply);
    void replayLastMessage(const nlohmann::json& request, const Reply& reply);
    void getAccountImage(const nlohmann::json& request, const Reply& reply);
    void getContacts(const nlohmann::json& request, const Reply& reply);
    void getChannels(const nlohmann::json& request, const Reply& reply);
    void getHistory(const nlohmann::json& request, const Reply& reply);
    void getImageMessage(const nlohmann::json& request, const Reply& reply);

    // Clears solo mode, then applies the status (0, 1, 2 or 7) as the watch asked.
    void changeOnlineStatus(int64_t status);
    void setSolo(bool solo);
    // The profile picture as PNG for the watch, or nothing (see the picture rule in
    // the .cpp); saveInCache comes back NO when the watch should not keep it.
    std::optional<std::vector<uint8_t>> getImageData(const std::shared_ptr<Profile>& profile,
                                                     const std::string& contactName, int contactType, double size,
                                                     bool& saveInCache, double borderWidth);
    // Removes the queued pushes more than 15 s old.
    void checkReplies();

    mutable std::mutex mutex_;
    std::vector<nlohmann::json> arrayReplies_;
    int64_t darwinCount_ = 0;
    double lastReplyCheck_;
    std::atomic<int> sleepWakeState_{0};
    std::atomic<double> lastContact_;
};

}  // namespace tovik
