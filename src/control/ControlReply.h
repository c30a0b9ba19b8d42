#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>

namespace tovik {

// The one answer to one control request: {"id":..,"ok":true,...} or
// {"id":..,"ok":false,"error":".."}, the request's "id" given back when it had
// one. The first answer is written, later ones are dropped, so an op that answers
// late (a wait) and the reader's time-out guard may race without a second line.
// Any thread.
class ControlReply {
public:
    using Writer = std::function<void(const std::string& line)>;

    // id: the request's "id" (a number or a text), null for none.
    ControlReply(nlohmann::json id, Writer writer) : id_(std::move(id)), writer_(std::move(writer)) {}

    // fields: further members of the reply, an object (or null for none).
    void succeed(const nlohmann::ordered_json& fields = nullptr);
    void fail(const std::string& error);
    bool answered() const;

    // A JSON text of one line; texts that are no UTF-8 are written with
    // replacement characters rather than refused.
    static std::string line(const nlohmann::ordered_json& value);

private:
    void write(nlohmann::ordered_json reply);

    const nlohmann::json id_;
    const Writer writer_;
    mutable std::mutex mutex_;
    bool answered_ = false;
};

}  // namespace tovik
