#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace tovik {

class Contact;
class ProtocolParser;
class TovikConnection;
namespace kit {
class RunLoopTimer;
}

// An incoming command held back until its sender's key is known: the sender, the
// connection it came on (may be nil), a copy of the parser with the whole packet and
// the parsed body. The timer is set and cleared only on the command thread.
class CachedCommand {
public:
    CachedCommand(std::shared_ptr<Contact> contact, std::shared_ptr<TovikConnection> connection,
                  std::shared_ptr<ProtocolParser> parser, nlohmann::json json);

    const std::shared_ptr<Contact>& contact() const { return contact_; }
    const std::shared_ptr<TovikConnection>& connection() const { return connection_; }
    const std::shared_ptr<ProtocolParser>& parser() const { return parser_; }
    const nlohmann::json& json() const { return json_; }

    // Command thread only.
    const std::shared_ptr<kit::RunLoopTimer>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<kit::RunLoopTimer> timer) { timer_ = std::move(timer); }

    // Orders by contact name ignoring case, then by contact type, lower first; a
    // strict weak order, so one contact's commands stand together.
    using Compare = std::function<bool(const CachedCommand&, const CachedCommand&)>;
    static Compare compareBlock();

private:
    const std::shared_ptr<Contact> contact_;
    const std::shared_ptr<TovikConnection> connection_;
    const std::shared_ptr<ProtocolParser> parser_;
    const nlohmann::json json_;
    std::shared_ptr<kit::RunLoopTimer> timer_;
};

}  // namespace tovik
