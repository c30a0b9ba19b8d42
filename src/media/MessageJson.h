#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "foundation/JsonHelper.h"

namespace tovik {

// A number of an incoming alert or location body; 0 when missing or no number.
inline double numberOf(const nlohmann::json& json, const std::string& key) {
    const auto number = JsonHelper::numberForKey(json, key);
    return number ? JsonHelper::doubleValue(*number) : 0;
}

// The send time of an incoming user alert or location: "sts" when positive, else,
// relayed by the supernode, "timestamp" (0 when missing), else the given time.
inline double sendTimeOf(const nlohmann::json& json, bool fromSupernode, double now) {
    const double sts = numberOf(json, "sts");
    if (sts > 0) return sts;
    return fromSupernode ? numberOf(json, "timestamp") : now;
}

}  // namespace tovik
