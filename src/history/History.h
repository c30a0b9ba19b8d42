#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Queue.h"
#include "foundation/Signaler.h"
#include "history/HistoryTable.h"

namespace tovik {

class AccountEntry;
class ChannelUser;
class Contact;
class HistoryAudioEvents;
class HistoryCommand;
class HistoryDataStorage;
class HistoryDelegate;
class HistoryItem;
class HistoryItemAudio;
class HistoryItemMedia;
class HistoryPumpThread;
class HistorySnapshot;

// The message history of one account: its entries in time order, its folder with
// the database and the voice ring file, and its own pump thread, which alone writes
// both. Other threads queue entries and commands and wake the pump; the pump
// stores them in cycles: ring writes first, each synced, then the cycle's rows in
// one transaction, so a row never points at audio that is not on disk.
//
// A store is loaded once and stopped once; stop lets the pump store what is still
// queued in a last cycle before it closes the files. The store must be owned by a
// shared_ptr when it is loaded: the pump keeps it alive until it has ended.
//
// Lock order: storeItems, then items, then updateItems or updateAddItems; the
// running lock and the action signal's lock are each taken alone.
class History : public std::enable_shared_from_this<History> {
public:
    using Items = Queue<std::shared_ptr<HistoryItem>>;
    using Completion = std::function<void()>;

    // A store without an account: it never opens (what stand-ins derive from).
    History();
    History(const std::optional<std::string>& path, std::optional<std::string> username,
            std::optional<std::string> network, bool offline, bool locations,
            std::weak_ptr<HistoryDelegate> delegate = {});
    virtual ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // ---- Identity and paths ---------------------------------------------------------
    static std::string createUsernameHash(const std::optional<std::string>& username,
                                          const std::optional<std::string>& network);
    bool isSameUser(const std::optional<std::string>& username, const std::optional<std::string>& network,
                    bool offline) const;
    // The account's history folder under the histories' folder, without the closing
    // "/"; nothing without an account or user name.
    static std::optional<std::string> getHistoryPathForAccount(const AccountEntry* account);
    // The size of an account's ring file under the base path; 0 when it holds no
    // more than its header.
    static int32_t getHistoryDataSizeForUser(const std::optional<std::string>& username,
                                             const std::optional<std::string>& network,
                                             const std::optional<std::string>& path);
    // Clamped into 1 to 100,000.
    static int32_t normalizeHistorySize(int32_t size);
    const std::optional<std::string>& storagePath() const { return storagePath_; }
    const std::string& usernameHash() const { return usernameHash_; }

    // ---- Lifecycle ------------------------------------------------------------------
    // With the history sizes of the configuration.
    void load(Completion complete = {});
    // Starts the pump, which reads the database and then stores what is queued.
    // The voice size is not used: the ring file's size is fixed.
    void load(int32_t maxVoiceSize, int32_t maxImageSize, int32_t maxAlertSize, int32_t maxAdminSize,
              int32_t maxLocationSize, Completion complete);
    // Stops accepting commands (queued ones are cancelled and answered) and ends the
    // pump after a last cycle that stores what is queued. Does not wait for it.
    void stop(bool valid);
    // Stops an open store and deletes the account's rows and ring file.
    void clear();
    bool isOpened() const;
    virtual bool isLoading() const { return loading_; }

    // ---- Work hand-off --------------------------------------------------------------
    Items& items() { return items_; }
    Items& storeItems() { return storeItems_; }
    Items& updateItems() { return updateItems_; }
    Items& updateAddItems() { return updateAddItems_; }
    // Wakes the pump; called after queueing, with the list's lock released.
    void handleActivity();
    // The server-clock date new entries are stamped with.
    static double datestamp();

    // Queues reading the entry's stored audio, answered through the record on the
    // pump thread. A store that does not run cancels it at once: NO.
    virtual bool readAudioMessage(const std::shared_ptr<HistoryItemAudio>& item,
                                  const std::shared_ptr<HistoryAudioEvents>& events);
    // NO when the item is missing or already in that state; otherwise sets the read
    // flag, queues its row to be rewritten and answers YES.
    virtual bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>& item, bool isRead);

