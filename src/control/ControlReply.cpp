/*
 * Builds the success or error object for one request and passes it through write, which lets only
 * the first answer reach the writer.
 */
#include "control/ControlReply.h"

namespace tovik {

void ControlReply::succeed(const nlohmann::ordered_json& fields) {
    nlohmann::ordered_json reply;
    if (!id_.is_null()) reply["id"] = id_;
    reply["ok"] = true;
    // Null fields add nothing, and "id" and "ok" are passed over so that an op cannot overwrite
    // them.
    if (fields.is_object())
        for (const auto& [key, value] : fields.items())
            if (key != "id" && key != "ok") reply[key] = value;
    write(std::move(reply));
}

void ControlReply::fail(const std::string& error) {
    nlohmann::ordered_json reply;
    if (!id_.is_null()) reply["id"] = id_;
    reply["ok"] = false;
    reply["error"] = error;
    write(std::move(reply));
}

bool ControlReply::answered() const {
    std::lock_guard lock(mutex_);
    return answered_;
}

std::string ControlReply::line(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void ControlReply::write(nlohmann::ordered_json reply) {
    {
        std::lock_guard lock(mutex_);
        // The flag is claimed under the lock but the writer runs after its release, so a slow
        // writer blocks no other thread, and answered may be true shortly before the line is out.
        if (answered_) return;
        answered_ = true;
    }
    writer_(line(reply));
}

}  // namespace tovik
