#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/LockedField.h"
#include "foundation/ContainerElement.h"

namespace tovik {

// The public description of a user or a channel that the profile server keeps:
// location, website, about text, picture and thumbnail addresses, voice greeting,
// languages and times. UserProfile and ChannelProfile add their own fields.
//
// Profiles are read on the main thread and written on the hub's threads and on
// request completion queues. Every field is read and written whole (texts and lists
// are LockedFields, numbers and flags atomics), so a reader never sees a torn
// value but may see a profile halfway through update(). The profile list calls
// update() under its profile lock; screens edit copies made with copyFrom().
class Profile {
public:
    using Pointer = std::shared_ptr<Profile>;
    using Texts = std::optional<std::vector<std::string>>;
    using CompareBlock = Comparator<Pointer>;

    // A profile of that name and type with an empty languages list.
    Profile(std::string contactName, int contactType);
    virtual ~Profile() = default;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    static Pointer initWithContactName(std::string contactName, int contactType);

    // ---- Fields -------------------------------------------------------------------
    bool hidePicture() const { return hidePicture_; }
    void setHidePicture(bool hide) { hidePicture_ = hide; }
    int completenessItemCount() const { return kCompletenessItemCount; }
    std::string contactName() const { return contactName_.get(); }
    void setContactName(std::string name) { contactName_.set(std::move(name)); }
    int contactType() const { return contactType_; }
    void setContactType(int type) { contactType_ = type; }
    std::string location() const { return location_.get(); }
    void setLocation(std::string text) { location_.set(std::move(text)); }
    std::string website() const { return website_.get(); }
    void setWebsite(std::string text) { website_.set(std::move(text)); }
    std::string about() const { return about_.get(); }
    void setAbout(std::string text) { about_.set(std::move(text)); }
    std::string pictureUrl() const { return pictureUrl_.get(); }
    void setPictureUrl(std::string url) { pictureUrl_.set(std::move(url)); }
    std::string pictureThumbnailUrl() const { return pictureThumbnailUrl_.get(); }
    void setPictureThumbnailUrl(std::string url) { pictureThumbnailUrl_.set(std::move(url)); }
    std::string voiceUrl() const { return voiceUrl_.get(); }
    void setVoiceUrl(std::string url) { voiceUrl_.set(std::move(url)); }
    // Opaque text of the profile server, kept as received.
    std::string key() const { return key_.get(); }
    void setKey(std::string key) { key_.set(std::move(key)); }
    // Nothing when the profile has no list.
    Texts languages() const { return languages_.get(); }
    void setLanguages(Texts languages) { languages_.set(std::move(languages)); }
    // Seconds since 1970, as the server stamps them.
    double timeStamp() const { return timeStamp_; }
    void setTimeStamp(double seconds) { timeStamp_ = seconds; }
    double creationDate() const { return creationDate_; }
    void setCreationDate(double seconds) { creationDate_ = seconds; }

    // ---- Overridable operations ---------------------------------------------------
    // Takes over a newer copy of the same profile and drops the cached pictures it
    // makes stale. The kinds refuse a profile of the other kind.
    virtual void update(const Profile& other);
    // Makes this profile a deep copy of the other; touches no cached picture.
    virtual void copyFrom(const Profile& other);
    // The change-detection text: equal texts mean unchanged profiles.
    virtual std::string getId() const;
    // One line per field, for logs.
    virtual std::string toString() const;
    virtual bool showPicture() const { return true; }

    std::string description() const { return toString(); }
    // 0 to 6: one for each filled text of location, website, about, picture and
    // voice, and one for a non-empty languages list.
    int getCompletenessValue() const;

    // Sets the base fields from ProfileJson keys (see the .cpp for which).
    void setValues(const nlohmann::json& values);

    // ---- Pictures -----------------------------------------------------------------
    // Drops the cached pictures of both addresses when they differ, or when the
    // address's upload time is later than the cached file.
    void checkForChangedImage(const std::string& oldUrl, const std::string& newUrl) const;
    // The upload time a picture address carries ("...g?t=<seconds>") plus 10 s; 0 when none.
    static double timeInvervalFromUrl(const std::string& url);
    static std::string stringTimeIntervalUrl(const std::string& url);
    // When the cached picture's file was written (seconds since 1970); 0 without a picture address.
    double imageTimestamp() const;

    // ---- Identity and order -------------------------------------------------------
    // The same name ignoring case and the same type, whatever the kinds.
    bool isEqual(const Profile& other) const;
    bool operator==(const Profile& other) const { return isEqual(other); }
    std::size_t hash() const;
    // Name ignoring case, then the greater type first; a missing profile sorts after.
    static CompareBlock getCompareBlock();

    static constexpr int kCompletenessItemCount = 6;

protected:
    // The kinds override and call these.
    void copyBaseFrom(const Profile& other);
    std::string baseId() const;
    std::string baseDescription() const;

private:
    // Every field but the key, as update() and copyFrom() both take them.
    void copyContent(const Profile& other);

    std::atomic<bool> hidePicture_{false};
    LockedField<std::string> contactName_;
    std::atomic<int> contactType_;
    LockedField<std::string> location_;
    LockedField<std::string> website_;
    LockedField<std::string> about_;
    LockedField<std::string> pictureUrl_;
    LockedField<std::string> pictureThumbnailUrl_;
    LockedField<std::string> voiceUrl_;
    LockedField<std::string> key_;
    LockedField<Texts> languages_;
    std::atomic<double> timeStamp_{0};
    std::atomic<double> creationDate_{0};
};

}  // namespace tovik
