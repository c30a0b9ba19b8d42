// Votes, reputation and channel invitations, and the notices other parts of the
// system raise through the hub: a failed list edit among them.
#include "hub/TovikClient.h"

#include "foundation/Text.h"
#include "kit/log/Log.h"
#include "operations/CommandLogText.h"

#include <array>

namespace tovik {

namespace {

// The request engine's texts for an edit that never reached the supernode (a
// refused or failed connection, a failed send), and the two older names of the
// same: only then is the local change surely unknown to the supernode. An edit
// whose answer did not come ("read error") may have been applied: its echo or a
// "rollback" tells.
bool neverArrived(const std::string& error) {
    constexpr std::array<const char*, 4> kTexts = {"connect failed", "send failed", "connect error", "send error"};
    for (const char* text : kTexts)
        if (text::equalsIgnoreCase(error, std::string(text))) return true;
    return false;
}

}  // namespace

void TovikClient::onChannelSubscribeStarted() {
    ++contactListChangeNotices_;
    onContactListChangedNotify(false);
}

void TovikClient::onSmartSupernodeApiFailed(const std::string& command, const std::string& error,
                                            const nlohmann::json& data) {
    TLOG_ERROR("[QC] onSmartSupernodeApiFailed error: {} : {}", error, commandLogText(data));
    if (neverArrived(error)) rollbackSSA(command, data);
    sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_LIST_EDIT_FAILED, command, data));
}

}  // namespace tovik
