/*
 * Gives out the fixed texts of the exchange with the watch as string literals, with no state.
 * WatchKitManager uses them as JSON keys, as the names in its table of request handlers and as the
 * action values of the pushes it queues. Several words have more than one job, so a changed value
 * can touch a request, its reply and a push together, and phone and watch must change in step.
 */
#pragma once

namespace tovik {

// The words phone and watch share: the keys, the "action" values of requests and
// pushes, and the notification that announces a queued push. Everything that
// builds or reads a watch message takes its words from here. The words "Tovik-Notify",
// "messageReceiving", "messageIdle", "messageSending", "time", "missedMessages",
// "incoming" and "id" belong to the watch's side alone: the phone neither sends
// nor reads them.
class WatchKitHelper {
public:
    // The key that picks the handler of a request and tells the kind of a push.
    static constexpr const char* wkAction() { return "action"; }
    static constexpr const char* wkGetRecents() { return "getRecents"; }
    static constexpr const char* wkSetActiveContact() { return "setActiveContact"; }
    static constexpr const char* wkGetActiveContact() { return "getActiveContact"; }
    static constexpr const char* wkSetButtonState() { return "setButtonState"; }
    static constexpr const char* wkActiveContact() { return "activeContact"; }
    // In a contact's record the status of that contact; in a setOnlineStatus request the status
    // the account is to take.
    static constexpr const char* wkStatus() { return "status"; }
    // The contact's type in requests and contact records, but the item's type in the records of
    // getHistory.
    static constexpr const char* wkType() { return "type"; }
    static constexpr const char* wkContactName() { return "contactname"; }
    static constexpr const char* wkContactDisplayName() { return "contactDisplayName"; }
    static constexpr const char* wkRecentsList() { return "recentsList"; }
    // In a setButtonState request zero means released and another number pressed; in a
    // messageStateChange push it is a code from 1 to 4.
    static constexpr const char* wkState() { return "state"; }
    // Both the action that asks for the status and the key that holds it in replies.
    static constexpr const char* wkOnlineStatus() { return "onlineStatus"; }
    // Requests are matched by this exact text, not by the function's name.
    static constexpr const char* wkGetActiveAccount() { return "getActiveAcount"; }
    static constexpr const char* wkImage() { return "image"; }
    static constexpr const char* wkSetOnlineStatus() { return "setOnlineStatus"; }
    // Text made from the entry's date in the recents list, the channel's description in the
    // channel list.
    static constexpr const char* wkDetail() { return "detail"; }
    static constexpr const char* wkGetContactDetails() { return "getContactDetails"; }
    static constexpr const char* wkSignInState() { return "signInState"; }
    static constexpr const char* wkSize() { return "size"; }
    static constexpr const char* wkReadLastDarwinNotify() { return "readLastDarwinNotify"; }
    // Posted without content; the watch fetches the push itself with readLastDarwinNotify.
    static constexpr const char* wkDarwinNotificationName() { return "Tovik-Darwin"; }
    static constexpr const char* wkNotificationName() { return "Tovik-Notify"; }
    static constexpr const char* wkSignOutComplete() { return "signOutComplete"; }
    static constexpr const char* wkSignInComplete() { return "signInComplete"; }
    static constexpr const char* wkOnlineStatusChange() { return "onlineStatusChange"; }
    static constexpr const char* wkMessageReceiving() { return "messageReceiving"; }
    static constexpr const char* wkMessageIdle() { return "messageIdle"; }
    static constexpr const char* wkMessageSending() { return "messageSending"; }
    static constexpr const char* wkPasswordProtected() { return "passwordProtected"; }
    static constexpr const char* wkOnlineCount() { return "onlineCount"; }
    static constexpr const char* wkWakeUp() { return "wakeUp"; }
    static constexpr const char* wkMessageStateChange() { return "messageStateChange"; }
    static constexpr const char* wkNetworkName() { return "networkName"; }
    static constexpr const char* wkChannelConnect() { return "channelConnect"; }
    static constexpr const char* wkChannelDisconnect() { return "channelDisconnect"; }
    static constexpr const char* wkServerSleep() { return "serverSleep"; }
    static constexpr const char* wkServerWake() { return "serverWake"; }
    static constexpr const char* wkSendAlert() { return "sendAlert"; }
    // The action that plays the message again, whereas repeatLastMessage is a flag telling whether
    // there is one to play.
    static constexpr const char* wkReplayLastMessage() { return "replayLastMessage"; }
    // Has three uses: the action that asks for an account's picture, the key of that reply, and a
    // yes or no in a getContactDetails request.
    static constexpr const char* wkNeedProfilePicture() { return "needProfilePicture"; }
    // True goes with the full profile picture, false with a thumbnail or a conversation's picture.
    static constexpr const char* wkSaveInCache() { return "saveInCache"; }
    static constexpr const char* wkRecentsListChanged() { return "recentsListChanged"; }
    static constexpr const char* wkActiveAccountMesh() { return "activeAccountMesh"; }
    static constexpr const char* wkRepeatLastMessage() { return "repeatLastMessage"; }
    static constexpr const char* wkToastMessage() { return "toastMessage"; }
    static constexpr const char* wkMessage() { return "message"; }
    static constexpr const char* wkGetContacts() { return "getContacts"; }
    static constexpr const char* wkContactsList() { return "contactsList"; }
    static constexpr const char* wkGetChannels() { return "getChannels"; }
    static constexpr const char* wkChannelsList() { return "channelsList"; }
    static constexpr const char* wkCallAlertMessage() { return "callAlertMessage"; }
    static constexpr const char* wkTitle() { return "title"; }
    static constexpr const char* wkTime() { return "time"; }
    static constexpr const char* wkMissedMessages() { return "missedMessages"; }
    static constexpr const char* wkIncoming() { return "incoming"; }
    // Used as a request's action, as the key of its reply and as the action of the push that
    // announces a picture.
    static constexpr const char* wkGetImageMessage() { return "getImageMessage"; }
    static constexpr const char* wkId() { return "id"; }
    static constexpr const char* wkGuid() { return "guid"; }
    static constexpr const char* wkChannelName() { return "channelName"; }
    static constexpr const char* wkGetHistory() { return "getHistory"; }
    static constexpr const char* wkHistoryList() { return "historyList"; }
    static constexpr const char* wkDescription() { return "description"; }
    // Belongs to the account's picture in account replies and to the item in history records.
    static constexpr const char* wkTimeString() { return "timeString"; }
    static constexpr const char* wkDirection() { return "direction"; }
    static constexpr const char* wkDetailsOnly() { return "detailsOnly"; }
    static constexpr const char* wkTalkButtonPressed() { return "TalkButtonPressed"; }
    static constexpr const char* wkDarwinCount() { return "DarwinCount"; }
    static constexpr const char* wkProfilePictureChanged() { return "ProfilePictureChanged"; }

    // The class is a mere holder of static functions and cannot be made.
    WatchKitHelper() = delete;
};

}  // namespace tovik
