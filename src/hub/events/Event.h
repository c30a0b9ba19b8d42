#pragma once

#include "foundation/LockedField.h"

#include <any>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tovik {

// The named event numbers of the bus, with the names the event logs print.
#define TOVIK_EVENT_TYPES(X) \
    X(EVENT_SIGN_IN_STARTED, 0) \
    X(EVENT_SIGN_IN_COMPLETED, 1) \
    X(EVENT_SIGN_IN_FAILED, 2) \
    X(EVENT_INFO, 3) \
    X(EVENT_ERROR, 4) \
    X(EVENT_EXCEPTION, 5) \
    X(EVENT_CONTACT_LIST_RECEIVED, 6) \
    X(EVENT_CONTACT_LIST_CHANGED, 7) \
    X(EVENT_KEYBOARD, 8) \
    X(EVENT_PTT_DOWN, 9) \
    X(EVENT_PTT_UP, 10) \
    X(EVENT_ACCOUNT_CREATED, 11) \
    X(EVENT_PASSWORD_CHANGED, 12) \
    X(EVENT_REPORT_SENT, 13) \
    X(EVENT_CONTACT_SEARCH_COMPLETED, 14) \
    X(EVENT_CONTACT_ADDED, 15) \
    X(EVENT_NETWORK_CONNECTED, 16) \
    X(EVENT_NETWORK_DISCONNECTED, 17) \
    X(EVENT_NETWORK_CHANGED, 18) \
    X(EVENT_USERNAME_AVAILABLE, 19) \
    X(EVENT_USERNAME_NOT_AVAILABLE, 20) \
    X(EVENT_SIGN_OUT_STARTED, 21) \
    X(EVENT_SIGN_OUT_COMPLETED, 22) \
    X(EVENT_KICKED, 23) \
    X(EVENT_ONLINE_STATUS_CHANGED, 24) \
    X(EVENT_MESSAGE_STATE_CHANGED, 25) \
    X(EVENT_CHANNEL_CREATED, 26) \
    X(EVENT_CHANNEL_ADDED, 27) \
    X(EVENT_NOTIFICATION, 28) \
    X(EVENT_NO_UPDATE_AVAILABLE, 29) \
    X(EVENT_SIGNAL_LEVEL_CHANGED, 30) \
    X(EVENT_AUDIO_VOLUME_CHANGED, 31) \
    X(EVENT_SELECT_CONTACT, 32) \
    X(EVENT_MEDIA_PERMISSIONS_ERROR, 33) \
    X(EVENT_APP_VISIBILITY_CHANGED, 34) \
    X(EVENT_RECONNECT_COUNT_DOWN, 35) \
    X(EVENT_CHANNEL_SEARCH_COMPLETED, 36) \
    X(EVENT_CHANNEL_USERS_RECEIVED, 37) \
    X(EVENT_CHANNEL_USER_REPORTED, 38) \
    X(EVENT_CHANNEL_DETAILS_RECEIVED, 39) \
    X(EVENT_HISTORY_STORAGE_CHANGED, 40) \
    X(EVENT_SAVE_SETTINGS, 41) \
    X(EVENT_HISTORY_STATE_CHANGED, 42) \
    X(EVENT_TOAST, 43) \
    X(EVENT_PENDING_MESSAGES_UPDATE, 44) \
    X(INVALID_CHANNEL_PASSWORD, 45) \
    X(EVENT_CHANNEL_UPDATED, 46) \
    X(EVENT_FIND_USERS_COMPLETED, 47) \
    X(EVENT_USER_INFO_RECEIVED, 48) \
    X(EVENT_USERINFO_UPDATED, 49) \
    X(EVENT_ACCOUNT_REMOVED, 50) \
    X(EVENT_VISUAL, 51) \
    X(EVENT_CALL_ALERT, 52) \
    X(EVENT_RECONNECT_CANCELED, 53) \
    X(EVENT_CHANNEL_ADMIN_DETAILS_RECEIVED, 54) \
    X(EVENT_MODERATOR_ADDED, 55) \
    X(EVENT_MODERATOR_REMOVED, 56) \
    X(EVENT_TRACKER, 57) \
    X(EVENT_CHANNEL_USER_INVITE, 58) \
    X(EVENT_SHARED_MESSAGES, 59) \
    X(EVENT_TRENDING_CHANNEL_LIST, 60) \
    X(EVENT_PENDING_MESSAGE_FROM, 61) \
    X(EVENT_SEND_LOCATION, 62) \
    X(EVENT_CHANNEL_REPORTED, 63) \
    X(EVENT_USER_REPORTED, 64) \
    X(EVENT_PROFILE_UPDATED, 65) \
    X(EVENT_PROFILELIST_UPATED, 66) \
    X(EVENT_PROFILEITEM_REMOVED, 69) \
    X(EVENT_SOLO_MODE_CHANGE, 71) \
    X(EVENT_LOAD_RECENTS, 72) \
    X(EVENT_TRUSTED_USER_ADDED, 73) \
    X(EVENT_TRUSTED_USER_REMOVED, 74) \
    X(EVENT_CHANNEL_PROTECTED_DETAILS_RECEIVED, 75) \
    X(EVENT_ALERTS_LIST_RECEIVED, 76) \
    X(EVENT_SERVICE_ALERT, 77) \
    X(EVENT_THEME_LIST_RECEIVED, 78) \
    X(EVENT_THEME_CHANGE, 79) \
    X(EVENT_LOCAL, 80) \
    X(EVENT_LOCAL_CHANNEL_ADDED, 81) \
    X(EVENT_LOCAL_CHANNEL_CONNECTED, 82) \
    X(EVENT_LOCATION_CHANGED, 83) \
    X(EVENT_LOCATION_START_CHANGED, 84) \
    X(EVENT_LOCATION_AUTHORIZATION_CHANGED, 85) \
    X(EVENT_BLOCKED_CHANNEL_USERS, 86) \
    X(EVENT_VOICE_INTRO_READY, 87) \
    X(EVENT_CHANNEL_USER_BLOCKED, 88) \
    X(EVENT_TRUSTED_CHANNEL_USERS, 89) \
    X(EVENT_CHANNEL_USER_TRUSTED, 90) \
    X(EVENT_BLUETOOTHLE_EVENT, 92) \
    X(EVENT_VOICE_INTRO_FAILED, 93) \
    X(EVENT_OPEN_URL, 94) \
    X(EVENT_WILL_ENTER_BACKGROUND, 95) \
    X(EVENT_WILL_ENTER_FOREGROUND, 96) \
    X(EVENT_IMAGE_MESSAGE, 97) \
    X(EVENT_CHANNEL_ROLES, 98) \
    X(EVENT_CHANNEL_IMAGE_REPORTED, 99) \
    X(EVENT_USERS_BLOCKED, 100) \
    X(EVENT_USERS_UNBLOCKED, 101) \
    X(EVENT_CHANNEL_USER_MUTED, 102) \
    X(EVENT_MUTED_CHANNEL_USERS, 103) \
    X(EVENT_HISTORY_FLAGS_CHANGED, 104) \
    X(EVENT_VOTE, 105) \
    X(EVENT_ADMIN_REMOVED, 107) \
    X(EVENT_RECENTS_CHANGED, 108) \
    X(EVENT_HISTORY_ACTIVE_ITEM, 109) \
    X(EVENT_QUALITY_OF_SERVICE, 116) \
    X(EVENT_EXIT, 118) \
    X(EVENT_CHANNEL_PROFILE_SUCCESS, 119) \
    X(EVENT_CHANNEL_PROFILE_INVALID, 120) \
    X(EVENT_CHANNEL_PROFILE_UNAVAILABLE, 121) \
    X(EVENT_CONVERSATION_CREATED, 122) \
    X(EVENT_CONVERSATION_FAILED, 123) \
    X(EVENT_CONVERSATION_JOINED, 124) \
    X(EVENT_CONVERSATION_RENAMED, 125) \
    X(EVENT_CACHED_IMAGE_AVAILABLE, 126) \
    X(EVENT_VERIFIED_EMAIL_REQUIRED, 127) \
    X(EVENT_VERIFIED_PHONE_REQUIRED, 128) \
    X(EVENT_PHONE_NUMBER_VERIFIED, 129) \
    X(EVENT_FEATURE_FLAGS_CHANGED, 130)

