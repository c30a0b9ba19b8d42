#pragma once

#include "hub/Command.h"
#include "kit/AdaptiveMutex.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tovik {

// The hub's queue of internal commands: a ring of slots that grows by kGrowth slots
// whenever a put fills it, so it never refuses a command and never holds a full
// ring. Commands come out in the order they went in. Every operation runs under
// the queue's lock; any thread.
class CommandsQueue {
public:
    static constexpr int kGrowth = 64;

    CommandsQueue() : CommandsQueue(kGrowth) {}
    // size: at least 1.
    explicit CommandsQueue(int size);

    // nullptr is ignored. Answers the number of commands that waited before.
    int put(std::shared_ptr<Command> command);
    // put() unless repeatsHead(head, command) answers true for the oldest waiting
    // command (then nothing is put and the answer is empty): the look at the head
    // and the put under one hold of the lock. repeatsHead runs under the lock.
    std::optional<int> putUnless(std::shared_ptr<Command> command,
                                 bool (*repeatsHead)(const Command& head, const Command& command));
    // Takes the oldest command out; nullptr when the queue is empty.
    std::shared_ptr<Command> get();
    // The oldest command, left in the queue; nullptr when the queue is empty.
    std::shared_ptr<Command> pick() const;
    int commandsCount() const;
    // Whether a command with the same id waits in the queue; false for nullptr.
    bool hasCommand(const std::shared_ptr<Command>& command) const;
    void clear();
    // The number of slots.
    int capacity() const;

private:
    int countLocked() const;
    int putLocked(std::shared_ptr<Command> command);

    mutable kit::AdaptiveMutex mutex_;
    std::vector<std::shared_ptr<Command>> queue_;  // nullptr marks an empty slot
    int readPosition_ = 0;
    int writePosition_ = 0;
};

}  // namespace tovik
