#include "history/History.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "config/TovikConfig.h"
#include "foundation/FileImpl.h"
#include "foundation/SystemHelper.h"
#include "foundation/Text.h"
#include "foundation/TimeHelper.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "history/AccountHistoryFolder.h"
#include "history/HistoryChunkReader.h"
#include "history/HistoryCommand.h"
#include "history/HistoryDataStorage.h"
#include "history/HistoryDelegate.h"
#include "history/HistoryEvents.h"
#include "history/HistoryItemAudioIn.h"
#include "history/HistoryItemMedia.h"
#include "history/HistoryItemTypes.h"
#include "history/HistoryPumpThread.h"
#include "history/HistorySecondPlacement.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "media/ImageMessage.h"
#include "signin/AccountManager.h"

namespace tovik {

namespace {

constexpr double kFlushIntervalSeconds = 60;

// The stored entry a wrapper stands for; an entry stands for itself.
std::shared_ptr<HistoryItem> innerOf(const std::shared_ptr<HistoryItem>& item) {
    if (auto again = std::dynamic_pointer_cast<HistoryItemAudioInExisting>(item)) return again->getInner();
    return item;
}

std::shared_ptr<HistoryItem> takeFirst(History::Items& list) {
    std::lock_guard guard(list);
    auto first = list.getAtIndex(0);
    if (first) list.removeAtIndex(0);
    return first;
}

std::shared_ptr<HistoryItem> firstOf(History::Items& list) {
    std::lock_guard guard(list);
    return list.getAtIndex(0);
}

// Takes the entry off the front of the waiting list once it is filed (or dropped).
void removeFirst(History::Items& list, const std::shared_ptr<HistoryItem>& entry) {
    std::lock_guard guard(list);
    if (list.getAtIndex(0) == entry) list.removeAtIndex(0);
}

}  // namespace

History::History() : History(std::nullopt, std::nullopt, std::nullopt, false, false) {}

History::History(const std::optional<std::string>& path, std::optional<std::string> username,
                 std::optional<std::string> network, bool offline, bool locations,
                 std::weak_ptr<HistoryDelegate> delegate)
    : username_(std::move(username)),
      network_(std::move(network)),
      offline_(offline),
      delegate_(std::move(delegate)),
      usernameHash_(createUsernameHash(username_, network_)),
      storagePath_(AccountHistoryFolder::path(path, username_, network_)) {
    enableSendLocation_ = locations;
    if (storagePath_)
        tableReady_ = table_.setDbPath(*storagePath_);
    else
        TLOG_DEBUG("History init problem, pathIn: {}, usernameIn: {}", path.value_or("(null)"),
                   username_.value_or("(null)"));
}

History::~History() = default;

std::string History::createUsernameHash(const std::optional<std::string>& username,
                                        const std::optional<std::string>& network) {
    return AccountHistoryFolder::usernameHash(username, network);
}

bool History::isSameUser(const std::optional<std::string>& username, const std::optional<std::string>& network,
                         bool offline) const {
    return text::equalsIgnoreCase(createUsernameHash(username, network), usernameHash_) && offline == offline_;
}

std::optional<std::string> History::getHistoryPathForAccount(const AccountEntry* account) {
    if (!account) return std::nullopt;
    auto folder = AccountHistoryFolder::path(SystemHelper::getHistoryPath(), account->username(), account->network());
    if (folder) folder->pop_back();  // a path component, without the closing "/"
    return folder;
}

int64_t History::getHistoryDataSizeForUser(const std::optional<std::string>& username,
                                           const std::optional<std::string>& network,
                                           const std::optional<std::string>& path) {
    auto folder = AccountHistoryFolder::path(path, username, network);
    if (!folder) return 0;
    const int64_t size = FileImpl::fileSize(*folder + HistoryDataStorage::fileName());
    return size < 5 ? 0 : size;
}

namespace {

// The bytes of the regular files below the folder; a folder that is missing or
// cannot be read counts what could be read.
int64_t folderSize(const std::string& folder) {
    std::error_code error;
    int64_t total = 0;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code sizeError;
        if (!it->is_regular_file(sizeError)) continue;
        const auto size = it->file_size(sizeError);
        if (!sizeError) total += int64_t(size);
    }
    return total;
}

}  // namespace

