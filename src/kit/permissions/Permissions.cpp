/*
 * Keeps, under one mutex, a status and a list of unanswered callbacks for each permission kind. A
 * kind with no stored status reads as Authorized, so empty maps are both the starting condition
 * and what reset() goes back to. request() parks its callback only while the status is
 * NotDetermined; answer() stores the outcome and runs the parked ones.
 */
#include "kit/permissions/Permissions.h"

#include <map>
#include <mutex>
#include <vector>

namespace tovik::kit {

namespace {
struct PermissionState {
    std::mutex mutex;
    std::map<Permissions::Kind, Permissions::Status> statuses;
    std::map<Permissions::Kind, std::vector<std::function<void(bool)>>> questions;
};
PermissionState& state() {
    static PermissionState s;
    return s;
}
}  // namespace

Permissions::Status Permissions::status(Kind kind) {
    std::lock_guard lock(state().mutex);
    auto found = state().statuses.find(kind);
    return found == state().statuses.end() ? Status::Authorized : found->second;
}

void Permissions::request(Kind kind, std::function<void(bool)> onAnswer) {
    Status current;
    {
        std::lock_guard lock(state().mutex);
        auto found = state().statuses.find(kind);
        current = found == state().statuses.end() ? Status::Authorized : found->second;
        if (current == Status::NotDetermined) {
            state().questions[kind].push_back(std::move(onAnswer));
            return;
        }
    }
    // Runs after the lock is released, because the mutex is not recursive and the callback may
    // call Permissions again. Restricted and Denied both answer false.
    if (onAnswer) onAnswer(current == Status::Authorized);
}

void Permissions::setStatus(Kind kind, Status status) {
    std::lock_guard lock(state().mutex);
    state().statuses[kind] = status;
}

int Permissions::answer(Kind kind, bool granted) {
    std::vector<std::function<void(bool)>> open;
    {
        std::lock_guard lock(state().mutex);
        state().statuses[kind] = granted ? Status::Authorized : Status::Denied;
        // The swap empties the stored list, so each parked callback is taken once, and the loop
        // below can run them unlocked.
        open.swap(state().questions[kind]);
    }
    for (auto& onAnswer : open) {
        if (onAnswer) onAnswer(granted);
    }
    return static_cast<int>(open.size());
}

int Permissions::openQuestions(Kind kind) {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().questions[kind].size());
}

void Permissions::reset() {
    std::lock_guard lock(state().mutex);
    state().statuses.clear();
    state().questions.clear();
}

}  // namespace tovik::kit
