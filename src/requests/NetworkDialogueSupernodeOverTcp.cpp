/*
 * Sends one stored body to the installed supernode and times the exchange. The constructor adds a
 * single context; createConnection then starts the clock, getMessage builds the packet from the
 * body, user name and network as they are at that moment, and reportQos reads the clock after a
 * good reply or a failed send or read. The body must therefore be set before the request runs,
 * which the NetworkSimple constructors do themselves.
 */
#include "requests/NetworkDialogueSupernodeOverTcp.h"

#include "foundation/Constants.h"
#include "kit/clock/Clock.h"
#include "kit/log/Log.h"
#include "requests/RequestClient.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "wire/CurrentSupernode.h"
#include "transport/QualityOfService.h"
#include "transport/TovikConnection.h"

#include <nlohmann/json.hpp>

namespace tovik {

NetworkDialogueSupernodeOverTcp::NetworkDialogueSupernodeOverTcp(std::shared_ptr<RequestClient> client, bool disableQos)
    : NetworkDialogue(std::move(client)), disableQos_(disableQos) {
    setTrace(false);
    setSuccess(false);
    addContext(std::make_shared<Context>(nullptr));
    setClassName("Tovik_NetworkDialogueSupernodeOverTcp");
}

void NetworkDialogueSupernodeOverTcp::setNetworkData(std::vector<uint8_t> data) {
    std::lock_guard lock(dataMutex_);
    packetData_ = std::move(data);
}

std::vector<uint8_t> NetworkDialogueSupernodeOverTcp::packetData() const {
    std::lock_guard lock(dataMutex_);
    return packetData_;
}

// The connection supplies the two ids written into the packet, so without one there is nothing to
// build. An id the connection does not have yet goes in as an empty text.
std::optional<std::vector<uint8_t>> NetworkDialogueSupernodeOverTcp::getMessage(const std::shared_ptr<Context>& context) {
    const auto conn = context ? context->conn() : nullptr;
    if (!conn) return std::nullopt;
    const auto supernode = CurrentSupernode::installed();
    const bool tls = supernode && supernode->useTls();
    // The key is looked up for a plain pipe only. With TLS the key is null and the flag passed
    // below is false; with no supernode installed the flag is true and the key is still null.
    const auto serverKey = !tls && supernode ? supernode->currentPublicKey() : nullptr;
    return TovikProtocol::getEncryptedPacket(0, packetData(), username(), conn->connectionId().value_or(""),
                                             conn->confirmationId().value_or(""), !tls, network(), "", -1, "", "", "",
                                             serverKey, nullptr, false);
}

std::shared_ptr<TovikConnection> NetworkDialogueSupernodeOverTcp::createConnection(const std::shared_ptr<Context>& context) {
    // Taken before the base makes the connection, so the reported time includes that work. A
    // further call restarts the measurement.
    timeStart_ = kit::Clock::nowSinceReferenceDate();
    return NetworkDialogue::createConnection(context);
}

int64_t NetworkDialogueSupernodeOverTcp::getTimeout() const { return Constants::toSupernodeTimeout(); }

void NetworkDialogueSupernodeOverTcp::onSendError(const std::shared_ptr<Context>& context) {
    NetworkDialogue::onSendError(context);
    TLOG_ERROR("[NDSOT] {} onSendError", className());
    // The false changes only the log text; the meter receives the elapsed time either way.
    reportQos(false);
}

// Replaces the base's hook with nothing: a finished send is no success yet, and the clock runs on
// until the reply.
void NetworkDialogueSupernodeOverTcp::onSendComplete(const std::shared_ptr<Context>&) {}

void NetworkDialogueSupernodeOverTcp::onReadError(const std::shared_ptr<Context>& context) {
    NetworkDialogue::onReadError(context);
    TLOG_ERROR("[NDSOT] {} ReadError", className());
    reportQos(false);
}

bool NetworkDialogueSupernodeOverTcp::onReadComplete(const std::shared_ptr<Context>& context) {
    if (!NetworkDialogue::onReadComplete(context)) return false;
    const auto parser = context->parser();
    // The base's check lets a reply of another type pass, so the type is tested here, before a
    // time is reported or success is set.
    if (!parser || parser->contentType() != ContentTypeJson) return false;
    reportQos(true);
    setSuccess(true);
    return true;
}

void NetworkDialogueSupernodeOverTcp::reportQos(bool success) {
    if (disableQos_ || !client()) return;
    const auto qos = client()->getQualityOfService();
    if (!qos) return;
    // The clock counts in seconds: a start at 10.25 and a reply at 10.5 give 250. The cast drops
    // fractions of a millisecond.
    const auto ms = static_cast<int32_t>((kit::Clock::nowSinceReferenceDate() - timeStart_) * 1000);
    TLOG_INFO("[NDSOT] reportQos: {} {} ms", success ? "Yes" : "No", ms);
    qos->onCommand(ms);
}

void NetworkDialogueSupernodeOverTcp::onError(const std::string& text) {
    // The stored text marks that an error was recorded, so a later call changes neither text nor
    // flag.
    if (!errorString().empty()) return;
    setErrorString(text);
    setError(true);
    TLOG_ERROR("[NNDSOTGCA] onError {} error: {}", className(), text);
}

// dump() quotes and escapes both texts, so a command containing a quotation mark still gives valid
// JSON; it throws on text that is not valid UTF-8.
NetworkSimple::NetworkSimple(std::shared_ptr<RequestClient> client, const std::string& command)
    : NetworkDialogueSupernodeOverTcp(std::move(client), false) {
    // The text nlohmann::json writes for the one-member object, without building it.
    const std::string body =
        "{" + nlohmann::json(TovikProtocol::command()).dump() + ":" + nlohmann::json(command).dump() + "}";
    setNetworkData(std::vector<uint8_t>(body.begin(), body.end()));
}

// The bytes are taken as they are, with no command member added.
NetworkSimple::NetworkSimple(std::shared_ptr<RequestClient> client, std::vector<uint8_t> data, bool disableQos)
    : NetworkDialogueSupernodeOverTcp(std::move(client), disableQos) {
    setNetworkData(std::move(data));
}

}  // namespace tovik
