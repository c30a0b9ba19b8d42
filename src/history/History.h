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
#include "kit/Wakeup.h"

namespace tovik {

class AccountEntry;
class ChannelUser;
class Contact;
class HistoryAudioEvents;
class HistoryCommand;
class HistoryDataStorage;
class HistoryDelegate;
class HistoryItem;
class HistoryItemAlert;
class HistoryItemAudio;
class HistoryItemLocation;
class HistoryItemMedia;
class HistoryPumpThread;
class HistorySnapshot;
class ImageMessage;
class RetryItem;
namespace kit {
class RunLoopTimer;
}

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
// running lock and the action signal's lock are each taken alone. The retry list
// lives under the items lock.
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
    // more than its header. Sizes are 64-bit: storage may pass 2 GiB.
    static int64_t getHistoryDataSizeForUser(const std::optional<std::string>& username,
                                             const std::optional<std::string>& network,
                                             const std::optional<std::string>& path);
    // The ring files of every stored account under the histories' folder.
    static int64_t getHistoryDataSizeForAllUsers();
    // The bytes in the open history's media folder; 0 without one.
    static int64_t getMediaSizeForCurrentUser();
    // The bytes in every stored account's media folder.
    static int64_t getMediaSizeForAllUsers();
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
    // After stop(): waits until the pump has stored its last cycle and closed the
    // files. Returns at once for a store that never ran and on the pump itself.
    void waitUntilStopped();
    // Stops an open store and deletes the account's rows and ring file.
    void clear();
    bool isOpened() const;
    virtual bool isLoading() const { return loading_; }
    // The store's own object lock, which its owner takes around replacing or
    // clearing it.
    std::recursive_mutex& objectLock() { return objectLock_; }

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

