/*
 * Finds the handler for an incoming command by its name and, where names are shared, by its body.
 * The constructor lays down fixed rows with empty handlers, add() fills them, and find() picks the
 * first that fits. Handlers that need a verified sender sit in a second list keyed by kind, which
 * starts empty. One mutex guards both lists, and lookups give out copies, so a handler is run
 * without the lock.
 */
#include "hub/IncomingCommandTable.h"

#include "foundation/JsonHelper.h"
#include "kit/log/Log.h"
#include "wire/TovikProtocol.h"

namespace tovik {

namespace {

using Variant = IncomingCommandTable::Variant;

// A missing field fails the narrower test: an "image" without "channel" reads as false and goes on
// to the Any row.
bool takes(Variant variant, const nlohmann::json& json) {
    switch (variant) {
        case Variant::ReceiptForPicture:
            return JsonHelper::stringForKey(json, TovikProtocol::isFor()).value_or("") == TovikProtocol::image();
        case Variant::PictureToChannel:
            return JsonHelper::boolForKey(json, TovikProtocol::channel(), false);
        case Variant::Any:
            break;
    }
    return true;
}

}  // namespace

IncomingCommandTable::IncomingCommandTable() {
    // A narrower variant must stand before the Any row of its name. An "image" with "channel" true
    // stops at PictureToChannel; were Any first, that row would not be reached.
    struct Line {
        const char* command;
        Variant variant;
        bool supernodeSigned;
    };
    // The order in which the rows are tried.
    const Line lines[] = {
        {"bulk_command", Variant::Any, false},
        {"status_update", Variant::Any, false},
        {"message", Variant::Any, false},
        {"end_message", Variant::Any, false},
        {"connection_unreliable", Variant::Any, true},
        {"alert", Variant::Any, false},
        {"channel_alert", Variant::Any, false},
        {"conversation_invite", Variant::Any, false},
        {"send_location", Variant::Any, false},
        {"receipt", Variant::ReceiptForPicture, false},
        {"receipt", Variant::Any, false},
        {"block_update", Variant::Any, false},
        {"conversation_update", Variant::Any, false},
        {"channel_invite", Variant::Any, false},
        {"vote", Variant::Any, false},
        {"update_votes", Variant::Any, false},
        {"message_setup", Variant::Any, false},
        {"message_pause", Variant::Any, false},
        {"message_cancel", Variant::Any, false},
        {"message_cancel_all", Variant::Any, false},
        {"message_ka", Variant::Any, false},
        {"image", Variant::PictureToChannel, false},
        {"image", Variant::Any, false},
        {"add_contact", Variant::Any, true},
        {"remove_contact", Variant::Any, true},
        {"block_contact", Variant::Any, true},
        {"unblock_contact", Variant::Any, true},
        {"rename_contact", Variant::Any, true},
        {"edit_buddy_list", Variant::Any, true},
        {"edit_muted_list", Variant::Any, true},
        {"edit_list", Variant::Any, true},
        {"rollback", Variant::Any, true},
        {"push", Variant::Any, true},
    };
    // Handlers start empty, so a row found may have none: test it before the call, as an empty
    // std::function throws.
    for (const auto& line : lines) rows_.push_back({line.command, line.variant, line.supernodeSigned, {}});
}

// The variant must fit too: "receipt" added with the default variant fills the Any row and leaves
// the picture row as it was.
bool IncomingCommandTable::add(const std::string& command, Handler handler, Variant variant) {
    std::lock_guard lock(mutex_);
    for (auto& row : rows_) {
        if (row.command == command && row.variant == variant) {
            row.handler = std::move(handler);
            return true;
        }
    }
    TLOG_ERROR("[QC] No incoming row for {}", command);
    return false;
}

std::optional<IncomingCommandTable::Row> IncomingCommandTable::find(const std::string& command,
                                                                    const nlohmann::json& json) const {
    // The first fitting row ends the search even when its handler is empty; there is no fallback
    // to the Any row.
    std::lock_guard lock(mutex_);
    for (const auto& row : rows_)
        if (row.command == command && takes(row.variant, json)) return row;
    return std::nullopt;
}

// Unlike add(), this makes the entry when the kind is new; a second handler for the same kind
// replaces the first.
void IncomingCommandTable::addVerified(VerifiedKind kind, VerifiedHandler handler) {
    std::lock_guard lock(mutex_);
    for (auto& entry : verified_) {
        if (entry.first == kind) {
            entry.second = std::move(handler);
            return;
        }
    }
    verified_.emplace_back(kind, std::move(handler));
}

IncomingCommandTable::VerifiedHandler IncomingCommandTable::findVerified(VerifiedKind kind) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : verified_)
        if (entry.first == kind) return entry.second;
    return {};
}

}  // namespace tovik
