#pragma once

#include "requests/CachedCommand.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace tovik {

class CachedCommandHost;

// Incoming commands held for up to kHoldSeconds while the hub asks for their
// sender's status (which carries the key): replayed when the status arrives,
// refused when the sender is offline, dropped when the time runs out.
//
// Every operation takes the list's re-entrant lock. hold() and add() come from the
// transport thread, remove() and clear() from the command thread,
// handleCachedCommandsFor() from the transport thread; the replay and the refusal
// run on the caller's thread under the lock, and a replayed command may be held
// again. Timers belong to the command thread: they are set and invalidated only
// there, through posted blocks. Keep the list in a std::shared_ptr (its timers hold
// it weakly); the host must outlive it.
class CachedCommandList : public std::enable_shared_from_this<CachedCommandList> {
public:
    // Past this many held commands a new one is refused at once.
    static constexpr std::size_t kMaxCachedCommands = 256;
    static constexpr double kHoldSeconds = 5.0;

    explicit CachedCommandList(CachedCommandHost& host) : host_(host) {}

    // Holds an incoming command: adds it and sets its timer on the command thread.
    // A full list refuses it with the "invalid signature" reply. Answers whether it
    // is held.
    bool hold(std::shared_ptr<Contact> contact, std::shared_ptr<TovikConnection> connection,
              std::shared_ptr<ProtocolParser> parser, nlohmann::json json);
    // Inserts the command ahead of its contact's older ones; NO for nil or when full.
    bool add(const std::shared_ptr<CachedCommand>& command);
    // The timer of a held command fired: removes the entry of that contact whose
    // timer it is. Command thread only.
    bool remove(const std::shared_ptr<CachedCommand>& command, const std::shared_ptr<kit::RunLoopTimer>& timer);
    // Replays (execute YES) or refuses (NO) every held command of that contact, newest
    // first, and removes them; commands of another kind of contact with the same id
    // stay.
    void handleCachedCommandsFor(const std::shared_ptr<Contact>& contact, bool execute);
    void clear();
    // Invalidates the command's timer and forgets it. Command thread only.
    static void invalidateTimer(const std::shared_ptr<CachedCommand>& command);

    std::size_t size() const;

private:
    void startTimer(const std::shared_ptr<CachedCommand>& command);
    void postInvalidateTimer(const std::shared_ptr<CachedCommand>& command);
    void refuse(const CachedCommand& command);

    CachedCommandHost& host_;
    mutable std::recursive_mutex mutex_;
    std::vector<std::shared_ptr<CachedCommand>> arrayCachedCommands_;
};

}  // namespace tovik
