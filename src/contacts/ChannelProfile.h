#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "contacts/Profile.h"

namespace tovik {

// The numbers behind the channel type texts.
enum ChannelTypeCode : int {
    ChannelTypeOpen = 0,
    ChannelTypeBroadcast = 1,
    ChannelTypeProtected = 2,
    ChannelTypeProtectedPlus = 3,
};

// The profile of a channel: the base fields and the channel's settings (type,
// talking and picture policies, categories, web path). Threads as for Profile.
class ChannelProfile : public Profile {
public:
    // A channel profile of that name with the settings' defaults.
    explicit ChannelProfile(std::string contactName = std::string());
    static std::shared_ptr<ChannelProfile> initWithContactName(std::string contactName);

    bool isExplicit() const { return explicit_; }
    void setExplicit(bool value) { explicit_ = value; }
    bool hasPassword() const { return hasPassword_; }
    void setHasPassword(bool value) { hasPassword_ = value; }
    bool promote() const { return promote_; }
    void setPromote(bool value) { promote_ = value; }
    bool requiresVerifiedEmail() const { return requiresVerifiedEmail_; }
    void setRequiresVerifiedEmail(bool value) { requiresVerifiedEmail_ = value; }
    bool noReputation() const { return noReputation_; }
    void setNoReputation(bool value) { noReputation_ = value; }
    // Seconds.
    int adminInterruptTime() const { return adminInterruptTime_; }
    void setAdminInterruptTime(int seconds) { adminInterruptTime_ = seconds; }
    int userInterruptTime() const { return userInterruptTime_; }
    void setUserInterruptTime(int seconds) { userInterruptTime_ = seconds; }
    // Category codes; nothing when the profile has no list.
    Texts categories() const { return categories_.get(); }
    void setCategories(Texts codes) { categories_.set(std::move(codes)); }
    // "never", "speak" or "always"; nothing when not set.
    std::optional<std::string> requiresVerifiedPhone() const { return requiresVerifiedPhone_.get(); }
    void setRequiresVerifiedPhone(std::optional<std::string> value) { requiresVerifiedPhone_.set(std::move(value)); }
    // The picture policy: "admin", "open" or "premod"; nothing when not set.
    std::optional<std::string> imageMessageType() const { return imageMessageType_.get(); }
    void setImageMessageType(std::optional<std::string> value) { imageMessageType_.set(std::move(value)); }
    // The channel type text (see typeToString); nothing when not set.
    std::optional<std::string> participationType() const { return participationType_.get(); }
    void setParticipationType(std::optional<std::string> value) { participationType_.set(std::move(value)); }
    std::string path() const { return path_.get(); }
    void setPath(std::string value) { path_.set(std::move(value)); }

    // Refuses (with an error line) a profile that is no ChannelProfile.
    void update(const Profile& other) override;
    void copyFrom(const Profile& other) override;
    std::string getId() const override;
    std::string toString() const override;
    bool showPicture() const override { return !hidePicture(); }

    // Whether the channel accepts picture messages (a known picture policy).
    bool supportsImages() const;
    // 1..3 as their texts, every other number as "open".
    static std::string typeToString(int type);
    // The exact texts of 1..3 as their numbers, everything else as 0.
    static int typeFromString(const std::optional<std::string>& text);

private:
    // The settings that update() and copyFrom() both take over as they are.
    void copySettings(const ChannelProfile& other);

    std::atomic<bool> explicit_{false};
    std::atomic<bool> hasPassword_{false};
    std::atomic<bool> promote_{true};
    std::atomic<bool> requiresVerifiedEmail_{false};
    std::atomic<bool> noReputation_{false};
    std::atomic<int> adminInterruptTime_;
    std::atomic<int> userInterruptTime_;
    LockedField<Texts> categories_;
    LockedField<std::optional<std::string>> requiresVerifiedPhone_;
    LockedField<std::optional<std::string>> imageMessageType_;
    LockedField<std::optional<std::string>> participationType_;
    LockedField<std::string> path_;
};

}  // namespace tovik
