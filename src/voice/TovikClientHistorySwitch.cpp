/*
 * Tells whether history is on and stores the local choice. On mesh the server's value goes first:
 * 1 means on, another nonzero value such as 2 means off, and 0 leaves it to the stored setting.
 */
#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "foundation/JsonHelper.h"
#include "foundation/Version.h"

namespace tovik {

namespace {
constexpr int kServerHistoryUnset = 0;
constexpr int kServerHistoryOn = 1;
}  // namespace

bool TovikClient::isHistoryAvailable() const {
    auto* config = TovikConfig::get();
    if (Version::isMesh()) {
        const int server = config->meshHistoryValue();
        if (server != kServerHistoryUnset) return server == kServerHistoryOn;
    }
    return JsonHelper::boolForKey(*config->getConfig(), TovikConfigKeys::cShistory());
}

void TovikClient::enableHistory(bool enable, std::function<void()> onComplete) {
    auto* config = TovikConfig::get();
    (*config->getConfig())[TovikConfigKeys::cShistory()] = enable;
    // Saved before checkHistory() runs, so the new setting already stands by then.
    config->saveConfig();
    if (onComplete) checkHistory(std::move(onComplete));
    else checkHistory();
}

}  // namespace tovik
