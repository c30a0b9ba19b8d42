#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "contacts/ChannelProfile.h"
#include "contacts/Profile.h"
#include "contacts/ProfileRequest.h"
#include "contacts/UserProfile.h"
#include "foundation/Vector.h"

namespace tovik {

class Contact;

// The process's one cache of profiles (Tovik::getProfileList), at most one per
// name (ignoring case) and type, sorted for binary search; the record of profiles
// asked for recently; and the stored form of the cache under
// "tovik_profiles.profiles" (consumer edition only).
//
// Any thread. Two re-entrant locks: the profile lock (the contactProfiles vector's
// own) and the request lock (the requestedProfiles vector's), always in that order.
// The contact list's locks come BEFORE the profile lock: the contact list removes
// profiles while holding its contacts lock, so this list never calls into the
// contact list while holding the profile lock (it looks contacts up first, or
// works on a snapshot of the cache).
class ProfileList {
public:
    using Profiles = Vector<Profile::Pointer>;
    using Requests = Vector<ProfileRequest::Pointer>;

    ProfileList();

    // The single reader of a ProfileJson object: a UserProfile when "user" holds a
    // name, else a ChannelProfile when "channel" does, else nullptr.
    static Profile::Pointer profileFromJSON(const nlohmann::json& dictionary);
    // The stored form of one profile (an entry of "profile_list").
    static nlohmann::json profileToJSON(const Profile& profile);

    const std::string& profileFileName() const { return profileFileName_; }

    // ---- The stored cache ---------------------------------------------------------
    void loadSavedProfiles();
    void saveProfiles();
    nlohmann::json profileListToJSON();

    // ---- Lookups ------------------------------------------------------------------
    Profile::Pointer getProfile(const std::string& name, int contactType) const;
    std::shared_ptr<UserProfile> getUserProfile(const std::string& name) const;
    std::shared_ptr<ChannelProfile> getChannelProfile(const std::string& name) const;
    Profile::Pointer findProfile(const Profile::Pointer& profile) const;
    bool hasProfile(const Profile::Pointer& profile) const;
    // A new vector of the cached profiles in order.
    std::shared_ptr<Profiles> getProfiles() const;
    int64_t getProfileCount() const;

    // ---- Changes ------------------------------------------------------------------
    // YES when the profile became a new entry; NO when it updated the cached one or
    // was dropped by the age rule. The contact of that name and type gets it.
    bool addProfile(const Profile::Pointer& profile, bool requireContact);
    void flushProfileImageCache(const Profile::Pointer& profile);
    void flushProfileImageCache(const Profile::Pointer& profile, bool fromDisk);
    // Flushes its pictures, forgets its request records and every equal entry; YES.
    bool removeProfile(const Profile::Pointer& profile);
    void resetProfileList();
    void showProfiles() const;
    void showRequestedProfiles() const;

    // ---- Request records (15-minute window) ---------------------------------------
    void addRequestedProfile(const std::string& name, int contactType);
    bool requestedProfileExists(const ProfileRequest::Pointer& request) const;
    bool profileWasRequested(const std::string& name, int contactType) const;
    void removeRequestedProfile(const std::string& name, int contactType);
    void clearRequestedProfiles();

    static constexpr double kRequestWindowSeconds = 900;
    static constexpr double kKeepWithoutContactSeconds = 2592000;  // 30 days

private:
    // The index of the first entry equal to the probe (same name and type), or kNotFound.
    int64_t indexOf(const Profile::Pointer& probe) const;
    // The index of the first record equal to the request, or kNotFound.
    int64_t findRequest(const ProfileRequest::Pointer& request) const;
    void forgetRequests(const ProfileRequest::Pointer& request);
    static std::shared_ptr<Contact> contactFor(const Profile& profile);
    static bool isSignedInUser(const std::string& name);

    const std::string profileFileName_;
    Profiles contactProfiles_;
    Requests requestedProfiles_;
    // Serializes loads, so that only one fills an empty cache.
    std::mutex loadLock_;
};

}  // namespace tovik
