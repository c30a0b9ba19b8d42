#include "hub/TovikClient.h"

#include "config/TovikConfig.h"
#include "config/TovikConfigKeys.h"
#include "foundation/JsonHelper.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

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

// Least form: the history's delivery retries come with the history operations;
// until then the request is only logged.
void TovikClient::doRequestRetryHistoryItem() {
    if (!signedIn() || !getHistory()) return;
    TLOG_DEBUG("[QC] Requesting the next history retry");
}

}  // namespace tovik
