#include "requests/NetworkDialogue.h"

#include "config/TovikConfig.h"
#include "contacts/Contact.h"
#include "foundation/Constants.h"
#include "foundation/JsonHelper.h"
#include "foundation/Text.h"
#include "kit/ThreadName.h"
#include "kit/clock/Clock.h"
#include "kit/dispatch/DispatchQueue.h"
#include "kit/log/Log.h"
#include "requests/ContextSx.h"
#include "requests/RequestClient.h"
#include "requests/RequestThreads.h"
#include "wire/ProtocolParser.h"
#include "wire/TovikProtocol.h"
#include "requests/WakingConnectionUdp.h"
#include "transport/AddressRank.h"
#include "transport/ConnectionUdp.h"
#include "foundation/NetworkAddress.h"
#include "transport/NetworkResult.h"
#include "transport/Server.h"

#include <cmath>

namespace tovik {
namespace {
double wholeSecondsNow() { return std::floor(kit::Clock::nowSinceReferenceDate()); }
}  // namespace

NetworkDialogue::NetworkDialogue(std::shared_ptr<RequestClient> client)
    : event_(std::make_shared<Signaler>()),
      client_(std::move(client)),
      className_("Tovik_NetworkDialogue"),
      contexts_(std::make_shared<Contexts>()) {
    if (client_) {
        username_ = client_->username();
        network_ = client_->network();
    }
    disableDirectMessages_ = TovikConfig::get()->isServerRecording();
}

NetworkDialogue::~NetworkDialogue() = default;

std::shared_ptr<TovikConnection> NetworkDialogue::createConnection(const std::shared_ptr<Context>& context) {
    return createUdpConnection(context);
}

std::shared_ptr<TovikConnection> NetworkDialogue::createUdpConnection(const std::shared_ptr<Context>&) {
    return std::make_shared<WakingConnectionUdp>(event_);
}

void NetworkDialogue::addContext(std::shared_ptr<Context> context) {
    std::lock_guard lock(lock_);
    if (contexts_) contexts_->add(std::move(context));
}

void NetworkDialogue::addContextWithLocation(const std::shared_ptr<NetworkAddress>& address) {
    if (!address) {
        TLOG_ERROR("[ND] Cannot add empty location");
        return;
    }
    addContext(std::make_shared<Context>(address));
}

void NetworkDialogue::addContextWithContact(const std::shared_ptr<Contact>& contact) {
    if (!contact || !contexts()) return;
    for (const auto& address : getValidLocations(contact)) addContextWithLocation(address);
}

std::vector<std::shared_ptr<NetworkAddress>> NetworkDialogue::getValidLocations(const std::shared_ptr<Contact>& contact) {
    std::vector<std::shared_ptr<NetworkAddress>> result;
    if (!contact) return result;
    const auto locations = contact->locations();
    if (!locations) return result;
    const auto& server = Server::get();
    const bool tcpOnly = server && server->isTcpOnly();
    for (const auto& address : locations->queue()) {
        if (!address || address->host().empty() || !shouldAddContext(address, contact)) continue;
        if (!tcpOnly || address->tcp()) result.push_back(address);
        if (!address->tcp() && address->rank() > AddressRank::Local)
            result.push_back(std::make_shared<NetworkAddress>(*address, true));
    }
    return result;
}

bool NetworkDialogue::shouldAddContext(const std::shared_ptr<NetworkAddress>& address,
                                       const std::shared_ptr<Contact>& contact) {
    const int rank = address ? address->rank() : 0;
    const int status = contact ? contact->status() : 0;
    const bool add = !(disableDirectMessages_ && contact && !contact->isEcho() &&
                       contact->cType() == ContactTypeUser && status != ContactStatusStandby &&
                       rank != AddressRank::Relay);
    if (!add)
        TLOG_INFO("[ND] shouldAddContext - not adding context disableDirect:{} Rank:{} contactStatus: {} Contact: {}",
                  disableDirectMessages_ ? "Yes" : "No", rank, status, contact->toString());
    return add;
}

int64_t NetworkDialogue::getTimeout() const { return Constants::statusUpdateTimeout(); }

void NetworkDialogue::onConnectError(const std::shared_ptr<Context>& context) {
    const auto address = context ? context->address() : nullptr;
    TLOG_ERROR("[ND]->{} onConnectError {} {}", messageDescription(), toString(),
               address ? address->toString() : std::string("(null)"));
    setErrorString(TovikProtocol::errorConnect());
    error_ = true;
}

void NetworkDialogue::onSendError(const std::shared_ptr<Context>& context) {
    const auto address = context ? context->address() : nullptr;
    TLOG_ERROR("[ND]->{} onSendError {} {}", messageDescription(), toString(),
               address ? address->toString() : std::string("(null)"));
    setErrorString(TovikProtocol::errorSend());
    error_ = true;
}

void NetworkDialogue::onSendComplete(const std::shared_ptr<Context>&) {}

void NetworkDialogue::onReadError(const std::shared_ptr<Context>& context) {
    const auto address = context ? context->address() : nullptr;
    TLOG_ERROR("[ND]->{} onReadError {} {}", messageDescription(), toString(),
               address ? address->toString() : std::string("(null)"));
    setErrorString(TovikProtocol::errorRead());
    error_ = true;
}

bool NetworkDialogue::onReadComplete(const std::shared_ptr<Context>& context) {
    const auto parser = context ? context->parser() : nullptr;
    if (!parser || parser->contentType() != ContentTypeJson) return true;
    const auto json = parser->getJson();
    auto textOf = [&](const std::string& key) {
        return json ? JsonHelper::stringForKey(*json, key).value_or("") : std::string();
    };
    const std::string errorText = textOf(TovikProtocol::commandError());
    setErrorString(errorText);
    if (errorText.empty()) return true;
    TLOG_ERROR("[ND]->{} onReadComplete - Error string [{}]", className(), errorText);
    const std::string details = textOf(TovikProtocol::details());
    if (!details.empty()) TLOG_ERROR("[ND]->{} onReadComplete - Error details [{}]", className(), details);
    if (errorText == TovikProtocol::errorUnableToVerify() && client_ && !client_->validatePublicKey()) {
        if (client_->isProcessingKick()) {
            TLOG_ERROR("[ND]->{} [--->> onReadComplete Invalid public key, Processing KICK skip reLogin <<---]",
                       className());
        } else {
            TLOG_ERROR("[ND]->{} [--->> onReadComplete Invalid public key, reLogin <<---]", className());
            error_ = true;
            client_->reLogin();
        }
    }
    return false;
}

void NetworkDialogue::cancel() {
    std::lock_guard lock(lock_);
    if (finished_ || error_ || !contexts_ || contexts_->empty()) return;
    canceled_ = true;
}

bool NetworkDialogue::isErrorNotFound() const {
    return text::equalsIgnoreCase(errorString(), TovikProtocol::notFound());
}

bool NetworkDialogue::isErrorBadId() const { return text::equalsIgnoreCase(errorString(), TovikProtocol::badId()); }

void NetworkDialogue::dropConnection(const std::shared_ptr<Context>& context) {
    if (auto conn = context->conn()) conn->disconnect();
    context->setConn(nullptr);
}

void NetworkDialogue::failContext(const std::shared_ptr<Context>& context) {
    dropConnection(context);
    context->setError(true);
    onConnectError(context);
}

void NetworkDialogue::sendStep(const std::shared_ptr<Context>& context) {
    context->setRequestSent(true);
    auto conn = createConnection(context);
    context->setConn(conn);
    if (!conn) {
        context->setError(true);
        onConnectError(context);
        return;
    }
    const auto sx = std::dynamic_pointer_cast<ContextSx>(context);
    const auto addresses = sx ? sx->addresses() : nullptr;
    const int connected = addresses ? conn->connectAddresses(addresses.get()) : conn->connect(context->address());
    if (connected != NetworkResult::NR_Success) {
        failContext(context);
        return;
    }
    conn->createConfirmationId();
    const auto packet = getMessage(context);
    int sent = NetworkResult::NR_Error;
    if (packet && !packet->empty()) {
        conn->setTimeout(static_cast<double>(getTimeout() + Constants::networkOperationTimeout()));
        sent = conn->send(*packet, true);
    }
    if (sent == NetworkResult::NR_Success || sent == NetworkResult::NR_InProgress) {
        context->setSending(true);
        return;
    }
    failContext(context);
}

void NetworkDialogue::readStep(const std::shared_ptr<Context>& context) {
    bool reportReadError = true;
    const auto conn = context->conn();
    const auto parser = context->parser();
    if (!conn) {
        context->setError(true);
    } else if (context->readIssued() && conn->isReadFailed()) {
        context->setError(true);
    } else {
        bool expired = context->timeout() < wholeSecondsNow();
        for (;;) {
            if (expired) {
                if (!context->finished()) context->setError(true);
                break;
            }
            if (context->readIssued() && !conn->isReadFinished()) break;
            const double t = wholeSecondsNow();
            conn->setTimeout(std::max(context->timeout() - t, 1.0));
            const int result = conn->readWithParser(parser.get());
            context->setReadIssued(true);
            expired = context->timeout() < kit::Clock::nowSinceReferenceDate();
            if (result == NetworkResult::NR_InProgress) continue;
            if (result != NetworkResult::NR_Success) {
                TLOG_ERROR("[ND]->{} dialog state: {}", className(), result);
                context->setError(true);
                break;
            }
            if (!parser || parser->isFailed()) {
                TLOG_ERROR("[ND]->{} Parser failed", className());
                context->setError(true);
                break;
            }
            if (!parser->isDone()) continue;
            context->setFinished(true);
            onReadComplete(context);
            reportReadError = false;
            if (context->finished()) break;
            // The hook waits for a further packet on the same connection.
            context->setTimeout(t + 10);
            context->setReadIssued(false);
            parser->reset();
            expired = context->timeout() < kit::Clock::nowSinceReferenceDate();
        }
    }
    if (context->error()) {
        dropConnection(context);
        if (reportReadError) onReadError(context);
    }
}

void NetworkDialogue::tick() {
    int64_t index = 0;
    // A context settled (finished or failed) in this pass: the next pass removes it,
    // so it need not wait.
    bool settled = false;
    for (;;) {
        if (done()) break;
        std::shared_ptr<Context> context;
        {
            std::lock_guard lock(lock_);
            if (!contexts_ || index >= contexts_->size()) break;
            context = contexts_->getAtIndex(index);
            if (!context || context->error() || context->finished()) {
                if (context) context->stop();
                contexts_->removeAtIndex(index);
                continue;
            }
            ++index;
        }
        if (context->error() || context->finished()) continue;
        if (!context->requestSent()) sendStep(context);
        const double now = wholeSecondsNow();
        if (context->sending()) {
            const auto conn = context->conn();
            bool hooked = false;
            if (conn && conn->isSendFailed()) {
                context->setSending(false);
                dropConnection(context);
                context->setError(true);
                onSendError(context);
                hooked = true;
            } else if (conn && conn->isSendFinished()) {
                context->setSending(false);
                context->setReading(true);
                context->setTimeout(now + static_cast<double>(getTimeout()) + 10);
                context->setParser(std::make_shared<ProtocolParser>());
                onSendComplete(context);
                hooked = true;
            }
            if (hooked && context->finished()) {
                settled = true;
                break;
            }
        }
        if (!context->reading() || context->sending() || context->error()) {
            settled = settled || context->error() || context->finished();
            continue;
        }
        readStep(context);
        settled = settled || context->error() || context->finished();
    }
    {
        std::lock_guard lock(lock_);
        if (!error_ && (!contexts_ || contexts_->empty())) finished_ = true;
    }
    if (done()) {
        stop();
        event_->eventNotifyEx();
    } else if (settled) {
        event_->eventNotifyEx();
    }
}

void NetworkDialogue::stop() {
    std::shared_ptr<Contexts> contexts;
    {
        std::lock_guard lock(lock_);
        contexts = std::move(contexts_);
        contexts_ = nullptr;
    }
    if (!contexts) return;
    for (const auto& context : contexts->queue()) context->stop();
}

void NetworkDialogue::runLoop() {
    while (!done()) {
        tick();
        if (!done()) waitForPass();
    }
}

void NetworkDialogue::waitForPass() {
    // Waiting for replies on the pipe only, this thread reads the pipe itself, while
    // no other thread does: a reply then wakes this thread alone, not the pipe's
    // receiving thread, which would wake this one in turn.
    if (awaitsPipeRepliesOnly())
        if (const auto pipe = Server::get()->socketTcpPipe())
            if (pipe->receiveWhileWaiting([this] { return event_->isSet(); }, kPassWaitMs / 1000)) {
                event_->eventWaitEx(0);
                return;
            }
    event_->eventWaitEx(kPassWaitMs);
}

bool NetworkDialogue::awaitsPipeRepliesOnly() const {
    const auto contexts = this->contexts();
    if (!contexts) return false;
    bool awaits = false;
    for (const auto& context : contexts->queue()) {
        if (!context || context->finished() || context->error()) continue;
        // Any other step's news (a datagram's reply, a send's outcome) wakes the signal alone.
        const auto conn = std::dynamic_pointer_cast<ConnectionUdp>(context->conn());
        if (!context->reading() || context->sending() || !conn || !conn->isViaPipe()) return false;
        awaits = true;
    }
    return awaits;
}

void NetworkDialogue::runAsync(std::function<void()> completion) {
    auto run = [self = shared_from_this(), completion = std::move(completion)]() mutable {
        kit::setCurrentThreadName(self->className());
        self->runLoop();
        if (!completion) return;
        // The request stays alive until its completion has run.
        kit::DispatchQueue::global(kit::DispatchQueue::Priority::Default)->async(
            [self = std::move(self), completion = std::move(completion)] { completion(); });
    };
    // A thread of its own, not a worker of the global queues: a request may wait
    // for its answer as long as its time-out, and requests that wait in numbers
    // (a burst of sign-ins, a slow network) must not take every worker from the
    // socket callbacks and completions that the next requests need.
    auto held = std::make_shared<decltype(run)>(std::move(run));
    if (RequestThreads::shared().start(shared_from_this(), [held] { (*held)(); })) return;
    TLOG_ERROR("[ND]->{} no thread of its own, runs on a global queue", className());
    kit::DispatchQueue::global(kit::DispatchQueue::Priority::Default)->async([held] { (*held)(); });
}

void NetworkDialogue::runSynch() { runLoop(); }

std::string NetworkDialogue::errorString() const {
    std::lock_guard lock(fieldsMutex_);
    return errorString_;
}

void NetworkDialogue::setErrorString(std::string text) {
    std::lock_guard lock(fieldsMutex_);
    errorString_ = std::move(text);
}

std::string NetworkDialogue::className() const {
    std::lock_guard lock(fieldsMutex_);
    return className_;
}

void NetworkDialogue::setClassName(std::string name) {
    std::lock_guard lock(fieldsMutex_);
    className_ = std::move(name);
}

std::string NetworkDialogue::network() const {
    std::lock_guard lock(fieldsMutex_);
    return network_;
}

void NetworkDialogue::setNetwork(std::string network) {
    std::lock_guard lock(fieldsMutex_);
    network_ = std::move(network);
}

std::string NetworkDialogue::username() const {
    std::lock_guard lock(fieldsMutex_);
    return username_;
}

void NetworkDialogue::setUsername(std::string username) {
    std::lock_guard lock(fieldsMutex_);
    username_ = std::move(username);
}

std::shared_ptr<NetworkDialogue::Contexts> NetworkDialogue::contexts() const {
    std::lock_guard lock(lock_);
    return contexts_;
}

std::string NetworkDialogue::toString() const { return className(); }

}  // namespace tovik
