// The hub's profile-server requests: profiles fetched in bounded batches, the own
// or a channel's profile updated, picture and greeting deleted, channel web paths
// checked. The workers start their request at once; its completion runs on a
// global queue, stores what came back and reports with events.
#include "contacts/ChannelProfile.h"
#include "contacts/Contact.h"
#include "contacts/ProfileList.h"
#include "contacts/UserProfile.h"
#include "foundation/Version.h"
#include "hub/Command.h"
#include "hub/CommandDispatchTable.h"
#include "hub/Tovik.h"
#include "hub/TovikClient.h"
#include "hub/VoiceIntroEntry.h"
#include "hub/events/ErrorEvent.h"
#include "hub/events/NoticeEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoopTimer.h"
#include "requests/NetworkChannelCheckPath.h"
#include "requests/NetworkDeleteProfileItem.h"
#include "requests/NetworkGetProfileData.h"
#include "requests/NetworkUpdateProfile.h"
#include "signin/AccountManager.h"
#include "signin/DownLoadEntry.h"

#include <fmt/format.h>

#include <algorithm>

namespace tovik {

namespace {

constexpr double kProfileRequestSeconds = 5.0;
// The most needed profiles one timer run asks for.
constexpr size_t kNeededProfilesBatch = 50;
// The most names one fetch sends.
constexpr size_t kProfileFetchLimit = 100;

bool activeAccountHasName() { return !AccountManager::getActiveAccount()->username().empty(); }

}  // namespace

void addProfileCommandRows(CommandDispatchTable& table) {
    table.add(InternalCommandId::GET_PROFILE_METADATA, [](TovikClient& hub, const CommandValue& data) {
        hub.doGetProfileMetaData(data["users"].asTexts(), data["channels"].asTexts());
    });
    table.add(InternalCommandId::CHANNEL_CHECK_PATH, [](TovikClient& hub, const CommandValue& data) {
        hub.doCheckChannelPath(data["path"].asText().value_or(""));
    });
    table.add(InternalCommandId::DELETE_PROFILE_PICTURE, [](TovikClient& hub, const CommandValue& data) {
        hub.doDeleteProfileItem(data["name"].asText().value_or(""), NetworkDialogueToProfileServer::kItemPicture);
    });
    table.add(InternalCommandId::DELETE_PROFILE_VOICE, [](TovikClient& hub, const CommandValue& data) {
        hub.doDeleteProfileItem(data["name"].asText().value_or(""), NetworkDialogueToProfileServer::kItemVoice);
    });
}

// --- Asking for profiles (any thread) ---

void TovikClient::getUserProfileMetaData(const std::string& username) {
    if (username.empty()) return;
    TLOG_DEBUG("[TC] getUserProfileMetaData: {}", username);
    getProfileMetaData(std::vector<std::string>{username}, std::nullopt);
}

void TovikClient::getChannelProfileMetaData(const std::string& channelName) {
    if (Version::isMesh() || channelName.empty()) return;
    TLOG_DEBUG("[TC] getChannelProfileMetaData: {}", channelName);
    getProfileMetaData(std::nullopt, std::vector<std::string>{channelName});
}

void TovikClient::getProfileMetaData(const std::optional<std::vector<std::string>>& users,
                                     const std::optional<std::vector<std::string>>& channels) {
    if (!networkConnectionPresent() || !activeAccountHasName()) return;
    const auto userNames = users.value_or(std::vector<std::string>{});
    const auto channelNames = channels.value_or(std::vector<std::string>{});
    if (userNames.empty() && channelNames.empty())
        return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_PROFILE_METADATA_NOT_POSSIBLE));
    CommandValue::Dictionary data{{"users", CommandValue::texts(userNames)},
                                  {"channels", CommandValue::texts(channelNames)}};
    queueCommand(std::make_shared<Command>(InternalCommandId::GET_PROFILE_METADATA, CommandValue(std::move(data))));
}

// --- The needed profiles and their timer ---

void TovikClient::addProfileNeeded(const std::shared_ptr<ProfileRequest>& request) {
    if (!request) return;
    std::lock_guard lock(profilesNeededLock_);
    const bool known = std::any_of(arrayProfilesNeeded_.begin(), arrayProfilesNeeded_.end(),
                                   [&](const auto& entry) { return entry->isEqual(*request); });
    if (!known) arrayProfilesNeeded_.push_back(request);
    startProfileRequestTimer();
}

std::vector<std::shared_ptr<ProfileRequest>> TovikClient::profilesNeeded() const {
    std::lock_guard lock(profilesNeededLock_);
    return arrayProfilesNeeded_;
}

void TovikClient::startProfileRequestTimer() {
    std::lock_guard lock(profilesNeededLock_);
    if (profileRequestTimer_) return;
    start();
    profileRequestTimer_ = kit::RunLoopTimer::schedule(getClientRunloop(), kProfileRequestSeconds, false,
                                                       [weakHub = weak_from_this()] {
                                                           if (auto hub = weakHub.lock()) hub->requestNeededProfiles();
                                                       });
}

