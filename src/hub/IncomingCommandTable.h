#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class ChannelUser;
class Contact;
class ProtocolParser;
class TovikConnection;
class TovikClient;

// Which handler takes an incoming command. The rows are fixed, in the order they
// are tried: a command name matched exactly (case counts), for "receipt" and
// "image" also a test of the body, and whether the packet must first pass the
// supernode signature check. The first row that matches decides. Each subsystem
// folder puts the handlers of its rows in at construction; a row without a
// handler, like a name without a row, is ignored and never answered.
//
// The commands whose sender the hub verifies itself ("alert", "channel_alert",
// "conversation_invite", "send_location", "receipt") end in handlers that get the
// verified sender and give back the answer, also put in by their folders.
// Any thread.
class IncomingCommandTable {
public:
    using Handler = std::function<void(TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json)>;

    // Rows that share a command name, told apart by the body.
    enum class Variant {
        Any,
        ReceiptForPicture,  // "receipt" whose "for" is "image"
        PictureToChannel,   // "image" whose "channel" is true
    };

    struct Row {
        std::string command;
        Variant variant = Variant::Any;
        bool supernodeSigned = false;
        Handler handler;
    };

    // A verified command: its sender from the contact list, and in a channel the
    // author as a channel user.
    struct Verified {
        std::shared_ptr<ProtocolParser> parser;
        const nlohmann::json& json;
        std::shared_ptr<Contact> contact;
        bool fromSupernode = false;
        std::shared_ptr<ChannelUser> author;
    };
    // The answer body, or nullopt to answer nothing.
    using VerifiedHandler = std::function<std::optional<std::string>(TovikClient& hub, const Verified& command)>;
    enum class VerifiedKind { Alert, Receipt, ConversationInvite, SendLocation };

    IncomingCommandTable();

    // Puts the handler in the row of that name and variant, replacing the one
    // before; false when there is no such row.
    bool add(const std::string& command, Handler handler, Variant variant = Variant::Any);
    // The first row that takes the command with this body; nullopt when none does.
    std::optional<Row> find(const std::string& command, const nlohmann::json& json) const;

    void addVerified(VerifiedKind kind, VerifiedHandler handler);
    // An empty handler when none was put in.
    VerifiedHandler findVerified(VerifiedKind kind) const;

private:
    mutable std::mutex mutex_;
    std::vector<Row> rows_;
    std::vector<std::pair<VerifiedKind, VerifiedHandler>> verified_;
};

// The hub's own rows: bulk commands, the verified family and supernode pushes.
void addIncomingCommandRows(IncomingCommandTable& table);
// The supernode's list-edit commands and "rollback" (operations/TovikClientSupernodeEdits.cpp).
void addSupernodeEditRows(IncomingCommandTable& table);
// "channel_invite" (operations/TovikClientChannelVotes.cpp).
void addChannelInviteRow(IncomingCommandTable& table);
// "conversation_update" and the verified "conversation_invite"
// (operations/TovikClientConversations.cpp).
void addConversationRows(IncomingCommandTable& table);
// "status_update" (operations/TovikClientStatusFrame.cpp).
void addStatusUpdateRow(IncomingCommandTable& table);
// "vote" and "update_votes" (operations/TovikClientIncomingVotes.cpp).
void addIncomingVoteRows(IncomingCommandTable& table);
// "block_update" (operations/TovikClientBlockUpdates.cpp).
void addBlockUpdateRow(IncomingCommandTable& table);
// "alert", "channel_alert" and "send_location" (media/TovikClientAlerts.cpp).
void addAlertRows(IncomingCommandTable& table);
// "message", "end_message" and "connection_unreliable" (voice/TovikClientMessageIn.cpp).
void addVoiceMessageRows(IncomingCommandTable& table);
// "message_setup", "message_pause", "message_cancel", "message_cancel_all" and
// "message_ka" (voice/TovikClientTunnelCommands.cpp).
void addTunnelCommandRows(IncomingCommandTable& table);
// "image" to a user or a channel and the picture "receipt" (media/TovikClientPictures.cpp).
void addPictureRows(IncomingCommandTable& table);
// A voice, alert or location "receipt" (voice/TovikClientReceipts.cpp).
void addReceiptRows(IncomingCommandTable& table);

}  // namespace tovik