int64_t History::getHistoryDataSizeForAllUsers() {
    const auto base = SystemHelper::getHistoryPath();
    int64_t total = 0;
    for (const auto& account : AccountManager::getAccountList())
        total += getHistoryDataSizeForUser(account->username(), account->network(), base);
    return total;
}

int64_t History::getMediaSizeForCurrentUser() {
    const auto history = Tovik::getClient()->getHistory();
    if (history == nullptr) return 0;
    const auto media = history->getHistoryMediaPath();
    return media ? folderSize(*media) : 0;
}

int64_t History::getMediaSizeForAllUsers() {
    int64_t total = 0;
    for (const auto& account : AccountManager::getAccountList())
        if (const auto folder = getHistoryPathForAccount(account.get())) total += folderSize(*folder + "/media");
    return total;
}

int32_t History::normalizeHistorySize(int32_t size) { return std::clamp(size, 1, 100000); }

double History::datestamp() { return TimeHelper::getServerSystemDate(); }

bool History::isOpened() const {
    std::lock_guard guard(storageMutex_);
    return audioStorage_ != nullptr;
}

// ---- Lifecycle ----------------------------------------------------------------------

void History::load(Completion complete) {
    auto* config = TovikConfig::get();
    load(config->historyVoiceSize(), config->historyImageSize(), config->historyAlertSize(),
         config->historyAdminSize(), config->historyLocationSize(), std::move(complete));
}

void History::load(int32_t, int32_t maxImageSize, int32_t maxAlertSize, int32_t maxAdminSize,
                   int32_t maxLocationSize, Completion complete) {
    setLimits(maxImageSize, maxAlertSize, maxAdminSize, maxLocationSize);
    if (!storagePath_) {
        if (complete) complete();
        return;
    }
    std::lock_guard guard(runningLock_);
    {
        std::lock_guard storageGuard(storageMutex_);
        if (pumpThread_ || exitSignal_.isSet()) {
            TLOG_ERROR("[HSTY] a store is loaded once: load ignored");
            if (complete) complete();
            return;
        }
    }
    // Running from here on, so that no request falls between load and the pump's start.
    running_ = true;
    loading_ = true;
    if (auto owner = delegate()) owner->onHistoryLoadingStarting(*this);
    // A database that could not be opened when the store was made (another program
    // still held it) gets one more try; without it the store is left unloaded rather
    // than taken for empty, and neither its rows nor its ring are written.
    if (!tableReady_) tableReady_ = table_.setDbPath(*storagePath_);
    if (!tableReady_) TLOG_ERROR("[HSTY] the history database cannot be opened: history not loaded");
    auto storage = tableReady_ ? std::make_shared<HistoryDataStorage>(*storagePath_) : nullptr;
    if (!storage || !storage->isOpened()) {
        loading_ = false;
        if (auto owner = delegate()) owner->onHistoryLoadingCompleted(*this);
        if (complete) complete();
        return;
    }
    std::lock_guard storageGuard(storageMutex_);
    audioStorage_ = storage;
    pumpThread_ = std::make_unique<HistoryPumpThread>(
        [self = shared_from_this(), storage, complete = std::move(complete)]() mutable {
            self->pump(std::move(storage), std::move(complete));
        });
}

void History::stop(bool valid) {
    TLOG_DEBUG("[HSTY] Stop Entry [{}]", usernameHash_);
    {
        std::lock_guard guard(runningLock_);
        running_ = false;
        for (const auto& command : commandItems_) command->cancel();
        commandItems_.clear();
    }
    std::shared_ptr<HistoryDataStorage> storage;
    bool pumping = false;
    {
        std::lock_guard guard(storageMutex_);
        storage = std::move(audioStorage_);
        audioStorage_.reset();
        pumping = pumpThread_ != nullptr;
    }
    if (storage) storage->setValid(valid);
    if (pumping) {
        exitSignal_.set();
        handleActivity();
    }
    resetPollingTimer();
    TLOG_DEBUG("[HSTY] Stop Exit [{}]", usernameHash_);
    if (auto owner = delegate()) owner->onHistoryClosed(*this);
}

void History::waitUntilStopped() {
    HistoryPumpThread* thread = nullptr;
    {
        std::lock_guard guard(storageMutex_);
        thread = pumpThread_.get();  // made once, kept until the store ends
    }
    // Outside the lock: the pump's last cycle takes it.
    if (thread) thread->join();
}

