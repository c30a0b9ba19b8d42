// Channel voice greetings, downloaded one at a time on the transport thread: the
// requests are scheduled on its run loop, the connections tell their progress
// there, and the next queued download starts when one ends.
#include "contacts/ChannelProfile.h"
#include "contacts/ProfileList.h"
#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/VoiceIntroEntry.h"
#include "hub/events/NoticeEvents.h"
#include "kit/http/UrlConnection.h"
#include "kit/log/Log.h"
#include "signin/DownLoadEntry.h"
#include "transport/Server.h"

#include <algorithm>

namespace tovik {

namespace {

constexpr int32_t kFirstErrorStatus = 400;

bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

// --- Requesting (any thread) ---

void TovikClient::scheduleVoiceDownload(const std::shared_ptr<DownLoadEntry>& entry) {
    const auto loop = Server::get()->runLoop();
    const bool scheduled = loop && loop->perform([weakHub = weak_from_this(), entry] {
        if (const auto hub = weakHub.lock()) hub->doDownloadVoiceData(entry);
    });
    if (!scheduled) TLOG_ERROR("[QC-V] No transport run loop, greeting dropped: {}", entry->description());
}

void TovikClient::checkVoiceIntroState(const std::string& channelName) {
    Tovik::addVoiceIntroPlayed(std::make_shared<VoiceIntroEntry>(channelName));
    const auto profile = Tovik::getProfileList()->getChannelProfile(channelName);
    const auto intro = Tovik::getVoiceIntroPlayed(channelName);
    if (!profile || profile->voiceUrl().empty() || !intro || intro->voiceMessage()) return;
    scheduleVoiceDownload(DownLoadEntry::initWithName(channelName, profile->voiceUrl()));
}

// --- The download queue (transport thread) ---

void TovikClient::doDownloadVoiceData(const std::shared_ptr<DownLoadEntry>& given) {
    std::lock_guard lock(voiceDataLock_);
    auto found = std::find_if(arrayVoiceData_.begin(), arrayVoiceData_.end(),
                              [&](const auto& queued) { return queued->isEqual(*given); });
    std::shared_ptr<DownLoadEntry> entry = found != arrayVoiceData_.end() ? *found : given;
    if (found == arrayVoiceData_.end()) {
        entry->request = kit::HttpRequest(entry->urlString);
        entry->request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
        arrayVoiceData_.push_back(entry);
    }
    if (entry->connection || anyDownloadsInProgress()) return;
    if (!downloadVoiceGetData(entry)) {
        TLOG_ERROR("[QC-V] Failed to get data, getting next entry {}", entry->name);
        downloadNextVoiceFile();
    }
}

void TovikClient::downloadNextVoiceFile() {
    std::lock_guard lock(voiceDataLock_);
    if (arrayVoiceData_.empty()) return;
    // A download whose transport run loop ended reports here from elsewhere: the
    // next one starts on the transport thread, when it runs again.
    const auto loop = Server::get()->runLoop();
    if (!loop || !loop->isCurrent()) return scheduleVoiceDownload(arrayVoiceData_.front());
    doDownloadVoiceData(arrayVoiceData_.front());
}

bool TovikClient::downloadVoiceGetData(const std::shared_ptr<DownLoadEntry>& entry) {
    std::lock_guard lock(voiceDataLock_);
    if (!isWebAddress(entry->urlString)) {
        TLOG_ERROR("[QC-V]: downloadVoiceGetData - request failed {} removing entry", entry->description());
        removeDownloadEntry(entry);
        return false;
    }
    entry->connection = kit::UrlConnection::start(entry->request, weak_from_this());
    return true;
}

bool TovikClient::anyDownloadsInProgress() const {
    std::lock_guard lock(voiceDataLock_);
    return std::any_of(arrayVoiceData_.begin(), arrayVoiceData_.end(),
                       [](const auto& entry) { return entry->connection != nullptr; });
}

std::shared_ptr<DownLoadEntry> TovikClient::getDownloadEntryForConnection(const kit::UrlConnection& connection) const {
    std::lock_guard lock(voiceDataLock_);
    const auto found = std::find_if(arrayVoiceData_.begin(), arrayVoiceData_.end(),
                                    [&](const auto& entry) { return entry->connection.get() == &connection; });
    return found != arrayVoiceData_.end() ? *found : nullptr;
}

void TovikClient::removeDownloadEntry(const std::shared_ptr<DownLoadEntry>& entry) {
    std::lock_guard lock(voiceDataLock_);
    const auto found = std::find_if(arrayVoiceData_.begin(), arrayVoiceData_.end(),
                                    [&](const auto& queued) { return queued->isEqual(*entry); });
    if (found == arrayVoiceData_.end()) {
        TLOG_ERROR("[QC-V]: removeDownloadEntry: Not found [{}]", entry->description());
        return;
    }
    arrayVoiceData_.erase(found);
}

std::vector<std::shared_ptr<DownLoadEntry>> TovikClient::voiceDownloads() const {
    std::lock_guard lock(voiceDataLock_);
    return arrayVoiceData_;
}

// --- The connections' callbacks (transport thread) ---

void TovikClient::didReceiveResponse(kit::UrlConnection& connection, const kit::HttpResponse& response) {
    std::lock_guard lock(voiceDataLock_);
    const auto entry = getDownloadEntryForConnection(connection);
    if (entry && response.status >= kFirstErrorStatus) entry->statusCode = static_cast<int32_t>(response.status);
}

void TovikClient::didReceiveData(kit::UrlConnection& connection, const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(voiceDataLock_);
    if (const auto entry = getDownloadEntryForConnection(connection))
        entry->data.insert(entry->data.end(), bytes.begin(), bytes.end());
}

void TovikClient::connectionDidFinishLoading(kit::UrlConnection& connection) {
    std::lock_guard lock(voiceDataLock_);
    const auto entry = getDownloadEntryForConnection(connection);
    if (!entry) return;
    // An error page is no greeting.
    if (entry->statusCode >= kFirstErrorStatus) return didFailWithError(connection, "HTTP " + std::to_string(entry->statusCode));
    if (const auto intro = Tovik::getVoiceIntroPlayed(entry->name)) intro->setVoiceMessage(entry->data);
    sendEvent(ObjectEvent::initWithType(EVENT_VOICE_INTRO_READY, entry));
    removeDownloadEntry(entry);
    downloadNextVoiceFile();
}

void TovikClient::didFailWithError(kit::UrlConnection& connection, const std::string& error) {
    std::lock_guard lock(voiceDataLock_);
    const auto entry = getDownloadEntryForConnection(connection);
    if (!entry) return;
    TLOG_ERROR("[QC-V]: connection failed for {} ({})", entry->name, error);
    entry->data.clear();
    sendEvent(ObjectEvent::initWithType(EVENT_VOICE_INTRO_FAILED, entry));
    removeDownloadEntry(entry);
    downloadNextVoiceFile();
}

}  // namespace tovik
