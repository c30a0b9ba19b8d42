#include "requests/CachedCommandList.h"

#include "contacts/Contact.h"
#include "requests/CachedCommandHost.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "kit/runloop/RunLoopTimer.h"
#include "wire/TovikProtocol.h"

#include <algorithm>

namespace tovik {

namespace {
// Compares held commands through their pointers.
auto byContact() {
    return [compare = CachedCommand::compareBlock()](const std::shared_ptr<CachedCommand>& a,
                                                     const std::shared_ptr<CachedCommand>& b) {
        return compare(*a, *b);
    };
}
}  // namespace

bool CachedCommandList::hold(std::shared_ptr<Contact> contact, std::shared_ptr<TovikConnection> connection,
                             std::shared_ptr<ProtocolParser> parser, nlohmann::json json) {
    if (!contact) {
        TLOG_ERROR("[CC] add - nil object");
        return false;
    }
    auto command = std::make_shared<CachedCommand>(std::move(contact), std::move(connection), std::move(parser),
                                                   std::move(json));
    // Without a command thread no hold timer could ever drop the command.
    const auto loop = host_.getClientRunloop();
    if (!loop) {
        TLOG_ERROR("[CC] hold - no command thread, refusing {}", command->contact()->name().value_or(""));
        refuse(*command);
        return false;
    }
    std::lock_guard lock(mutex_);
    if (!add(command)) {
        refuse(*command);
        return false;
    }
    // Posted under the lock, so it reaches the command thread ahead of any
    // invalidation that a later handling or clearing of this command posts.
    loop->perform([weakList = weak_from_this(), command] {
        if (auto list = weakList.lock()) list->startTimer(command);
    });
    return true;
}

bool CachedCommandList::add(const std::shared_ptr<CachedCommand>& command) {
    if (!command || !command->contact()) {
        TLOG_ERROR("[CC] add - nil object");
        return false;
    }
    std::lock_guard lock(mutex_);
    if (arrayCachedCommands_.size() >= kMaxCachedCommands) {
        TLOG_WARN("[CC] add - list full ({}), refusing {}", arrayCachedCommands_.size(),
                  command->contact()->name().value_or(""));
        return false;
    }
    auto position =
        std::lower_bound(arrayCachedCommands_.begin(), arrayCachedCommands_.end(), command, byContact());
    arrayCachedCommands_.insert(position, command);
    return true;
}

void CachedCommandList::startTimer(const std::shared_ptr<CachedCommand>& command) {
    auto firedTimer = std::make_shared<std::weak_ptr<kit::RunLoopTimer>>();
    auto timer = kit::RunLoopTimer::schedule(
        host_.getClientRunloop(), kHoldSeconds, false,
        [weakList = weak_from_this(), weakCommand = std::weak_ptr<CachedCommand>(command), firedTimer] {
            auto list = weakList.lock();
            auto held = weakCommand.lock();
            if (list && held) list->remove(held, firedTimer->lock());
        });
    *firedTimer = timer;
    command->setTimer(std::move(timer));
}

bool CachedCommandList::remove(const std::shared_ptr<CachedCommand>& command,
                               const std::shared_ptr<kit::RunLoopTimer>& timer) {
    if (!command || !command->contact()) return false;
    std::lock_guard lock(mutex_);
    auto [first, last] =
        std::equal_range(arrayCachedCommands_.begin(), arrayCachedCommands_.end(), command, byContact());
    for (auto entry = first; entry != last; ++entry) {
        if ((*entry)->timer() == timer) {
            arrayCachedCommands_.erase(entry);
            postInvalidateTimer(command);
            return true;
        }
        TLOG_INFO("[CC] Remove: found an entry but timer doesn't match {} {} - {}",
                  command->contact()->name().value_or(""), fmt::ptr((*entry)->timer().get()), fmt::ptr(timer.get()));
    }
    TLOG_INFO("[CC] Remove: wrong entry? {} {}", command->contact()->name().value_or(""), fmt::ptr(timer.get()));
    return false;
}

void CachedCommandList::handleCachedCommandsFor(const std::shared_ptr<Contact>& contact, bool execute) {
    if (!contact) return;
    std::lock_guard lock(mutex_);
    if (arrayCachedCommands_.empty()) return;
    auto probe = std::make_shared<CachedCommand>(contact, nullptr, nullptr, nlohmann::json());
    auto [first, last] =
        std::equal_range(arrayCachedCommands_.begin(), arrayCachedCommands_.end(), probe, byContact());
    if (first == last) return;
    // Only this contact's entries go, and before the replay, so that a replayed
    // command held again stays held.
    std::vector<std::shared_ptr<CachedCommand>> taken(first, last);
    arrayCachedCommands_.erase(first, last);
    for (const auto& entry : taken) {
        postInvalidateTimer(entry);
        if (execute) {
            host_.onIncomingConnection(entry->connection(), entry->parser(), entry->json());
        } else {
            refuse(*entry);
        }
    }
}

void CachedCommandList::clear() {
    std::lock_guard lock(mutex_);
    for (const auto& entry : arrayCachedCommands_) postInvalidateTimer(entry);
    TLOG_INFO("[CC] clear {} items", arrayCachedCommands_.size());
    arrayCachedCommands_.clear();
}

void CachedCommandList::invalidateTimer(const std::shared_ptr<CachedCommand>& command) {
    if (!command || !command->timer()) return;
    command->timer()->invalidate();
    command->setTimer(nullptr);
}

std::size_t CachedCommandList::size() const {
    std::lock_guard lock(mutex_);
    return arrayCachedCommands_.size();
}

void CachedCommandList::postInvalidateTimer(const std::shared_ptr<CachedCommand>& command) {
    // A timer is only ever set on the command thread, so without one there is none.
    if (const auto loop = host_.getClientRunloop()) loop->perform([command] { invalidateTimer(command); });
}

void CachedCommandList::refuse(const CachedCommand& command) {
    // Without a connection there is nowhere to answer.
    if (!command.connection()) return;
    host_.replyWithMessage(command.contact(), command.connection(), command.parser(),
                           TovikProtocol::getErrorMessage(TovikProtocol::errorInvalidSignature()));
}

}  // namespace tovik