    // ---- Outgoing entries ------------------------------------------------------------
    // A new history item id: 32 hexadecimal characters from a fresh UUID.
    static std::string generateId();
    // Queues a sent voice entry (and its packets) for storing; returns at once.
    virtual void addAudioOut(const std::shared_ptr<HistoryItemAudio>& item);
    // Sets the entry's delivery status and time when the status differs, and
    // queues its row to be rewritten.
    virtual void setMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time);
    // Hands an outgoing entry back for a later send: unless it was removed, its
    // status returns to Recorded and a retry is counted when asked (an entry past
    // its kind's retries is given up as Failed).
    virtual void messageResend(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount, bool delay);

    // Queue an incoming entry: the user was blocked on (for the seconds; -1 without
    // a limit), or kicked from, the channel by the actor.
    virtual void addBlockIn(const std::string& message, const std::string& channel,
                            const std::shared_ptr<ChannelUser>& blocker, const std::string& blockedUser,
                            int64_t duration);
    virtual void addKickedIn(const std::string& message, const std::string& channel,
                             const std::shared_ptr<ChannelUser>& kicker, const std::string& kickedUser);

    // ---- Queries --------------------------------------------------------------------
    // The newest `count` entries of the contact (HistoryItem::matchContact), newest
    // first, with how many match; of every entry for no contact. Nothing when the
    // count is below 1. Any thread.
    virtual std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>& contact, int count);

    // The entry's chunks as stored in the ring, chunk headers included, on the
    // caller's thread; nothing without an entry.
    std::optional<std::vector<uint8_t>> getHistoryData(const std::shared_ptr<HistoryItem>& item);

    // ---- Picture entries (least form: kept in memory) ---------------------------------
    void addMediaItem(const std::shared_ptr<HistoryItemMedia>& item);
    // The newest picture entry with the id, or nullptr.
    std::shared_ptr<HistoryItemMedia> getMediaMessageUsingGuid(const std::string& guid) const;
    // Stores the record's progress into its entry; NO when there is none.
    bool updateMediaItemFlags(const std::string& guid, int32_t flags, int32_t retries, const std::string& vid);

private:
    struct Cycle {
        std::vector<std::shared_ptr<HistoryItem>> added, deleted, changed, updated;
        size_t deletedRowsQueued = 0;  // deleted entries whose row deletion is queued
    };
    // Row work of cycles whose writes did not reach the database, tried again.
    struct PendingRows {
        std::vector<std::shared_ptr<HistoryItem>> adds, updates;
        std::vector<std::string> deletes;
    };

    void pump(std::shared_ptr<HistoryDataStorage> storage, Completion complete);
    void deserializeDb();
    // One cycle; the last one, after stop, ignores the exit signal so that it
    // stores what is queued.
    void process(Cycle& cycle, HistoryDataStorage& storage, bool last);
    void runCommands(HistoryDataStorage& storage, std::vector<std::shared_ptr<HistoryItem>>& deleted);
    void store(Cycle& cycle, HistoryDataStorage& storage, bool last);
    // Takes the entries whose audio the message about to be written will overwrite
    // out of the list and deletes their rows first, so that no row is left pointing
    // at overwritten audio, whenever the process ends.
    void removeOverwritten(const std::shared_ptr<HistoryItemAudio>& audio, int64_t start, int64_t size,
                           Cycle& cycle);
    void queueDeletedRows(Cycle& cycle);
    void update(Items& source, std::vector<std::shared_ptr<HistoryItem>>& output, bool last);
    // Writes the pending row work in one transaction; what failed stays pending.
    void writeRows();
    void serialize(HistoryDataStorage& storage);
    std::shared_ptr<HistoryDelegate> delegate() const { return delegate_.lock(); }

    const std::optional<std::string> username_;
    const std::optional<std::string> network_;
    const bool offline_ = false;
    const std::weak_ptr<HistoryDelegate> delegate_;
    std::string usernameHash_;
    std::optional<std::string> storagePath_;
    HistoryTable table_;

    Items items_;
    Items storeItems_;
    Items updateItems_;
    Items updateAddItems_;

    std::recursive_mutex runningLock_;  // guards running_, commandItems_ and the start and stop steps
    bool running_ = false;
    std::vector<std::shared_ptr<HistoryCommand>> commandItems_;
    Signaler actionSignal_;
    Signaler exitSignal_;

    mutable std::mutex storageMutex_;
    std::shared_ptr<HistoryDataStorage> audioStorage_;
    std::unique_ptr<HistoryPumpThread> pumpThread_;

    mutable std::mutex mediaMutex_;
    std::vector<std::shared_ptr<HistoryItemMedia>> mediaItems_;  // under mediaMutex_, oldest first
    std::atomic<bool> loading_{false};
    bool serializeNeeded_ = false;  // pump thread only
    double flushDeadline_ = 0;      // pump thread only
    PendingRows pendingRows_;       // pump thread only
};

}  // namespace tovik
