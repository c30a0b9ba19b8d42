// Status updates that describe no listed contact: one under the account's own
// name (this client's echo, or another sign-in that replaces this one), and one
// about a user outside the list (an invite code of ours, or a contact request).
#include "hub/TovikClient.h"

#include "contacts/ContactList.h"
#include "foundation/RsaKeys.h"
#include "foundation/Version.h"
#include "wire/ClientKeyPairSource.h"
#include "hub/Command.h"
#include "hub/events/NotificationEvents.h"
#include "kit/log/Log.h"
#include "kit/runloop/RunLoop.h"
#include "operations/JsonValues.h"
#include "operations/StatusUpdate.h"
#include "wire/ProtocolParser.h"
#include "signin/AccountManager.h"
#include "signin/LoginServerConnector.h"

namespace tovik {
namespace {

using json_values::arrayAt;
using json_values::textAt;

// The request's place when "coordinates" holds exactly a latitude and a longitude.
void applyCoordinates(ContactRequestNotificationEvent& request, const nlohmann::json& json) {
    const auto* coordinates = arrayAt(json, "coordinates");
    if (!coordinates || coordinates->size() != 2) return;
    const auto& latitude = (*coordinates)[0];
    const auto& longitude = (*coordinates)[1];
    if (!latitude.is_number() || !longitude.is_number()) return;
    request.setLatitude(latitude.get<float>());
    request.setLongitude(longitude.get<float>());
}

}  // namespace

void TovikClient::kick() { queueCommand(std::make_shared<Command>(InternalCommandId::KICK)); }

void TovikClient::onOwnStatusMessage(const StatusUpdate& update, const std::shared_ptr<ProtocolParser>& parser) {
    if (update.status == ContactStatusOffline) return;
    const auto ownPair = ClientKeyPairSource::currentKeyPair();
    if (ownPair && parser->verifySignature(ownPair->getKeyPublic())) {
        TLOG_INFO("[QC] [-> onStatusMessage: Kick - Status message from ourselves");
        return;
    }
    const auto account = AccountManager::getActiveAccount();
    if (!account || isProcessingKick()) return;
    // The login server is asked on the command thread: the transport thread must
    // not wait for it, and one question at a time is enough however many such
    // packets arrive.
    const auto loop = getClientRunloop();
    if (!loop || ownKeyFetchPending_.exchange(true)) return;
    const std::shared_ptr<ProtocolParser> copy(parser->copyProtocolParser());
    loop->perform([weakHub = weak_from_this(), copy, username = account->username()] {
        if (const auto hub = weakHub.lock()) hub->checkReplacedSignIn(copy, username);
    });
}

void TovikClient::checkReplacedSignIn(const std::shared_ptr<ProtocolParser>& parser, const std::string& username) {
    const auto connector = getLoginServerConnector();
    const auto key = connector ? connector->getPublicKey(username, std::nullopt) : nullptr;
    ownKeyFetchPending_ = false;
    if (!key) {
        TLOG_ERROR("[QC] [-> onStatusMessage: Kick - Key is nil ");
        return;
    }
    if (!parser->verifySignature(key)) {
        TLOG_ERROR("[QC] [-> onStatusMessage: Invalid key for Kick by [{}]", username);
        return;
    }
    TLOG_INFO("[QC] Kicked by [{}]", username);
    setProcessingKick(true);
    kick();
}

void TovikClient::onContactRequest(const nlohmann::json& json, const std::string& username) {
    const auto contacts = getContactList();
    if (!Version::isMesh() && !contacts->isIgnored(username)) {
        const auto invite = textAt(json, "invite");
        if (invite && !invite->empty() && confirmInvitedUserByCode(*invite, username)) {
            addContact(username, true);
        } else {
            const auto time = json.find("ts");
            auto request = ContactRequestNotificationEvent::initWithName(
                username, time != json.end() && time->is_number() ? time->get<double>() : 0);
            applyCoordinates(*request, json);
            saveNotification(request);
        }
    }
    onContactChangedNotify(nullptr, false, false);
    saveContactListWhenOutOfStep();
}

}  // namespace tovik