void History::clear() {
    if (isOpened()) stop(true);
    removeMediaFiles();
    table_.deleteAll();
    table_.finalizeStatements();
    if (!storagePath_) return;
    const std::string ring = *storagePath_ + HistoryDataStorage::fileName();
    TLOG_DEBUG("[HSTRY] clear {}", ring);
    FileImpl::deleteItem(ring);
}

void History::handleActivity() {
    actionPending_.store(true);
    actionWakeup_.notify();
}

// ---- Requests -----------------------------------------------------------------------

bool History::readAudioMessage(const std::shared_ptr<HistoryItemAudio>& item,
                               const std::shared_ptr<HistoryAudioEvents>& events) {
    auto command = std::make_shared<RestoreAudio>(item, events);
    {
        std::lock_guard guard(runningLock_);
        if (running_) {
            commandItems_.push_back(std::move(command));
            command = nullptr;
        }
    }
    if (command) {
        command->cancel();
        return false;
    }
    handleActivity();
    return true;
}

std::optional<std::vector<uint8_t>> History::getHistoryData(const std::shared_ptr<HistoryItem>& item) {
    if (!item) return std::nullopt;
    std::vector<uint8_t> bytes;
    auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(item);
    std::shared_ptr<HistoryDataStorage> storage;
    {
        std::lock_guard guard(storageMutex_);
        storage = audioStorage_;
    }
    if (!audio || !storage) return bytes;
    auto guard = storage->lock();
    HistoryChunkReader reader(*storage, audio->getStoredDataRange());
    HistoryChunkHeader header;
    std::vector<uint8_t> payload;
    while (reader.next(header, payload) == HistoryChunkReader::Step::Chunk) {
        bytes.insert(bytes.end(), header.getHeader().begin(), header.getHeader().end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
    }
    return bytes;
}

// ---- The pump -----------------------------------------------------------------------

void History::pump(std::shared_ptr<HistoryDataStorage> storage, Completion complete) {
    if (!deserializeDb()) {
        // Rows that could not be read are no empty history: nothing is stored over them.
        TLOG_ERROR("[HSTY] the history database cannot be read: history not loaded");
        storage->setValid(false);
        std::lock_guard guard(storageMutex_);
        audioStorage_.reset();
    }
    findRetryItems();
    loading_ = false;
    auto client = Tovik::getClient();
    if (complete) client->runOnClientQueue(std::move(complete));
    client->runOnClientQueue([self = shared_from_this()] {
        if (auto owner = self->delegate()) owner->onHistoryLoadingCompleted(*self);
    });
    if (items_.empty()) serializeNeeded_ = true;
    flushDeadline_ = kit::Clock::now() + kFlushIntervalSeconds;
    Cycle cycle;
    while (!exitSignal_.isSet()) {
        const auto due = [this] { return actionPending_.load() || exitSignal_.isSet(); };
        while (!due()) actionWakeup_.sleepUnless(due);
        actionPending_.store(false);
        if (!storage->valid()) continue;
        process(cycle, *storage, false);
        if (kit::Clock::now() >= flushDeadline_) serialize(*storage);
    }
    if (storage->valid()) {
        process(cycle, *storage, true);
        serialize(*storage);
    }
    storage->close();
    table_.finalizeStatements();
    std::lock_guard guard(items_);
    counts_ = {};
}

void History::serialize(HistoryDataStorage& storage) {
    if (!serializeNeeded_) return;
    serializeNeeded_ = false;
    storage.flush();
    flushDeadline_ = kit::Clock::now() + kFlushIntervalSeconds;
}

bool History::deserializeDb() {
    std::optional<std::vector<HistoryRow>> rows = table_.loadData();
    if (!rows) return false;
    TLOG_INFO("[HSTRY] items count: {}", items_.size());
    std::vector<std::shared_ptr<HistoryItem>> entries;
    for (const HistoryRow& row : *rows) {
        if (!row.type) continue;
        TLOG_VERBOSE("[HSTRY] deserializeDb {}", row.logLine());
        auto entry = makeHistoryItemOfType(*row.type);
        if (entry && entry->restoreDb(&row)) entries.push_back(entry);
    }
    // The rows come in the order they were written, which the stable sort keeps among
    // the entries of one second; each is then placed in its second as the pump placed it.
    const auto order = HistoryItem::getCompareBlockTime();
    std::stable_sort(entries.begin(), entries.end(), order.less());
    std::lock_guard guard(items_);
    int64_t secondStart = items_.size();
    for (const auto& entry : entries) {
        const int64_t end = items_.size();
        if (end > secondStart && order(items_.getAtIndex(end - 1), entry) != 0) secondStart = end;
        HistorySecondPlacement placement(*entry);
        for (int64_t index = secondStart; placement.looksAtOthers() && index < end; ++index)
            placement.pass(*items_.getAtIndex(index), index);
        items_.insert(entry, placement.at(end));
    }
    return true;
}

void History::process(Cycle& cycle, HistoryDataStorage& storage, bool last) {
    TLOG_VERBOSE("[HSTY] added: {} deleted: {} changed: {} updated: {}", cycle.added.size(), cycle.deleted.size(),
                 cycle.changed.size(), cycle.updated.size());
    runCommands(storage, cycle.deleted);
    store(cycle, storage, last);
    if (!cycle.updated.empty()) {
        std::lock_guard guard(updateItems_);
        for (const auto& entry : cycle.updated) updateItems_.add(entry);
    }
    update(updateItems_, cycle.changed, last);
    update(updateAddItems_, cycle.added, last);
    if (!cycle.added.empty() || !cycle.deleted.empty() || !cycle.changed.empty()) {
        queueDeletedRows(cycle);
        pendingRows_.adds.insert(pendingRows_.adds.end(), cycle.added.begin(), cycle.added.end());
    }
    // The rows reach the database before anybody hears of them.
    writeRows();
    if (!cycle.added.empty() || !cycle.deleted.empty() || !cycle.changed.empty()) {
        if (auto owner = delegate()) owner->onHistoryChanged(*this, cycle.added, cycle.deleted, cycle.changed);
        cycle.added.clear();
        cycle.deleted.clear();
        cycle.changed.clear();
        cycle.deletedRowsQueued = 0;
    }
    if (!cycle.updated.empty()) {
        if (auto owner = delegate()) owner->onHistoryItemsRewritten(*this, cycle.updated);
        cycle.updated.clear();
    }
}

void History::runCommands(HistoryDataStorage& storage, std::vector<std::shared_ptr<HistoryItem>>& deleted) {
    while (!exitSignal_.isSet()) {
        std::shared_ptr<HistoryCommand> command;
        {
            std::lock_guard guard(runningLock_);
            if (commandItems_.empty()) return;
            command = commandItems_.front();
            commandItems_.erase(commandItems_.begin());
        }
        command->run(this, &storage, deleted, exitSignal_);
    }
}

void History::store(Cycle& cycle, HistoryDataStorage& storage, bool last) {
    // The ring's header reaches the disk after the entries stored, before their rows
    // reach the database; once for the whole batch, which nothing sees in between.
    bool stored = false;
    while (last || !exitSignal_.isSet()) {
        // The entry stays in the waiting list until it is among the filed items, so
        // that a new picture's duplicate check, which looks in both, always finds it.
        const std::shared_ptr<HistoryItem> entry = firstOf(storeItems_);
        if (!entry) break;
        if (entry->isEmpty()) {
            removeFirst(storeItems_, entry);
            continue;
        }
        auto audio = std::dynamic_pointer_cast<HistoryItemAudio>(entry);
        if (const int32_t planned = audio ? audio->plannedDataSize() : 0; planned > 0) {
            {
                std::lock_guard guard(items_);
                removeOverwritten(audio, storage.writePtr(), planned, cycle);
            }
            if (cycle.deleted.size() > cycle.deletedRowsQueued) {
                queueDeletedRows(cycle);
                writeRows();
            }
        }
        // A voice entry the ring cannot take is still kept, without audio, rather
        // than losing the message from the history.
        if (audio && !audio->saveData(storage))
            TLOG_ERROR("[HSTY] voice entry {} kept without audio: the ring did not take it",
                       entry->itemId().value_or(""));
        bool duplicate = false;
        {
            std::lock_guard guard(items_);
            // The new entry goes among the entries of its second as they were filed,
            // which is the order their rows are written and read back in, so a reload
            // places them as they are placed now.
            const auto order = HistoryItem::getCompareBlockTime();
            const auto inner = innerOf(entry);
            HistorySecondPlacement placement(*entry);
            int64_t end = items_.lowerBoundCb(order, entry);
            for (;; ++end) {
                auto other = items_.getAtIndex(end);
                if (!other || order(other, entry) != 0) break;
                if (innerOf(other) == inner) {
                    duplicate = true;
                    break;
                }
                placement.pass(*other, end);
            }
            const int64_t position = placement.at(end);
            if (!duplicate) {
                // A picture's record may have changed while its entry waited here,
                // where no mirror of the record finds it: the entry is filed as it is now.
                if (const auto media = std::dynamic_pointer_cast<HistoryItemMedia>(entry))
                    if (const auto record = media->im()) {
                        media->setFlags(record->flags());
                        media->setRetries(record->retries());
                    }
                items_.insert(entry, position);
                if (entry->getShow()) cycle.added.push_back(entry);
                applyLimits(entry, cycle.deleted);
            }
        }
        removeFirst(storeItems_, entry);
        stored = true;
        if (duplicate) cycle.updated.push_back(entry);
    }
    if (stored) storage.flush();
}

void History::queueDeletedRows(Cycle& cycle) {
    for (; cycle.deletedRowsQueued < cycle.deleted.size(); ++cycle.deletedRowsQueued)
        if (auto id = innerOf(cycle.deleted[cycle.deletedRowsQueued])->itemId()) pendingRows_.deletes.push_back(*id);
}

void History::removeOverwritten(const std::shared_ptr<HistoryItemAudio>& audio, int64_t start, int64_t size,
                                Cycle& cycle) {
    // The new message's bytes as file offsets: up to the end of the file, and the
    // part that wrapped to the data area's start.
    constexpr int64_t kEnd = HistoryDataStorage::kFileSize;
    constexpr int64_t kArea = HistoryDataStorage::kDataAreaSize;
    if (start >= kEnd) start -= kArea;
    std::vector<std::pair<int64_t, int64_t>> spans{{start, std::min(start + size, kEnd) - start}};
    if (start + size > kEnd) spans.emplace_back(HistoryDataStorage::kDataStart, start + size - kEnd);
    const auto inner = innerOf(audio);
    for (int64_t i = items_.size() - 1; i >= 0; --i) {
        auto other = items_.getAtIndex(i);
        auto stored = std::dynamic_pointer_cast<HistoryItemAudio>(other);
        if (!stored || innerOf(other) == inner) continue;
        bool overwritten = false;
        // An older range may be written in either form of the same offsets.
        for (const auto& [at, length] : spans)
            overwritten = overwritten || stored->isThereAnyDataAt(at, length) ||
                          stored->isThereAnyDataAt(at + kArea, length);
        if (!overwritten) continue;
        stored->resetAudioData();
        cycle.deleted.push_back(other);
        items_.removeAtIndex(i);
    }
}

void History::update(Items& source, std::vector<std::shared_ptr<HistoryItem>>& output, bool last) {
    while (last || !exitSignal_.isSet()) {
        auto next = takeFirst(source);
        if (!next) return;
        pendingRows_.updates.push_back(next);
        auto inner = innerOf(next);
        if (inner->getShow()) output.push_back(inner);
    }
}

void History::writeRows() {
    PendingRows& rows = pendingRows_;
    if (rows.adds.empty() && rows.updates.empty() && rows.deletes.empty()) return;
    PendingRows failed;
    // Adds before updates and deletes: an entry may be added, rewritten and
    // overwritten within one cycle.
    const bool committed = table_.writeCycle([&] {
        for (const auto& entry : rows.adds)
            if (!table_.addEntry(entry->serializeDb())) failed.adds.push_back(entry);
        for (const auto& entry : rows.updates)
            if (!table_.updateEntry(entry->serializeDb())) failed.updates.push_back(entry);
        for (const auto& id : rows.deletes)
            if (!table_.deleteEntry(id)) failed.deletes.push_back(id);
    });
    if (committed) rows = std::move(failed);
    if (!committed || !rows.adds.empty() || !rows.updates.empty() || !rows.deletes.empty())
        TLOG_ERROR("[HSTY] rows of {} entries stay queued for the next cycle",
                   rows.adds.size() + rows.updates.size() + rows.deletes.size());
}

}  // namespace tovik
