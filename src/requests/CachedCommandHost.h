#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tovik {

class Contact;
class ProtocolParser;
class TovikConnection;
namespace kit {
class RunLoop;
}

// What the held-command list needs of the client hub: the command thread's run loop,
// on which the hold timers are set and invalidated, and the two ways out of a held
// command: dispatched again as just arrived, or refused with a signed reply.
// The hub implements it and outlives its CachedCommandList.
class CachedCommandHost {
public:
    virtual ~CachedCommandHost() = default;

    // The run loop of the command thread ("Tovik_Pump").
    // nullptr while there is no command thread.
    virtual std::shared_ptr<kit::RunLoop> getClientRunloop() const = 0;
    // Dispatches a held command again as just arrived: its own body (one element
    // of a bulk packet is held alone) with the parser of its packet.
    virtual void onIncomingConnection(const std::shared_ptr<TovikConnection>& connection,
                                      const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json) = 0;
    // Sends the body back to the contact behind a signed header on the connection.
    virtual void replyWithMessage(const std::shared_ptr<Contact>& contact,
                                  const std::shared_ptr<TovikConnection>& connection,
                                  const std::shared_ptr<ProtocolParser>& parser,
                                  const std::optional<std::string>& message) = 0;
};

}  // namespace tovik
