// The retries of unfinished messages after a sign-in. Least form: the list the hub
// keeps is reported; the retry flows come with the picture and alert messages.
#include "hub/TovikClient.h"

#include "kit/log/Log.h"
#include "voice/UnFinishedMessageList.h"

namespace tovik {

void TovikClient::loadUndeliveredMessages() {
    TLOG_INFO("[QC] Undelivered messages: {}", unFinishedMessageList_->getList()->getArray().size());
}

void TovikClient::handleMessageRetry() {
    TLOG_INFO("[QC] Messages to retry: {}", unFinishedMessageList_->getActiveList()->getArray().size());
}

void TovikClient::stopUnFinishedMessageRetryTimer() { TLOG_DEBUG("[QC] Unfinished-message retries stopped"); }

}  // namespace tovik