void TovikClient::stopProfileRequestTimer() {
    std::lock_guard lock(profilesNeededLock_);
    if (profileRequestTimer_) profileRequestTimer_->invalidate();
    profileRequestTimer_.reset();
}

void TovikClient::requestNeededProfiles() {
    std::lock_guard lock(profilesNeededLock_);
    const auto profiles = Tovik::getProfileList();
    std::vector<std::string> users;
    std::vector<std::string> channels;
    const size_t count = std::min(kNeededProfilesBatch, arrayProfilesNeeded_.size());
    for (size_t i = 0; i < count; ++i) {
        const auto& entry = arrayProfilesNeeded_[i];
        // Asked for again: the time stamp said the cached one is old.
        profiles->removeRequestedProfile(entry->name(), entry->type());
        (entry->type() != ContactTypeUser ? channels : users).push_back(entry->name());
    }
    arrayProfilesNeeded_.erase(arrayProfilesNeeded_.begin(), arrayProfilesNeeded_.begin() + static_cast<std::ptrdiff_t>(count));
    getProfileMetaData(users, channels);
    stopProfileRequestTimer();
    if (!arrayProfilesNeeded_.empty()) startProfileRequestTimer();
}

// --- Fetching (command thread) ---

void TovikClient::doGetProfileMetaData(const std::vector<std::string>& users, const std::vector<std::string>& channels) {
    if (!activeAccountHasName()) return;
    const auto profiles = Tovik::getProfileList();
    std::vector<std::string> chosenUsers;
    std::vector<std::string> chosenChannels;
    // Names the bound leaves out wait for the timer instead of being lost.
    std::vector<std::shared_ptr<ProfileRequest>> leftOver;
    auto choose = [&](const std::vector<std::string>& names, int type, std::vector<std::string>& chosen) {
        for (const auto& name : names) {
            if (profiles->profileWasRequested(name, type)) continue;
            if (chosenUsers.size() + chosenChannels.size() >= kProfileFetchLimit) {
                leftOver.push_back(ProfileRequest::initWithName(name, type));
                continue;
            }
            profiles->addRequestedProfile(name, type);
            chosen.push_back(name);
        }
    };
    choose(users, ContactTypeUser, chosenUsers);
    choose(channels, ContactTypeChannel, chosenChannels);
    for (const auto& request : leftOver) addProfileNeeded(request);

    if (chosenUsers.empty() && chosenChannels.empty()) {
        TLOG_ERROR("[QC]doGetProfileMetaData -- nothing to do");
        return sendEvent(Event::initWithType(EVENT_PROFILELIST_UPATED));
    }
    auto request = std::make_shared<NetworkGetProfileData>(shared_from_this(), chosenUsers, chosenChannels);
    request->runAsync([weakHub = weak_from_this(), request, chosenUsers, chosenChannels] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        if (request->success()) {
            std::vector<std::shared_ptr<Profile>> received;
            for (const auto& json : request->profiles())
                if (auto profile = hub->addSaveProfile(json)) received.push_back(std::move(profile));
            hub->sendEvent(Event::initWithType(EVENT_PROFILELIST_UPATED, received));
            hub->setProfileListDirty(true);
            return;
        }
        const auto profiles = Tovik::getProfileList();
        for (const auto& name : chosenUsers) profiles->removeRequestedProfile(name, ContactTypeUser);
        for (const auto& name : chosenChannels) profiles->removeRequestedProfile(name, ContactTypeChannel);
        TLOG_ERROR("Get Profile data failed [{}]", request->errorString());
        hub->sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_PROFILE_METADATA_FAILED));
    });
}

// --- A received profile (any thread) ---

std::shared_ptr<Profile> TovikClient::addSaveProfile(const nlohmann::json& json) {
    auto profile = ProfileList::profileFromJSON(json);
    if (!profile) return nullptr;
    Tovik::getProfileList()->addProfile(profile, false);
    if (profile->contactType() != ContactTypeUser) {
        const auto intro = Tovik::getVoiceIntroPlayed(profile->contactName());
        if (intro && !intro->played()) {
            if (profile->voiceUrl().empty()) {
                intro->setPlayed(true);
            } else {
                scheduleVoiceDownload(DownLoadEntry::initWithName(profile->contactName(), profile->voiceUrl()));
            }
        }
    }
    return profile;
}


// --- Updating and deleting (the caller's thread, or the command thread) ---

