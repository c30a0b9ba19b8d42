// Which incoming commands count as the current supernode's, and the frame of
// a status update up to where it branches by subject.
#include "hub/TovikClient.h"

#include "contacts/Channel.h"
#include "contacts/ContactList.h"
#include "contacts/Group.h"
#include "contacts/User.h"
#include "foundation/Text.h"
#include "foundation/Version.h"
#include "hub/Tovik.h"
#include "kit/log/Log.h"
#include "operations/StatusUpdate.h"
#include "wire/ProtocolParser.h"
#include "signin/AccountManager.h"
#include "wire/CurrentSupernode.h"
#include "transport/Server.h"

namespace tovik {

void addStatusUpdateRow(IncomingCommandTable& table) {
    table.add("status_update", [](TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                  const std::shared_ptr<ProtocolParser>& parser,
                                  const nlohmann::json& json) { hub.onStatusMessage(connection, parser, json); });
}

bool TovikClient::verifySupernodeSignature(ProtocolParser& parser) const {
    // Another sender's packet is simply not the supernode's: no error to log.
    const auto stage = CurrentSupernode::installed();
    if (!stage || !text::equalsIgnoreCase(parser.username(), stage->currentUsername())) return false;
    // The TLS pipe itself vouches for what comes through it.
    if (Server::get()->isTLS() && parser.viaTcpPipe()) return true;
    return parser.isSupernodeSignatureValid();
}

void TovikClient::onStatusMessage(const std::shared_ptr<TovikConnection>&, const std::shared_ptr<ProtocolParser>& parser,
                                  const nlohmann::json& json) {
    if (isSignInCancelled()) {
        TLOG_ERROR("[QC] onStatusMessage: SignIn being canceled");
        return;
    }
    if (!parser) return;
    const std::string sender = parser->username();
    const auto stage = CurrentSupernode::installed();
    const std::string supernodeName = stage ? stage->currentUsername() : std::string();
    if (sender.empty() || supernodeName.empty()) return;
    // Read whole and checked before anything changes: a bad update is dropped whole.
    auto update = StatusUpdate::read(json);
    if (!update) {
        TLOG_ERROR("[QC] Invalid status message");
        return;
    }
    const auto account = AccountManager::getActiveAccount();
    if (account && text::equalsIgnoreCase(sender, account->username())) {
        onOwnStatusMessage(*update, parser);
        return;
    }
    bool valid = false;
    std::string subject;
    if (text::equalsIgnoreCase(sender, supernodeName)) {
        valid = verifySupernodeSignature(*parser);
        subject = update->channelUpdate() ? update->name : update->username;
    } else {
        // A contact vouches only for itself, with its user key: whatever the body
        // says, this is an update of that user, never of a channel named like it.
        valid = parser->isContactSignatureValid(false);
        subject = sender;
        update->onlineCount = -1;
        if (text::contains(sender, std::string("linux")))
            TLOG_INFO("[QC] Should be Supernode [{}]!!!!", sender);
        else
            TLOG_ERROR("[QC] Direct status from user [{}]!!!!!", sender);
    }
    if (!valid || subject.empty()) {
        TLOG_ERROR("[QC] Invalid status message");
        return;
    }
    setLastStatusUpdateCid(parser->connectionId());
    const auto list = getContactList();
    std::shared_ptr<Contact> contact;
    if (list && update->channelUpdate()) {
        contact = list->getChannel(subject);
        if (!contact) contact = list->getTrendingChannel(subject);
        if (!contact && Version::isMesh()) contact = std::static_pointer_cast<Contact>(list->getGroupChannel(subject));
    } else if (list) {
        contact = list->getUser(subject);
    }
    TLOG_INFO("[QC]-> {} status update for {} - {}", update->channelUpdate() ? "Channel" : "User",
              contact ? contact->name().value_or(subject) : subject, update->statusText);
    // The model's own failures (a picture that cannot be drawn, a store that
    // cannot be written) end the update; what it changed so far stays.
    try {
        onStatusUpdateOf(*update, json, subject, contact);
    } catch (const std::exception& exception) {
        TLOG_ERROR("onStatusMessage: Exception: {}", exception.what());
        Tovik::getApp().sendException(exception, "onStatusMessage");
    }
}

std::string TovikClient::lastStatusUpdateCid() const {
    std::lock_guard lock(stateMutex_);
    return lastStatusUpdateCid_;
}

void TovikClient::setLastStatusUpdateCid(std::string cid) {
    std::lock_guard lock(stateMutex_);
    lastStatusUpdateCid_ = std::move(cid);
}

void TovikClient::onStatusUpdateOf(const StatusUpdate& update, const nlohmann::json& json, const std::string& subject,
                                   const std::shared_ptr<Contact>& contact) {
    if (update.channelUpdate()) {
        onChannelStatusUpdate(update, json, subject, contact);
    } else if (const auto user = std::dynamic_pointer_cast<User>(contact)) {
        onUserStatusUpdate(update, json, user);
    } else {
        onContactRequest(json, subject);
    }
}

}  // namespace tovik
