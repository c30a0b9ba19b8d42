#pragma once

#include "app/TovikAppDelegate.h"
#include "hub/TovikClient.h"
#include "media/LocationEntry.h"

#include <memory>
#include <string>

namespace tovik {

class ProfileList;

// The accessor class: class operations that reach the process-wide objects.
class Tovik {
public:
    // The single client hub, made on the first call (once, also when first called
    // from several threads at the same time); never nullptr. Any thread.
    static const std::shared_ptr<TovikClient>& getClient();
    // The application shell, made on the first call; never nullptr. Any thread.
    static TovikAppDelegate& getApp();

    // The device id as text, made once (a random UUID) unless set before. Any thread.
    static std::string getDID();
    static void setDID(const std::string& did);
    // The process-wide profile cache; never nullptr. Any thread.
    static std::shared_ptr<ProfileList> getProfileList();
    // Pending contact-request notifications of the hub. Any thread.
    static int64_t getContactRequestCount();
    static void setContactRequestCount(int64_t count);
    // Whether the user allowed the microphone. Any thread.
    static void setMicrophoneEnabled(bool enabled);
    static bool isMicrophoneEnabled();
    // The platform's major version (kit::Device's), which features that came with a
    // version are compared with; read on the first call and kept. Any thread.
    static int iOsMajorVersion();
    // The name of the notification posted in the process when the active account
    // has been switched. Any thread.
    static std::string accountSwitchNotifyName();
    // The last known location: one entry made empty on the first call, which
    // nothing fills, so readers find no location. Main thread.
    static LocationEntry& getlastLocation();

    Tovik() = delete;
};

}  // namespace tovik