nlohmann::json TovikClient::profileMetadata(const Profile& profile) {
    nlohmann::json metadata = nlohmann::json::object();
    if (const auto* user = dynamic_cast<const UserProfile*>(&profile)) {
        metadata["user"] = user->contactName();
        metadata["name"] = user->userFullName();
    } else if (const auto* channel = dynamic_cast<const ChannelProfile*>(&profile)) {
        metadata["channel"] = channel->contactName();
        if (const auto categories = channel->categories(); categories && !categories->empty())
            metadata["categories"] = *categories;
        if (!channel->path().empty()) metadata["path"] = channel->path();
        metadata["explicit"] = channel->isExplicit();
        metadata["no_rep"] = channel->noReputation();
        metadata["require_verified_email"] = channel->requiresVerifiedEmail();
        metadata["admin_interrupt_time"] = channel->adminInterruptTime();
        metadata["user_interrupt_time"] = channel->userInterruptTime();
        metadata["promote"] = channel->promote();
        metadata["require_verified_phone"] = channel->requiresVerifiedPhone().value_or("");
        metadata["type"] = channel->participationType().value_or("");
        metadata["img"] = channel->imageMessageType().value_or("");
        metadata["has_password"] = channel->hasPassword();
    }
    metadata["hide_picture"] = profile.hidePicture();
    metadata["location"] = profile.location();
    metadata["website"] = profile.website();
    metadata["about"] = profile.about();
    if (const auto languages = profile.languages(); languages && !languages->empty()) metadata["languages"] = *languages;
    return metadata;
}

void TovikClient::updateProfile(const std::shared_ptr<Profile>& profile,
                                const std::optional<std::vector<uint8_t>>& pictureData,
                                const std::optional<std::vector<uint8_t>>& thumbnailData,
                                const std::optional<std::vector<uint8_t>>& voiceData, bool deletePicture,
                                bool deleteVoice) {
    if (Version::isMesh()) return;
    if (!profile || profile->contactName().empty())
        return sendEvent(ErrorEvent::initWithError(CLIENT_ERROR_PROFILE_UPDATE_NOT_POSSIBLE));
    auto request = std::make_shared<NetworkUpdateProfile>(shared_from_this(), profileMetadata(*profile), pictureData,
                                                          thumbnailData, voiceData, deletePicture, deleteVoice);
    request->runAsync([weakHub = weak_from_this(), request] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        if (!request->success()) {
            return hub->sendEvent(ErrorEvent::initWithErrorAndErrorMessage(
                CLIENT_ERROR_PROFILE_UPDATE_FAILED, fmt::format("Update profile failed [{}]", request->errorString())));
        }
        if (const auto answer = request->profile()) hub->addSaveProfile(*answer);
        // The status goes out from the command thread, as every status update does.
        hub->queueCommand(std::make_shared<Command>(InternalCommandId::UPDATE_STATUS));
        hub->sendEvent(Event::initWithType(EVENT_PROFILE_UPDATED));
    });
}

void TovikClient::checkChannelProfilePath(const std::string& path) {
    if (Version::isMesh()) return;
    queueCommand(std::make_shared<Command>(InternalCommandId::CHANNEL_CHECK_PATH, CommandValue::Dictionary{{"path", path}}));
}

void TovikClient::doCheckChannelPath(const std::string& path) {
    auto request = std::make_shared<NetworkChannelCheckPath>(shared_from_this(), path);
    request->runAsync([weakHub = weak_from_this(), request] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        int type = EVENT_CHANNEL_PROFILE_SUCCESS;
        if (!request->success())
            type = request->errorString().rfind("invalid", 0) == 0 ? EVENT_CHANNEL_PROFILE_INVALID
                                                                    : EVENT_CHANNEL_PROFILE_UNAVAILABLE;
        hub->sendEvent(Event::initWithType(type));
    });
}

void TovikClient::deleteProfilePicture(const std::string& channelName, bool isChannel) {
    queueProfileItemDeletion(channelName, isChannel, InternalCommandId::DELETE_PROFILE_PICTURE,
                             CLIENT_ERROR_PROFILE_PICTURE_DELETE_WITHOUT_NAME);
}

void TovikClient::deleteProfileVoice(const std::string& channelName, bool isChannel) {
    queueProfileItemDeletion(channelName, isChannel, InternalCommandId::DELETE_PROFILE_VOICE,
                             CLIENT_ERROR_PROFILE_VOICE_DELETE_WITHOUT_NAME);
}

void TovikClient::queueProfileItemDeletion(const std::string& channelName, bool isChannel, int commandId,
                                           int errorWithoutName) {
    if (Version::isMesh()) return;
    if (isChannel && channelName.empty()) return sendEvent(ErrorEvent::initWithError(errorWithoutName));
    queueCommand(std::make_shared<Command>(commandId, CommandValue::Dictionary{{"name", isChannel ? channelName : ""}}));
}

void TovikClient::doDeleteProfileItem(const std::string& name, int type) {
    auto request = std::make_shared<NetworkDeleteProfileItem>(shared_from_this(), name, !name.empty(), type);
    request->runAsync([weakHub = weak_from_this(), request] {
        const auto hub = weakHub.lock();
        if (!hub) return;
        if (!request->success()) {
            return hub->sendEvent(ErrorEvent::initWithErrorAndErrorMessage(
                CLIENT_ERROR_PROFILE_UPDATE_FAILED,
                fmt::format("NetworkDeleteProfileItem failed [{}]", request->errorString())));
        }
        if (const auto answer = request->profile()) hub->addSaveProfile(*answer);
        hub->sendEvent(Event::initWithType(EVENT_PROFILEITEM_REMOVED));
        if (hub->signedIn()) hub->queueCommand(std::make_shared<Command>(InternalCommandId::UPDATE_STATUS));
    });
}

}  // namespace tovik
