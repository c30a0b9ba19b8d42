// Small operations that other subsystems call on the hub: the recents notice, the
// media key, the feature flags and the progress lines of messages.
#include "config/TovikConfig.h"
#include "foundation/Version.h"
#include "history/HistoryItemKind.h"
#include "hub/TovikClient.h"
#include "kit/log/Log.h"

namespace tovik {

namespace {

// 223 is 128+64+16+8+4+2+1, so both flags below are on by default.
constexpr int64_t kDefaultFeatureFlags = 223;
constexpr int64_t kAdHocConversationsFlag = 4;
constexpr int64_t kPhoneVerificationFlag = 128;

}  // namespace

void TovikClient::recentsChanged() { sendEvent(std::make_shared<Event>(EVENT_RECENTS_CHANGED)); }

// resubscribe stores the key of a new subscription here, so a key fetched earlier through
// getMediaKey may no longer be the current one.
void TovikClient::setMediaKey(std::shared_ptr<AesKey> key) { serverRecordKey_.set(std::move(key)); }

std::shared_ptr<AesKey> TovikClient::getMediaKey() const { return serverRecordKey_.get(); }

// Starts from the defaults at each call, so earlier calls leave no trace. With onFlags 0 and
// featureOffFlags 128 the result is 223 - 4 - 128 = 91; with 4 and 0 it stays 223. Returns whether
// the stored value changed.
bool TovikClient::updateFeatureFlags(int64_t onFlags, int64_t featureOffFlags) {
    const int64_t before = featureFlags_;
    int64_t flags = kDefaultFeatureFlags;
    // The right side has every bit set but possibly the ad hoc one, so onFlags can withhold that
    // flag and affects no other.
    flags &= onFlags | ~kAdHocConversationsFlag;
    // The mask limits the off flags to phone verification; other bits in featureOffFlags are
    // ignored.
    flags &= ~(featureOffFlags & kPhoneVerificationFlag);
    // Stored once, when complete, so that featureFlags_ does not hold a half-computed value.
    featureFlags_ = flags;
    return flags != before;
}

bool TovikClient::getAhHocConversationsEnabled() const {
    // The configuration can veto the feature only in a mesh version and while signed in; otherwise
    // the flag alone decides.
    if (Version::isMesh() && signedIn() && !TovikConfig::get()->getAdHocConversations()) return false;
    return (featureFlags_ & kAdHocConversationsFlag) != 0;
}

bool TovikClient::getPhoneVerificationEnabled() const { return (featureFlags_ & kPhoneVerificationFlag) != 0; }

// Retrying changes just the label, while error picks the log level, so a failed retry shows both.
void TovikClient::logAudioStatus(const std::string& messageId, const std::string& status, bool retrying,
                                 bool error) const {
    const char* label = retrying ? "(Voice) retry" : "(Voice) Audio";
    if (error) TLOG_ERROR("[QC] logAudioStatus: ERROR {} [{}] {}", label, messageId, status);
    else TLOG_INFO("[QC] logAudioStatus: {} [{}] {}", label, messageId, status);
}

void TovikClient::logImageStatus(const std::string& messageId, const std::string& status, bool retrying,
                                 bool error) const {
    const char* label = retrying ? "(IMAGE) retry" : "(IMAGE) Image";
    // An image may be logged before it has an id; the other kinds print an empty id as it is.
    const std::string shown = messageId.empty() ? "<new>" : messageId;
    if (error) TLOG_ERROR("[QC] logImageStatus: ERROR {} [{}] {}", label, shown, status);
    else TLOG_INFO("[QC] logImageStatus: {} [{}] {}", label, shown, status);
}

void TovikClient::logAlertStatus(const std::string& messageId, const std::string& status, bool retrying,
                                 bool error) const {
    const char* label = retrying ? "(Alert) retry" : "(Alert) Alert";
    if (error) TLOG_ERROR("[QC] logAlertStatus: ERROR {} [{}] {}", label, messageId, status);
    else TLOG_INFO("[QC] logAlertStatus: {} [{}] {}", label, messageId, status);
}

void TovikClient::logLocationStatus(const std::string& messageId, const std::string& status, bool retrying,
                                    bool error) const {
    const char* label = retrying ? "(Location) retry" : "(Location) Location";
    if (error) TLOG_ERROR("[QC+L] logLocationStatus: ERROR {} [{}] {}", label, messageId, status);
    else TLOG_INFO("[QC+L] logLocationStatus: {} [{}] {}", label, messageId, status);
}

// Sends a history item's progress line to the logger of its kind, both audio directions sharing
// one. Kinds not listed are dropped without a line.
void TovikClient::logHistoryStatus(int64_t kind, const std::string& stringId, const std::string& status,
                                   bool retrying, bool error) const {
    switch (kind) {
        case HistoryItemKindAudioIn:
        case HistoryItemKindAudioOut:
            return logAudioStatus(stringId, status, retrying, error);
        case HistoryItemKindAlert:
            return logAlertStatus(stringId, status, retrying, error);
        case HistoryItemKindImage:
            return logImageStatus(stringId, status, retrying, error);
        case HistoryItemKindLocation:
            return logLocationStatus(stringId, status, retrying, error);
        default:
            return;
    }
}

}  // namespace tovik
