#pragma once

#include "hub/CommandValue.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tovik {

// The ids of the hub's internal commands. Id 141 (the password recovery) has no name.
struct InternalCommandId {
    enum : int {
        SIGN_IN = 0,
        SIGN_OUT = 1,
        LOAD_SETTINGS = 2,
        MESSAGE_START = 3,
        MESSAGE_END = 4,
        CREATE_ACCOUNT = 5,
        CHANGE_PASSWORD = 6,
        SEARCH_CONTACT = 7,
        ADD_CONTACT = 8,
        REMOVE_CONTACT = 9,
        ADD_CHANNEL = 10,
        CREATE_CHANNEL = 11,
        COMMAND_12 = 12,
        CHECK_USERNAME = 13,
        KICK = 14,
        UPDATE_STATUS = 15,
        SEARCH_CHANNEL = 16,
        CANCEL_SEARCH_CHANNEL = 17,
        COMMAND_18 = 18,
        DECLINE_CONTACT = 19,
        SAVE_CONTACT_LIST = 20,
        CHECK_UPDATES = 21,
        CONNECT_CHANNEL = 22,
        DISCONNECT_CHANNEL = 23,
        REGET_CONTACTS = 24,
        WAKE = 25,
        SLEEP = 26,
        MESSAGE_REPEAT_LAST = 27,
        GET_CHANNEL_CONNECTED_USERS = 28,
        BLOCK_CHANNEL_USER = 29,
        UNBLOCK_CHANNEL_USER = 30,
        REPORT_CHANNEL_USER = 31,
        GET_CHANNEL_DETAILS = 32,
        CHECK_USER = 33,
        CHECK_STORAGE = 34,
        SOLO_MODE_CHANGE = 35,
        CLEAR_HISTORY = 36,
        UPDATE_CHANNEL = 37,
        FIND_USERS = 38,
        GET_USER_INFO = 39,
        UPDATE_USER_INFO = 40,
        REMOVE_ACCOUNT = 41,
        CALL_ALERT = 42,
        ADD_MODERATOR = 43,
        REMOVE_MODERATOR = 44,
        GET_CHANNEL_ADMIN_DETAILS = 45,
        CHANNEL_INVITATION = 46,
        ADD_CHANNEL_WITH_PASSWORDHASH = 47,
        SHARE_MESSAGES = 48,
        AUTHORIZE_WITH_CODE = 49,
        GET_TRENDING_CHANNELS = 50,
        SEND_LOCATION = 51,
        REPORT_CHANNEL = 52,
        GET_PROFILE_METADATA = 53,
        SET_PROFILE_METADATA = 54,
        SET_PROFILE_VOICECLIP = 55,
        SET_PROFILE_THUMBNAIL = 56,
        SET_PROFILE_PICTURE = 57,
        REPORT_USER = 58,
        DELETE_PROFILE_PICTURE = 59,
        DELETE_PROFILE_VOICE = 60,
        UPDATE_STATUS_DELAY = 61,
        SHARE_VOICE_FILE = 62,
        GET_CHANNEL_CONNECTED_USERS_EX = 63,
        ADD_TRUSTED_USER = 64,
        REMOVE_TRUSTED_USER = 65,
        GET_CHANNEL_TRUSTED_USERS = 66,
        CHANNEL_MESSAGE_START = 67,
        SUBCHANNEL_CHANGE = 68,
        GET_ALERTS_LIST = 69,
        SEARCH_CHANNEL_EX = 70,
        GET_SERVICE_ALERTS = 71,
        GET_THEME_LIST = 72,
        THEME_CHANGE = 73,
        DECLINE_CONTACTS = 74,
        SET_CLIENT_LOCATION = 75,
        CREATE_LOCAL_CONVERSATION = 76,
        REMOVE_LOCAL = 77,
        LOCAL_SLEEP = 78,
        LOCAL_WAKE = 79,
        SET_LOCATION_VOICE_MESSAGE = 80,
        ADD_LOCAL_CHANNEL = 81,
        LOCAL_REPORT_ACTION = 82,
        GET_BLOCKED_CHANNEL_USERS = 83,
        CHANNEL_USER_BLOCKED_ON_SERVER = 84,
        SIGN_IN_FINAL_PART = 85,
        GET_TRUSTED_CHANNEL_USERS = 86,
        GET_OFFLINE_MESSAGES = 87,
        BLUETOOTH_LE_EVENT = 88,
        GET_BLUETOOTHLE_PERIPHERAL_LIST = 89,
        ADD_LOCAL_CONTACT = 90,
        COUNT_USERS = 91,
        GET_TOPICS_LIST = 92,
        LOCAL_ALERTS_SUBSCRIBE = 93,
        LOCAL_CONVERSATIONS_CONNECT = 94,
        LOCAL_CONVERSATIONS_DISCONNECT = 95,
        GET_LOCAL_USERS = 96,
        LOCAL_BLOCK_USER = 97,
        LOCAL_UNBLOCK_USER = 98,
        LOCAL_GET_BLOCKED_USERS = 99,
        LOCAL_SAVE_LOCAL_CONVERSATIONS = 100,
        LOCAL_CHECK_CONVERSATIONS_RANGE = 101,
        DECLINE_LOCAL_CONTACTS = 102,
        SUBMIT_REPORT = 103,
        SEND_IMAGE_THUMBNAIL_MESSAGE = 104,
        SEND_IMAGE_MESSAGE = 105,
        REMOVE_IMAGE_MESSAGE = 106,
        DOWNLOAD_IMAGE_THUMBNAIL_MESSAGE = 107,
        DOWNLOAD_IMAGE_MESSAGE = 108,
        IMAGE_MESSAGE_NOTIFY_CLIENT = 109,
        IMAGE_MESSAGE_RECEIVED_NOTIFY = 110,
        IMAGE_REVIEW = 111,
        REPORT_CHANNEL_IMAGE = 112,
        RENAME_CONTACT = 113,
        UNBLOCK_USERS = 114,
        SAVE_ROOT_LIST = 115,
        MUTE_USER = 116,
        UN_MUTE_USER = 117,
        SAVE_CONTACT_LIST_SSA = 118,
        KICK_CHANNEL_USER = 119,
        MUTE_CHANNEL_USER = 120,
        UNMUTE_CHANNEL_USER = 121,
        GET_MUTED_CHANNEL_USERS = 122,
        END_INCOMING_MESSAGES_FROM_CONTACT = 123,
        GET_CHANNEL_CATEGORIES = 124,
        CHANNEL_VOTE = 125,
        ADD_ADMIN = 126,
        REMOVE_ADMIN = 127,
        HISTORY_OPEN_OFFLINE_MESSAGES = 128,
        RESET_PENDING_MESSAGES = 129,
        RESET_ALL_NEW_PENDING = 130,
        RESET_ALL_PENDING = 131,
        RESET_NEW_PENDING = 132,
        RESET_PENDING_MESSAGE = 133,
        GET_CHANNEL_USERS_REPUTATION = 134,
        GET_CHANNEL_USER_REPUTATION = 135,
        GET_USER_REPUTATION = 136,
        CONTACT_SUBSCRIBE = 137,
        EXIT = 138,
        CHANNEL_CHECK_PATH = 139,
        RE_LOGIN = 140,
    };
};

