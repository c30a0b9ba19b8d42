#pragma once

#include "foundation/Queue.h"
#include "foundation/Signaler.h"
#include "requests/Context.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

class Contact;
class NetworkAddress;
class RequestClient;
class TovikConnection;

// The base of every request: one command packet for a list of destinations, each
// kept as a Context. tick() makes one pass over the contexts (connect, send,
// read, parse) and calls the subclass's hooks at each step; runAsync() repeats
// passes on a thread of the request's own named after className() (RequestThreads,
// which cancels it at the process's end) and then queues the completion on a global
// queue, runSynch() repeats them on the caller's thread. The request ends when it
// has failed, has been canceled or has no context left.
//
// Threads: a request runs on one thread at a time and all hooks run there,
// outside the request's lock, which guards only the context list during the
// walk and the finishing check. cancel() and stop() may come from any thread.
// The caller reads the results in the completion block or after runSynch()
// returns. While it waits for a reply over the pipe, the request's thread reads
// the pipe in its receiving thread's stead when no other thread does, so the
// pipe's callbacks (its own reply's, others') then run on it, taking no lock of
// the request's. Made as a shared object (runAsync() keeps it alive until its
// completion has run).
class NetworkDialogue : public std::enable_shared_from_this<NetworkDialogue> {
public:
    using Contexts = Queue<std::shared_ptr<Context>>;
    // Waits between passes last at most this long.
    static constexpr double kPassWaitMs = 100;

    explicit NetworkDialogue(std::shared_ptr<RequestClient> client = nullptr);
    virtual ~NetworkDialogue();

    // --- Hooks a subclass overrides ---
    virtual std::shared_ptr<TovikConnection> createConnection(const std::shared_ptr<Context>& context);
    virtual std::shared_ptr<TovikConnection> createUdpConnection(const std::shared_ptr<Context>& context);
    virtual void addContextWithLocation(const std::shared_ptr<NetworkAddress>& address);
    void addContextWithContact(const std::shared_ptr<Contact>& contact);
    std::vector<std::shared_ptr<NetworkAddress>> getValidLocations(const std::shared_ptr<Contact>& contact);
    virtual bool shouldAddContext(const std::shared_ptr<NetworkAddress>& address, const std::shared_ptr<Contact>& contact);
    // The complete packet for the context; nil or empty fails it as a connect error.
    virtual std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) = 0;
    virtual std::string messageDescription() const { return className(); }
    // The reply wait in seconds for this kind of destination.
    virtual int64_t getTimeout() const;
    virtual void onConnectError(const std::shared_ptr<Context>& context);
    virtual void onSendError(const std::shared_ptr<Context>& context);
    virtual void onSendComplete(const std::shared_ptr<Context>& context);
    virtual void onReadError(const std::shared_ptr<Context>& context);
    // The reply check; YES unless a JSON reply carries an error text.
    virtual bool onReadComplete(const std::shared_ptr<Context>& context);

    // --- Running ---
    // Sets canceled unless the request has finished, failed or has no contexts.
    void cancel();
    bool isCanceled() const { return canceled_; }
    bool isErrorNotFound() const;
    bool isErrorBadId() const;
    bool done() const { return error_ || finished_ || canceled_; }
    void tick();
    // Drops every context; contexts() is nil afterwards.
    void stop();
    void runAsync(std::function<void()> completion);
    void runSynch();

    // --- Fields ---
    bool disableDirectMessages() const { return disableDirectMessages_; }
    void setDisableDirectMessages(bool value) { disableDirectMessages_ = value; }
    bool error() const { return error_; }
    void setError(bool value) { error_ = value; }
    bool finished() const { return finished_; }
    void setFinished(bool value) { finished_ = value; }
    bool trace() const { return trace_; }
    void setTrace(bool value) { trace_ = value; }
    bool success() const { return success_; }
    void setSuccess(bool value) { success_ = value; }
    const std::shared_ptr<Signaler>& event() const { return event_; }
    std::string errorString() const;
    void setErrorString(std::string text);
    std::string className() const;
    void setClassName(std::string name);
    std::string network() const;
    void setNetwork(std::string network);
    std::string username() const;
    void setUsername(std::string username);
    // The destinations in the order they were added; nil once the request has ended.
    std::shared_ptr<Contexts> contexts() const;
    // The client the request runs for; nullptr when made without one.
    const std::shared_ptr<RequestClient>& client() const { return client_; }
    std::string toString() const;

    NetworkDialogue(const NetworkDialogue&) = delete;
    NetworkDialogue& operator=(const NetworkDialogue&) = delete;

protected:
    // Appends a context (any kind) to the list.
    void addContext(std::shared_ptr<Context> context);

private:
    // The send step of one context; the read step of one context.
    void sendStep(const std::shared_ptr<Context>& context);
    void readStep(const std::shared_ptr<Context>& context);
    // Disconnects and drops the context's connection.
    static void dropConnection(const std::shared_ptr<Context>& context);
    void failContext(const std::shared_ptr<Context>& context);
    void runLoop();
    // The wait between two passes, at most kPassWaitMs, until the request's signal.
    void waitForPass();
    // Every context still at work waits for its reply over the pipe, and one at least.
    bool awaitsPipeRepliesOnly() const;

    std::atomic<bool> disableDirectMessages_{false};
    std::atomic<bool> error_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> trace_{false};
    std::atomic<bool> success_{false};
    std::atomic<bool> canceled_{false};
    const std::shared_ptr<Signaler> event_;
    const std::shared_ptr<RequestClient> client_;
    mutable std::mutex fieldsMutex_;
    std::string errorString_;
    std::string className_;
    std::string network_;
    std::string username_;
    // The request's lock: the context list during the walk and the finishing check.
    mutable std::recursive_mutex lock_;
    std::shared_ptr<Contexts> contexts_;
};

}  // namespace tovik
