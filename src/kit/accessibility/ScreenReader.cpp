/*
 * Holds one process-wide running flag and a bounded queue of posted notices. The flag is atomic
 * and stands alone; everything touching the queue takes its mutex.
 */
#include "kit/accessibility/ScreenReader.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace tovik::kit {
namespace {
std::atomic<bool> running{false};

struct Notices {
    std::mutex mutex;
    std::deque<ScreenReader::Posted> kept;
};
Notices& notices() {
    // Never freed, so a post while the process ends still finds a live mutex and queue.
    static auto* n = new Notices();
    return *n;
}
}  // namespace

bool ScreenReader::isRunning() { return running.load(); }

void ScreenReader::setRunning(bool value) { running.store(value); }

void ScreenReader::post(Notice notice, const std::string& text) {
    Notices& n = notices();
    std::lock_guard lock(n.mutex);
    n.kept.push_back({notice, text});
    // Trimming after the push keeps the newest: the 101st notice drops the first.
    if (n.kept.size() > kKeptNotices) n.kept.pop_front();
}

std::vector<ScreenReader::Posted> ScreenReader::posted() {
    Notices& n = notices();
    std::lock_guard lock(n.mutex);
    return {n.kept.begin(), n.kept.end()};
}

void ScreenReader::clearPosted() {
    Notices& n = notices();
    std::lock_guard lock(n.mutex);
    n.kept.clear();
}

}  // namespace tovik::kit
