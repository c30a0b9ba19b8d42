#pragma once

#include "hub/ApplicationShell.h"
#include "hub/TovikClient.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tovik {

class BlueToothLE;
class Contact;
class ContactList;
struct LocationEntry;
class ProfileList;
class UnFinishedMessageList;
class VoiceIntroEntry;
namespace kit::ui {
class TabBarController;
}

// The accessor class: class operations that reach the process-wide objects, the
// device id, the badges, the visible screen and a few process-wide flags.
//
// The first class operation, whichever it is, initializes the accessor once: it
// loads the device-id keychain item, creates the hub (the shell gives it its alerter
// when it launches) and reads the first-run flag.
// Callers on other threads wait for that; the initializing thread itself may
// re-enter (creating the hub asks for the device id). Any thread; the flags and
// counters are written by one kind of caller each.
class Tovik {
public:
    // The single client hub, made once with the stored device id; never nullptr.
    static const std::shared_ptr<TovikClient>& getClient();
    static std::shared_ptr<ContactList> getContactList();
    static std::shared_ptr<UnFinishedMessageList> getUnFinishedMessageList();
    static std::shared_ptr<BlueToothLE> getBlueToothLe();
    // The application shell the top layer installed, or while there is none the
    // base, which answers the neutral values (ApplicationShell).
    static ApplicationShell& getApp();
    // The process-wide profile cache; never nullptr.
    static std::shared_ptr<ProfileList> getProfileList();
    static std::shared_ptr<LocationEntry> getlastLocation();

    // The device id: 32 lower-case hex digits, kept in the keychain item
    // ("Tovik Inc", "tovikman") once made, and never recomputed after.
    static std::string getDID();
    // A new random UUID, 36 characters with dashes.
    static std::string getUUID();

    // The configuration's first-run flag as the initialization found it.
    static bool getFirstRun();
    // Audio mixes with other applications when the configuration asks for it and
    // the headset buttons do not work the talk button.
    static bool smartAudioSession();
    static bool isAvPlayerActive();
    static void avPlayerActivate();
    // Never below 0.
    static void avPlayerDeactivate();

    // Pending contact requests of the hub.
    static int64_t getContactRequestCount();
    // 0 in the enterprise edition.
    static int64_t getChannelInviteCount();
    // The icon badge: requests, invitations and pending messages; changed only in
    // the background unless forced.
    static void setAppBadge();
    static void setAppBadge(bool force);
    // Requests and invitations, whenever they differ from the icon badge.
    static void setAppBadgeChannelAndContactRequests();
    // The contact's pending messages on the tab of the first PendingBadgeScreen (the
    // history screen).
    static void setHistoryBadge(const std::shared_ptr<Contact>& contact,
                                const std::shared_ptr<kit::ui::TabBarController>& tabBar);

    // When the application last entered the foreground (seconds since
    // 2001-01-01); now when it never did.
    static void saveAppEnteredForeground(double time);
    static double getForegroundTime();
    static void setTalkScreenVisible(bool visible);
    static bool isTalkScreenVisible();
    // The number the visible screen records (ScreenNameTable); the status-bar notice
    // of talking follows it.
    static void setVisibleScreen(int screen);
    static int getVisibleScreen();
    // "unknown" outside the table.
    static std::string getVisibleScreenName();
    // "None" outside the table.
    static std::string getVisibleScreenName(int screen);

    // Marks a channel connected or disconnected: the enterprise edition's channel
    // sets, else the channel's enabled flag; an unknown channel changes nothing.
    static void connectDisconnectChannel(const std::string& channelName, bool connect);
    // The operating system's version parts, read on the first call and kept.
    static int iOsMajorVersion();
    static int iOsMinorVersion();

    // The channel voice intros already seen, one per channel (ignoring case),
    // sorted by channel name. Add answers NO for nullptr or a channel already held.
    static bool addVoiceIntroPlayed(const std::shared_ptr<VoiceIntroEntry>& entry);
    static bool removeVoiceIntroPlayed(const std::shared_ptr<VoiceIntroEntry>& entry);
    static std::shared_ptr<VoiceIntroEntry> getVoiceIntroPlayed(const std::string& channelName);

    // Leaves the busy status on a push-to-talk press, when signed in and the
    // configuration asks for it.
    static void clearBusyState();
    // Whether the user allowed the microphone.
    static void setMicrophoneEnabled(bool enabled);
    static bool isMicrophoneEnabled();
    // The in-process notification posted when the active account is switched.
    static std::string accountSwitchNotifyName() { return "AccountSwitchNotify"; }

    Tovik() = delete;
};

}  // namespace tovik
