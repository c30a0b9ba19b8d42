#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tovik {

// How one web list treats what can go wrong with its answer. The lists differ on
// purpose, so each keeps its own rules.
struct WebListRules {
    // Logged with the transport's error text after it.
    std::string errorMessage;
    // A transport error drops whatever body came with it.
    bool transportErrorRejects = false;
    // Only status 200 or no status counts as an answer; otherwise the status is not asked for.
    bool readsStatus = true;
    // An empty body is not handed to the JSON reader.
    bool skipsEmptyBody = false;
};

// The fetch every web list shares: one synchronous GET with the HTTP time-out, no
// header of its own, the answer read as UTF-8 JSON. Returns the parsed root, or
// JSON null when there is no usable answer (no URL, refused, not JSON). Blocks the
// calling thread (the command thread) for up to the time-out.
nlohmann::json fetchWebList(const std::string& url, const WebListRules& rules);

// Runs work; an exception from it is logged with the prefix (the exception's text
// after it) and reported to the application. NO when work threw.
bool guardWebList(const std::string& exceptionMessage, const std::function<void()>& work);

// The value under key when it is a text, else the empty text.
std::string webListText(const nlohmann::json& object, const char* key);
// A value as an integer (a number, a boolean or a decimal text), else fallback.
int64_t webListIntegerValue(const nlohmann::json& value, int64_t fallback = 0);
// The value under key as webListIntegerValue reads it; fallback when missing.
int64_t webListInteger(const nlohmann::json& object, const char* key, int64_t fallback = 0);
// The key is there and its value is not JSON null.
bool webListHas(const nlohmann::json& object, const char* key);

}  // namespace tovik
