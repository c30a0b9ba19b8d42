#pragma once

#include "contacts/Contact.h"
#include "requests/NetworkDialogue.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovik {


// Tells the current supernode whose presence to follow: one or more command parts,
// each one JSON text, sent over the pipe one after another. The base subscribes
// one contact; its subclasses drop subscriptions, subscribe many contacts in parts
// of bounded size, decline contact requests and fill the ignore list.
//
// One part is in flight at a time: a good reply, a failed send or read, or a read
// time-out moves on to the next part; a reply with an error text ends the chain
// (the parts after it are not sent) and a refused connection fails the request.
// Callers run it asynchronously; success() stays NO, and partFailed() tells whether
// some part went unanswered or was refused.
//
// Built on the caller's thread (the channel status changes and the hub's notice
// happen there), then driven only by the request's thread.
class NetworkContactSubscribe : public NetworkDialogue {
public:
    using Command = std::vector<uint8_t>;
    using Commands = Queue<Command>;

    // Subscribes a user, or a channel of type 1 or 3 (which turns to connecting);
    // a nil contact, a group or a conversation gives no command.
    NetworkContactSubscribe(std::shared_ptr<RequestClient> client, const std::shared_ptr<Contact>& contact,
                            bool readOnly = false);

    // The partial subscribe of one contact: "keep_existing" and "final_part", and
    // "users" or "awaiting_auth" [name] for a user, "channels" [name] or [name, hash]
    // and "read_only" when asked for a channel; nil for other kinds.
    static std::optional<Command> getContactPartialSubcribe(const std::shared_ptr<Contact>& contact, bool readOnly);

    // Moves the next unsent part into a new context, if there is one and the
    // request still runs.
    void nextCommand();
    // The parts not yet handed to a context.
    std::shared_ptr<Commands> commands() const;
    // Whether the connection failed or a part failed to go, went unanswered or was
    // answered with an error.
    bool partFailed() const { return partFailed_ || error(); }

    std::optional<std::vector<uint8_t>> getMessage(const std::shared_ptr<Context>& context) override;
    int64_t getTimeout() const override;
    void onSendError(const std::shared_ptr<Context>& context) override;
    void onReadError(const std::shared_ptr<Context>& context) override;
    bool onReadComplete(const std::shared_ptr<Context>& context) override;

protected:
    // No parts yet: the subclass builds them and calls startCommands().
    explicit NetworkContactSubscribe(std::shared_ptr<RequestClient> client);
    // Takes the parts (nil for none) and queues the first one.
    void startCommands(std::shared_ptr<Commands> commands);
    // A single-part command from a compact JSON object; nil when it cannot be written.
    static std::optional<Command> commandFromJson(const nlohmann::json& object);
    // The kinds subscribed as channels: channels (1) and group channels (3).
    static bool isChannelKind(int contactType) {
        return contactType == ContactTypeChannel || contactType == ContactTypeGroupChannel;
    }

private:
    mutable std::mutex commandsMutex_;
    std::shared_ptr<Commands> commands_;
    std::atomic<bool> partFailed_{false};
};

}  // namespace tovik
