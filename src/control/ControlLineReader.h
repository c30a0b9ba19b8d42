#pragma once

#include "control/ControlReply.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik {

// The reader of the control's lines, one JSON request a line:
// {"id":3,"op":"signin",...}. It finds the request's op in its table and hands
// the request to it with the reply to give; a line that is no JSON object, has no
// "op" text or names an op not in the table gets an error reply and reaches no op.
// The program decides the ops (the client's, the test network's).
//
// An op answers through its ControlReply, at once or later. A request may carry
// "timeout" (seconds, 0 to kLongestGuardSeconds): the guard after which the
// caller gives up on a late answer (see guardSeconds); an op may have a default.
//
// Ops are added before the first line; handle() then runs on one thread at a
// time, the ops on that thread.
class ControlLineReader {
public:
    using Op = std::function<void(const nlohmann::json& request, const std::shared_ptr<ControlReply>& reply)>;

    static constexpr double kLongestGuardSeconds = 3600;

    struct Handled {
        std::shared_ptr<ControlReply> reply;
        // Seconds to wait for a late answer; 0: the op sets no guard.
        double guardSeconds = 0;
    };

    // defaultGuardSeconds: the guard when the request gives no "timeout".
    void addOp(std::string name, Op op, double defaultGuardSeconds = 0);
    bool hasOp(const std::string& name) const { return ops_.count(name) != 0; }
    // The names of the ops added, in alphabetical order.
    std::vector<std::string> opNames() const;

    // Answers through writer, now or later.
    Handled handle(const std::string& line, const ControlReply::Writer& writer) const;

    // Readers of a request's members: nothing when absent or of another kind.
    static std::optional<std::string> text(const nlohmann::json& request, const char* key);
    static std::optional<double> number(const nlohmann::json& request, const char* key);
    static std::optional<int64_t> integer(const nlohmann::json& request, const char* key);
    static std::optional<bool> flag(const nlohmann::json& request, const char* key);

private:
    struct Entry {
        Op op;
        double defaultGuardSeconds = 0;
    };
    std::map<std::string, Entry> ops_;
};

}  // namespace tovik
