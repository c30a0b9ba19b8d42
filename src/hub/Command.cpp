#include "hub/Command.h"

#include <array>

namespace tovik {
namespace {

constexpr std::array<const char*, CommandNameTable::kNamedIds> kNames = {
    "SIGN_IN",
    "SIGN_OUT",
    "LOAD_SETTINGS",
    "MESSAGE_START",
    "MESSAGE_END",
    "CREATE_ACCOUNT",
    "CHANGE_PASSWORD",
    "SEARCH_CONTACT",
    "ADD_CONTACT",
    "REMOVE_CONTACT",
    "ADD_CHANNEL",
    "CREATE_CHANNEL",
    "COMMAND_12",
    "CHECK_USERNAME",
    "KICK",
    "UPDATE_STATUS",
    "SEARCH_CHANNEL",
    "CANCEL_SEARCH_CHANNEL",
    "COMMAND_18",
    "DECLINE_CONTACT",
    "SAVE_CONTACT_LIST",
    "CHECK_UPDATES",
    "CONNECT_CHANNEL",
    "DISCONNECT_CHANNEL",
    "REGET_CONTACTS",
    "WAKE",
    "SLEEP",
    "MESSAGE_REPEAT_LAST",
    "GET_CHANNEL_CONNECTED_USERS",
    "BLOCK_CHANNEL_USER",
    "UNBLOCK_CHANNEL_USER",
    "REPORT_CHANNEL_USER",
    "GET_CHANNEL_DETAILS",
    "CHECK_USER",
    "CHECK_STORAGE",
    "SOLO_MODE_CHANGE",
    "CLEAR_HISTORY",
    "UPDATE_CHANNEL",
    "FIND_USERS",
    "GET_USER_INFO",
    "UPDATE_USER_INFO",
    "REMOVE_ACCOUNT",
    "CALL_ALERT",
    "ADD_MODERATOR",
    "REMOVE_MODERATOR",
    "GET_CHANNEL_ADMIN_DETAILS",
    "CHANNEL_INVITATION",
    "ADD_CHANNEL_WITH_PASSWORDHASH",
    "SHARE_MESSAGES",
    "AUTHORIZE_WITH_CODE",
    "GET_TRENDING_CHANNELS",
    "SEND_LOCATION",
    "REPORT_CHANNEL",
    "GET_PROFILE_METADATA",
    "SET_PROFILE_METADATA",
    "SET_PROFILE_VOICECLIP",
    "SET_PROFILE_THUMBNAIL",
    "SET_PROFILE_PICTURE",
    "REPORT_USER",
    "DELETE_PROFILE_PICTURE",
    "DELETE_PROFILE_VOICE",
    "UPDATE_STATUS_DELAY",
    "SHARE_VOICE_FILE",
    "GET_CHANNEL_CONNECTED_USERS_EX",
    "ADD_TRUSTED_USER",
    "REMOVE_TRUSTED_USER",
    "GET_CHANNEL_TRUSTED_USERS",
    "CHANNEL_MESSAGE_START",
    "SUBCHANNEL_CHANGE",
    "GET_ALERTS_LIST",
    "SEARCH_CHANNEL_EX",
    "GET_SERVICE_ALERTS",
    "GET_THEME_LIST",
    "THEME_CHANGE",
    "DECLINE_CONTACTS",
    "SET_CLIENT_LOCATION",
    "CREATE_LOCAL_CONVERSATION",
    "REMOVE_LOCAL",
    "LOCAL_SLEEP",
    "LOCAL_WAKE",
    "SET_LOCATION_VOICE_MESSAGE",
    "ADD_LOCAL_CHANNEL",
    "LOCAL_REPORT_ACTION",
    "GET_BLOCKED_CHANNEL_USERS",
    "CHANNEL_USER_BLOCKED_ON_SERVER",
    "SIGN_IN_FINAL_PART",
    "GET_TRUSTED_CHANNEL_USERS",
    "GET_OFFLINE_MESSAGES",
    "BLUETOOTH_LE_EVENT",
    "GET_BLUETOOTHLE_PERIPHERAL_LIST",
    "ADD_LOCAL_CONTACT",
    "COUNT_USERS",
    "GET_TOPICS_LIST",
    "LOCAL_ALERTS_SUBSCRIBE",
    "LOCAL_CONVERSATIONS_CONNECT",
    "LOCAL_CONVERSATIONS_DISCONNECT",
    "GET_LOCAL_USERS",
    "LOCAL_BLOCK_USER",
    "LOCAL_UNBLOCK_USER",
    "LOCAL_GET_BLOCKED_USERS",
    "LOCAL_SAVE_LOCAL_CONVERSATIONS",
    "LOCAL_CHECK_CONVERSATIONS_RANGE",
    "DECLINE_LOCAL_CONTACTS",
    "SUBMIT_REPORT",
    "SEND_IMAGE_THUMBNAIL_MESSAGE",
    "SEND_IMAGE_MESSAGE",
    "REMOVE_IMAGE_MESSAGE",
    "DOWNLOAD_IMAGE_THUMBNAIL_MESSAGE",
    "DOWNLOAD_IMAGE_MESSAGE",
    "IMAGE_MESSAGE_NOTIFY_CLIENT",
    "IMAGE_MESSAGE_RECEIVED_NOTIFY",
    "IMAGE_REVIEW",
    "REPORT_CHANNEL_IMAGE",
    "RENAME_CONTACT",
    "UNBLOCK_USERS",
    "SAVE_ROOT_LIST",
    "MUTE_USER",
    "UN_MUTE_USER",
    "SAVE_CONTACT_LIST_SSA",
    "KICK_CHANNEL_USER",
    "MUTE_CHANNEL_USER",
    "UNMUTE_CHANNEL_USER",
    "GET_MUTED_CHANNEL_USERS",
    "END_INCOMING_MESSAGES_FROM_CONTACT",
    "GET_CHANNEL_CATEGORIES",
    "CHANNEL_VOTE",
    "ADD_ADMIN",
    "REMOVE_ADMIN",
    "HISTORY_OPEN_OFFLINE_MESSAGES",
    "RESET_PENDING_MESSAGES",
    "RESET_ALL_NEW_PENDING",
    "RESET_ALL_PENDING",
    "RESET_NEW_PENDING",
    "RESET_PENDING_MESSAGE",
    "GET_CHANNEL_USERS_REPUTATION",
    "GET_CHANNEL_USER_REPUTATION",
    "GET_USER_REPUTATION",
    "CONTACT_SUBSCRIBE",
    "EXIT",
    "CHANNEL_CHECK_PATH",
    "RE_LOGIN",
};

}  // namespace

std::optional<std::string_view> CommandNameTable::nameOf(int commandId) {
    if (commandId < 0 || commandId >= kNamedIds) return std::nullopt;
    return kNames[static_cast<size_t>(commandId)];
}

int Command::commandId() const { return commandId_.load(std::memory_order_relaxed); }

void Command::setCommandId(int commandId) { commandId_.store(commandId, std::memory_order_relaxed); }

CommandValue Command::commandData() const {
    std::lock_guard lock(mutex_);
    return commandData_;
}

void Command::setCommandData(CommandValue commandData) {
    const std::size_t hash = commandData.hash();
    {
        std::lock_guard lock(mutex_);
        std::swap(commandData_, commandData);
        dataHash_.store(hash, std::memory_order_relaxed);
    }
    // The old data (and the objects it holds) goes outside the lock.
}

CommandValue Command::takeCommandData() {
    CommandValue taken;
    std::lock_guard lock(mutex_);
    std::swap(commandData_, taken);
    dataHash_.store(commandData_.hash(), std::memory_order_relaxed);
    return taken;
}

bool Command::sameData(const Command& other) const {
    if (&other == this) return true;
    // The queue compares each new command with the waiting one under its own lock:
    // unequal hashes answer without taking the commands' locks.
    if (dataHash_.load(std::memory_order_relaxed) != other.dataHash_.load(std::memory_order_relaxed)) return false;
    // Both locks at once, in an order that cannot deadlock with a thread comparing
    // the same pair the other way round.
    std::scoped_lock lock(mutex_, other.mutex_);
    return commandData_ == other.commandData_;
}

std::optional<std::string> Command::toString() const {
    const auto name = CommandNameTable::nameOf(commandId());
    if (!name) return std::nullopt;
    return std::string(*name);
}

}  // namespace tovik