enum EventType : int {
#define TOVIK_EVENT_TYPE(name, number) name = number,
    TOVIK_EVENT_TYPES(TOVIK_EVENT_TYPE)
#undef TOVIK_EVENT_TYPE
    // Numbers that are sent but have no log name (they log as "??").
    EVENT_ADMIN_ADDED = 106,
    EVENT_NEW_PENDING_MESSAGES_COUNT = 110,
    EVENT_HISTORY_CHANGED = 111,
    EVENT_CHANNEL_USER_REPUTATION = 112,
    EVENT_CHANNEL_TOP_USERS = 113,
    EVENT_CHANNEL_USERS_CHANGED = 114,
    EVENT_SIGN_IN_CANCELLED = 115,
    EVENT_CONTACTS_CHANGED = 117,
    EVENT_NETWORK_CONNECTIVITY_CHANGED = 131,
    EVENT_PASSWORD_RECOVERY_ACCEPTED = 132,
};

// The log name of an event number, or "??" for a number without one.
std::string_view eventTypeName(int type);

// A readable text of an event payload or of any object an event carries: "(null)"
// when empty, the text itself, a number, a JSON text, a contact's description.
std::string describeEventObject(const std::any& object);

// One event on the bus: its type, an error code (a ClientErrorCode, 0 unless set)
// and the payload of a plain event (empty when none; a contact travels as
// std::shared_ptr<Contact>). Subclasses fix their type and add typed fields.
//
// The sender builds an event on any thread, may set further fields, hands it once
// to TovikClient::sendEvent and never changes it afterwards; listeners read it on
// the main thread. Each single get or set is safe against a concurrent set.
class Event {
public:
    explicit Event(int type) : type_(type) {}
    Event(int type, std::any data) : type_(type), eventData_(std::move(data)) {}
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    static std::shared_ptr<Event> initWithType(int type) { return std::make_shared<Event>(type); }
    static std::shared_ptr<Event> initWithType(int type, std::any data) {
        return std::make_shared<Event>(type, std::move(data));
    }
    static std::shared_ptr<Event> initWithTypeAndErrorCode(int type, int errorCode) {
        auto event = std::make_shared<Event>(type);
        event->setErrorCode(errorCode);
        return event;
    }

    // The name of the given type number (or "??"), then " Err[code] Data[payload]"
    // of this event. For logs.
    std::string toString(int type) const;
    // toString of the event's own type; subclasses may log differently.
    virtual std::string toString() const { return toString(type()); }

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int errorCode() const { return errorCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    std::any eventData() const { return eventData_.get(); }
    void setEventData(std::any data) { eventData_.set(std::move(data)); }
    // The payload when it holds a T, else an empty T.
    template <class T>
    T eventDataAs() const {
        const std::any data = eventData();
        const T* value = std::any_cast<T>(&data);
        return value != nullptr ? *value : T{};
    }

private:
    std::atomic<int> type_;
    std::atomic<int> errorCode_{0};
    LockedField<std::any> eventData_;
};

// A receiver of the hub's events; called on the main thread.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void onEvent(const std::shared_ptr<const Event>& event) = 0;
};

}  // namespace tovik
