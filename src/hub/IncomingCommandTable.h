#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tovik {

class ProtocolParser;
class TovikConnection;
class TovikClient;

// Which handler takes an incoming command: one row per "command" name, matched
// exactly (case counts). Each subsystem folder adds the rows of the handlers it
// defines; a name without a row is ignored and never answered. Any thread.
class IncomingCommandTable {
public:
    using Handler = std::function<void(TovikClient& hub, const std::shared_ptr<TovikConnection>& connection,
                                       const std::shared_ptr<ProtocolParser>& parser, const nlohmann::json& json)>;

    // A later row for the same name replaces the earlier one.
    void add(const std::string& command, Handler handler);
    // The row's handler, or an empty one when the name has no row.
    Handler find(const std::string& command) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Handler> rows_;
};

}  // namespace tovik
