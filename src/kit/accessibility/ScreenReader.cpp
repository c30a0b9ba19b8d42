#include "kit/accessibility/ScreenReader.h"

#include <atomic>

namespace tovik::kit {
namespace {
std::atomic<bool> running{false};
}

bool ScreenReader::isRunning() { return running.load(); }

void ScreenReader::setRunning(bool value) { running.store(value); }

}  // namespace tovik::kit