    // ---- Adding (HistoryAdd.cpp; any thread) -------------------------------------------
    // Each builds its entry, queues it for the pump and returns at once; the pump
    // files it. A moderation add without a channel name stores nothing. Outgoing
    // moderation and conversation entries are authored by the active account.
    virtual void addBlockIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                    std::shared_ptr<ChannelUser> blocker, const std::optional<std::string>& blockedUser,
                    double duration);
    void addBlockOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                     const std::optional<std::string>& blockedUser, double duration);
    void addUnblockIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                      std::shared_ptr<ChannelUser> unblocker, const std::optional<std::string>& unblockedUser);
    void addUnblockOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                       const std::optional<std::string>& unblockedUser);
    void addMuteIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                   std::shared_ptr<ChannelUser> muter, const std::optional<std::string>& mutedUser, double duration);
    void addMuteOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                    const std::optional<std::string>& mutedUser, double duration);
    void addUnMuteIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                     std::shared_ptr<ChannelUser> unMuter, const std::optional<std::string>& mutedUser);
    void addUnMuteOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                      const std::optional<std::string>& unMutedUser);
    virtual void addKickedIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                     std::shared_ptr<ChannelUser> kicker, const std::optional<std::string>& kickedUser);
    void addKickedOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                      const std::optional<std::string>& kickedUser);
    void addAddModeratorIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                           std::shared_ptr<ChannelUser> owner, const std::optional<std::string>& promotedUser);
    void addAddModeratorOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                            const std::optional<std::string>& userPromoted);
    void addRemoveModeratorIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                              std::shared_ptr<ChannelUser> owner, const std::optional<std::string>& demotedUser);
    void addRemoveModeratorOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                               const std::optional<std::string>& userDemoted);
    void addAddTrustedIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                         std::shared_ptr<ChannelUser> moderator, const std::optional<std::string>& trustedUser);
    void addAddTrustedOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                          const std::optional<std::string>& userTrusted);
    void addRemoveTrustIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                          std::shared_ptr<ChannelUser> moderator, const std::optional<std::string>& unTrustedUser);
    void addRemoveTrustOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                           const std::optional<std::string>& userUnTrusted);
    void addAddAdminIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                       std::shared_ptr<ChannelUser> owner, const std::optional<std::string>& promotedUser);
    void addAddAdminOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                        const std::optional<std::string>& userPromoted);
    void addRemoveAdminIn(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                          std::shared_ptr<ChannelUser> owner, const std::optional<std::string>& demotedUser);
    void addRemoveAdminOut(const std::optional<std::string>& message, const std::optional<std::string>& channel,
                           const std::optional<std::string>& userDemoted);
    // A nil time stamp stands for now.
    void addConversationInviteIn(const std::optional<std::string>& conversationId,
                                 const std::optional<std::string>& invitedUsers, std::shared_ptr<ChannelUser> author,
                                 std::optional<double> timestamp);
    void addConversationInviteOut(const std::optional<std::string>& conversationId,
                                  const std::optional<std::string>& invitedUsers);
    void addConversationRenameIn(const std::optional<std::string>& conversationId,
                                 const std::optional<std::string>& conversationName,
                                 std::shared_ptr<ChannelUser> author);
    void addConversationRenameOut(const std::optional<std::string>& conversationId,
                                  const std::optional<std::string>& conversationName);
    void addConversationLeave(const std::optional<std::string>& conversationId, std::shared_ptr<ChannelUser> user);
    // The new entry; nullptr and nothing stored without a contact.
    std::shared_ptr<HistoryItemAlert> addAlertOut(const std::optional<std::string>& text,
                                                  const std::shared_ptr<Contact>& contact, double timestamp,
                                                  bool live, const std::optional<std::string>& voteId,
                                                  int32_t level, std::shared_ptr<ChannelUser> author,
                                                  int32_t recipients, bool sendingLocation);
    std::shared_ptr<HistoryItemAlert> addAlertIn(const std::optional<std::string>& text,
                                                 const std::shared_ptr<Contact>& contact, double timestamp,
                                                 const std::optional<std::string>& serverId,
                                                 const std::optional<std::string>& voteId, int32_t level,
                                                 std::shared_ptr<ChannelUser> author, int32_t recipients);
    std::shared_ptr<HistoryItemLocation> addLocationOut(int64_t timestamp, bool live,
                                                        const std::shared_ptr<Contact>& contact, double latitude,
                                                        double longitude,
                                                        const std::optional<std::string>& reverseGeocodedLocation,
                                                        double accuracy);
    std::shared_ptr<HistoryItemLocation> addLocationIn(int64_t timestamp, const std::optional<std::string>& serverId,
                                                       const std::shared_ptr<Contact>& contact,
                                                       std::shared_ptr<ChannelUser> author, double latitude,
                                                       double longitude,
                                                       const std::optional<std::string>& reverseGeocodedLocation,
                                                       double accuracy);
    // A picture whose guid is already stored (as entry or still queued) is not
    // added again. The media folder is pruned when it passes its limit.
    void addImageMessageOut(const std::shared_ptr<ImageMessage>& message, bool live);
    // The new entry's id; nothing for a picture already stored.
    std::optional<std::string> addImageMessageIn(const std::shared_ptr<ImageMessage>& message);
    virtual void addAudioOut(const std::shared_ptr<HistoryItem>& item);
    void addAudioIn(const std::shared_ptr<HistoryItem>& item);
    static std::string generateId();
    // The media folder of this store ("<folder>media"); nothing without a folder.
    std::optional<std::string> getHistoryMediaPath() const;
    // The number of items in the media folder; 0 without one.
    int64_t mediaFileCount() const;

    // ---- Queries and updates (HistoryQueries.cpp; any thread) ---------------------------
    // Queues the entry's row to be rewritten; becameVisible reports it as added.
    void updateMessage(const std::shared_ptr<HistoryItem>& item, bool becameVisible);
    // The newest `count` entries of the contact (HistoryItem::matchContact), newest
    // first, with how many match; of every entry for no contact. Nothing when the
    // count is below 1.
    virtual std::shared_ptr<HistorySnapshot> getMessages(const std::shared_ptr<Contact>& contact, int count);
    // Of the newest `count` entries, those of the kind; codes without a predicate
    // (64, 128, 0x10000, 0x20000 among them) match nothing.
    std::shared_ptr<HistorySnapshot> getMessagesByType(int32_t type, int count);
    // Pictures that failed or carry no flags and have at most 9 retries, newest first.
    std::shared_ptr<HistorySnapshot> getUndeliveredMediaSnapshot();
    // Those pictures as messages linked to their contacts; without a contact, the
    // pictures whose contact is gone are given up (10 retries).
    std::vector<std::shared_ptr<ImageMessage>> getUndeliveredMediaMessagesFor(const std::shared_ptr<Contact>& contact);
    int32_t getUndeliveredImageMessageCountFor(const std::shared_ptr<Contact>& contact);

    // The entry of that id, filed or still waiting to be filed.
    std::shared_ptr<HistoryItem> getHistoryItemUsingId(const std::optional<std::string>& historyId);
    // The first picture or voice entry with that vote id.
    std::shared_ptr<HistoryItem> getHistoryItemUsingVid(const std::optional<std::string>& vid);
    std::shared_ptr<HistoryItemMedia> getMediaMessageUsingGuid(const std::optional<std::string>& guid);
    std::shared_ptr<HistoryItemMedia> getMediaMessageUsingGuid(const std::optional<std::string>& guid,
                                                               const std::shared_ptr<Contact>& contact);
    // The direction flags of the alert and location finds play no part in the match.
    std::shared_ptr<HistoryItemAlert> findUserAlertMessageByServerId(const std::optional<std::string>& contactName,
                                                                     const std::optional<std::string>& serverId,
                                                                     bool incoming);
    std::shared_ptr<HistoryItemAlert> findChannelAlertMessageByServerId(
        const std::optional<std::string>& contactName, const std::optional<std::string>& serverId, bool incoming);
    std::shared_ptr<HistoryItemLocation> findLocationMessageByServerId(const std::optional<std::string>& contactName,
                                                                       const std::optional<std::string>& serverId,
                                                                       bool incoming);
    std::shared_ptr<HistoryItemAudio> findAudioMessageByServerId(const std::optional<std::string>& serverId,
                                                                 bool incoming);
    // The entry with exactly that id and time stamp (seconds since 1970).
    std::shared_ptr<HistoryItem> findMessage(const std::optional<std::string>& historyId, double timestamp);
    // The user's newest picture on the channel when no later voice message of that
    // user follows it; nothing otherwise.
    std::shared_ptr<HistoryItemMedia> getChannelImageMessageIfLast(const std::shared_ptr<Contact>& channel,
                                                                   const std::string& user);

    // NO when the item is missing or already in that state; otherwise sets the read
    // flag, queues its row to be rewritten and answers YES.
    virtual bool setMessageHistoryItemRead(const std::shared_ptr<HistoryItem>& item, bool isRead);
    bool setMessageRead(const std::optional<std::string>& historyId, bool isRead);
    // Always YES; a changed status is stored with its time.
    virtual bool setMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time);
    // The sender's own outcome of an entry: stored like setMessageStatus unless it
    // would move the status back (HistoryItem::advanceStatus), also when the
    // recipient's receipt comes on another thread meanwhile. Answers whether it changed.
    virtual bool advanceMessageStatus(const std::shared_ptr<HistoryItem>& item, int32_t status, double time);
    // YES when a picture or voice entry took the counts; otherwise the vote list's
    // record of the vid does, made when there is none.
    bool updateHistoryItemVoteActivity(const std::optional<std::string>& vid, int32_t likes, int32_t unlikes,
                                       int32_t time, const std::string& action);
    static int32_t voteActionToState(const std::string& action);
    static int32_t getHvaFromItem(const std::shared_ptr<HistoryItem>& item);
    static std::string getVidFromItem(const std::shared_ptr<HistoryItem>& item);
    static std::string getContactFromItem(const std::shared_ptr<HistoryItem>& item);
    static int32_t getLikeCountFromItem(const std::shared_ptr<HistoryItem>& item);
    static int32_t getUnlikeCountFromItem(const std::shared_ptr<HistoryItem>& item);
    static bool isAudio(const std::shared_ptr<HistoryItem>& item);
    void updateHistoryItemLocation(const std::shared_ptr<HistoryItemLocation>& item, double latitude,
                                   double longitude, const std::optional<std::string>& reverseGeocodedLocation,
                                   double accuracy);
    bool updateMediaItemFlags(const std::optional<std::string>& guid, int32_t flags, int32_t retries,
                              const std::optional<std::string>& vid);
    // The record's own flags, retries and id, read under the items' lock, so the
    // last of two mirrors of one record stores its latest flags. The entry's copy
    // of the record takes them, never the record itself: a snapshot written back
    // would undo a flag another thread set meanwhile.
    bool updateMediaItemFlags(const ImageMessage& message);
    bool updateMediaItemDetails(const std::shared_ptr<ImageMessage>& message);
    // Deletes this very entry (row and picture files at once); the delegate is not told.
    bool deleteMessage(const std::shared_ptr<HistoryItem>& item);
    // Every entry of the contact; of the whole history for none.
    void deleteHistory(const std::shared_ptr<Contact>& contact);

    // ---- Limits and media pruning (HistoryLimits.cpp) -----------------------------------
    // The 10 oldest pictures with their files.
    void removeOldestMediaFiles();
    // Every picture, and the media folder emptied.
    void removeMediaFiles();
    // Each counted group's entries filed since the history was opened, less those
    // removed since; the entries loaded from the database are not counted.
    struct GroupCounts {
        int64_t alerts = 0, images = 0, admins = 0, locations = 0;
    };
    GroupCounts groupCounts() const;

    // ---- Delivery retries (HistoryRetries.cpp) ------------------------------------------
    static int32_t getMaxRetryCount(int32_t type);
    // Whole seconds: 5 up to 10 retries, then rising to 600 from 20 on.
    static int32_t getRetryTimeout(const std::shared_ptr<HistoryItem>& item);
    // Rebuilds the retry list from the entries, all due at once.
    void findRetryItems();
    // Hands out the next due entry (to the delegate) or waits for it.
    void getRetryItem();
    void pauseRetrying(bool pause);
    void setSendLocationEnabled(bool enabled);
    // Schedules the entry the delay (seconds; 0 or less: due at once) from now.
    void retryFailedItem(const std::shared_ptr<HistoryItem>& item, int32_t delay);
    void retryMessage(const std::shared_ptr<HistoryItem>& item);
    void retryMessages(const std::vector<std::shared_ptr<HistoryItem>>& items);
    virtual void messageResend(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount, bool delay);
    void messageRenotify(const std::shared_ptr<HistoryItem>& item, bool increaseRetryCount);
    void messageFail(const std::shared_ptr<HistoryItem>& item);
    void ditchFailedItem(const std::shared_ptr<HistoryItem>& item, int32_t newRetryCount);
    void setMessageStatusTransferredTimeRetries(const std::shared_ptr<HistoryItem>& item, int32_t status,
                                                int32_t transferred, double time, int32_t retries);
    // Takes out of the retry list the due incoming entries whose receipts can go in
    // one batch: at most maxCount, due within the window (seconds).
    void findRetryNotifyReceived(double window, int maxCount, std::vector<std::shared_ptr<HistoryItem>>& found,
                                 bool images, bool alerts, bool audios, bool locations);
    // YES while fewer than max outgoing entries of the kind wait for the offline contact.
    bool testOutgoingOfflineImageCountLess(int32_t type, const std::shared_ptr<Contact>& contact, int max);
    // What the retry loop is doing, for the hub and for tests.
    bool isPollingRetryItem() const { return pollingRetryItem_; }
    bool isRetryingPaused() const { return pauseRetrying_; }
    bool hasPollingTimer() const;
    std::vector<std::shared_ptr<RetryItem>> retryItemsCopy() const;

    // The entry's chunks as stored in the ring, chunk headers included, on the
    // caller's thread; nothing without an entry.
    std::optional<std::vector<uint8_t>> getHistoryData(const std::shared_ptr<HistoryItem>& item);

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

    // ---- Adding ----
    void queueEntry(const std::shared_ptr<HistoryItem>& entry);
    template <class Kind, class Fill>
    void addChannelAction(const char* operation, const std::optional<std::string>& channel,
                          std::shared_ptr<ChannelUser> actor, double duration, Fill fill);
    template <class Kind, class Fill>
    void addConversationAction(const std::optional<std::string>& conversationId, std::shared_ptr<ChannelUser> actor,
                               std::optional<double> timestamp, Fill fill);
    std::shared_ptr<HistoryItemMedia> makeImageEntry(const std::shared_ptr<ImageMessage>& message, bool incoming);
    // Appends the picture unless its guid is stored or queued; NO when it was.
    bool queueImageEntry(const std::shared_ptr<HistoryItemMedia>& entry, const std::shared_ptr<ImageMessage>& message);

    // ---- Queries ----
    template <class Kind, class Test>
    std::shared_ptr<Kind> findNewest(Test test);
    bool deleteMessageLocked(const std::shared_ptr<HistoryItem>& item);
    // The picture entry an update of the operation names, or nothing (with an
    // error line) when the guid is empty or no entry has it. Under the items lock.
    std::shared_ptr<HistoryItemMedia> mediaToUpdate(const char* operation, const std::string& guid, int32_t flags);

    // ---- Limits ----
    // Counts a newly filed entry in its group and applies that group's limit;
    // removed entries go to `deleted`. Under the items lock.
    void applyLimits(const std::shared_ptr<HistoryItem>& entry, std::vector<std::shared_ptr<HistoryItem>>& deleted);
    void uncount(const std::shared_ptr<HistoryItem>& entry);
    void setLimits(int32_t maxImageSize, int32_t maxAlertSize, int32_t maxAdminSize, int32_t maxLocationSize);

    // ---- Retries (under the items lock) ----
    // An entry due now, else the seconds until the head is due, else nothing.
    struct Poll {
        std::shared_ptr<HistoryItem> item;
        std::optional<double> seconds;
    };
    Poll pollRetryItem(bool peek);
    bool isRetryable(const std::shared_ptr<HistoryItem>& item) const;
    bool stillStored(const std::shared_ptr<HistoryItem>& item);
    void handOut(const Poll& poll);
    void createPollingTimer(double seconds);
    void resetPollingTimer();
    void onTimerDone();
    // Runs the work on the hub's command thread: at once when already there, else
    // queued without waiting.
    void onCommandThread(std::function<void()> work, bool startThread);

    void pump(std::shared_ptr<HistoryDataStorage> storage, Completion complete);
    // Files the stored rows; NO when the database could not be read.
    bool deserializeDb();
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
    bool tableReady_ = false;  // the database opened and brought up to all columns

    Items items_;
    Items storeItems_;
    Items updateItems_;
    Items updateAddItems_;

    std::recursive_mutex objectLock_;
    std::recursive_mutex runningLock_;  // guards running_, commandItems_ and the start and stop steps
    bool running_ = false;
    std::vector<std::shared_ptr<HistoryCommand>> commandItems_;
    // The pump's sleep: handleActivity() marks work pending and wakes the pump only
    // when it has said it sleeps, so a burst of rows costs one wake-up.
    std::atomic<bool> actionPending_{true};  // the pump's first cycle runs at once
    kit::Wakeup actionWakeup_;
    Signaler exitSignal_;

    mutable std::mutex storageMutex_;
    std::shared_ptr<HistoryDataStorage> audioStorage_;
    std::unique_ptr<HistoryPumpThread> pumpThread_;

    // Per-group limits and counters, under the items lock.
    int32_t maxAlerts_ = 10000, maxImages_ = 1000, maxAdmins_ = 5000, maxLocations_ = 10000;
    GroupCounts counts_;

    // The retry loop: its list under the items lock; the timer on the hub's command
    // thread, under its own mutex.
    std::vector<std::shared_ptr<RetryItem>> retryItems_;
    std::atomic<bool> enableRetrying_{true};
    std::atomic<bool> pauseRetrying_{false};
    std::atomic<bool> pollingRetryItem_{false};
    const bool enablePictures_ = false;
    std::atomic<bool> enableSendLocation_{false};
    mutable std::mutex timerMutex_;
    std::shared_ptr<kit::RunLoopTimer> pollingTimer_;

    std::atomic<bool> loading_{false};
    std::atomic<bool> serializeNeeded_{false};  // set by deletions on any thread
    double flushDeadline_ = 0;      // pump thread only
    PendingRows pendingRows_;       // pump thread only
};

}  // namespace tovik