// The names of the internal command ids 0 to 140, for log lines.
class CommandNameTable {
public:
    static constexpr int kNamedIds = 141;
    // The name of the id; nullopt for 141, negative ids and ids beyond it.
    static std::optional<std::string_view> nameOf(int commandId);
};

// One internal command: a public hub operation wrapped for the command thread.
// The data is read and replaced under the command's lock; the command thread
// takes it out for the worker, so that it goes once the worker has run. The id is
// read without the lock (queueCommand() reads it several times per command), and
// so is the data's hash, which lets sameData() tell most unequal data apart
// without either lock. Any thread.
class Command {
public:
    explicit Command(int commandId) : commandId_(commandId), dataHash_(CommandValue().hash()) {}
    Command(int commandId, CommandValue commandData)
        : commandId_(commandId), dataHash_(commandData.hash()), commandData_(std::move(commandData)) {}

    int commandId() const;
    void setCommandId(int commandId);
    CommandValue commandData() const;
    void setCommandData(CommandValue commandData);
    // The data, leaving nil in its place: one hold of the lock, no copy.
    CommandValue takeCommandData();
    // Whether the two commands' data are equal (CommandValue's ==), without copying
    // either.
    bool sameData(const Command& other) const;
    // The id's name from the CommandNameTable; nullopt when it has none.
    std::optional<std::string> toString() const;

private:
    mutable std::mutex mutex_;
    std::atomic<int> commandId_;
    std::atomic<std::size_t> dataHash_;  // commandData_.hash(), replaced with it under the lock
    CommandValue commandData_;
};

}  // namespace tovik
