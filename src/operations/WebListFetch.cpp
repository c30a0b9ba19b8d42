#include "operations/WebListFetch.h"

#include "foundation/Constants.h"
#include "hub/Tovik.h"
#include "kit/http/HttpClient.h"
#include "kit/log/Log.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tovik {

nlohmann::json fetchWebList(const std::string& url, const WebListRules& rules) {
    if (url.empty()) return nullptr;
    kit::HttpRequest request(url);
    request.timeoutSeconds = static_cast<double>(Constants::httpRequestTimeout());
    const auto response = kit::HttpClient::send(request);
    if (!response.received()) {
        TLOG_ERROR("{}{}", rules.errorMessage, response.error);
        if (rules.transportErrorRejects) return nullptr;
    }
    if (rules.readsStatus && response.status != 200 && response.status != 0) return nullptr;
    const std::string body = response.bodyText();
    if (rules.skipsEmptyBody && body.empty()) return nullptr;
    auto root = nlohmann::json::parse(body, nullptr, false);
    return root.is_discarded() ? nlohmann::json() : root;
}

bool guardWebList(const std::string& exceptionMessage, const std::function<void()>& work) {
    try {
        work();
        return true;
    } catch (const std::exception& exception) {
        const std::string text = exceptionMessage + exception.what();
        TLOG_ERROR("{}", text);
        Tovik::getApp().sendException(exception, text);
        return false;
    }
}

std::string webListText(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return std::string();
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t webListIntegerValue(const nlohmann::json& value, int64_t fallback) {
    if (value.is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX));
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // Outside the integer range (or not a number) a figure can be no count.
        return number > -9.2e18 && number < 9.2e18 ? static_cast<int64_t>(number) : fallback;
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        int64_t number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        return error == std::errc() ? number : fallback;
    }
    return fallback;
}

int64_t webListInteger(const nlohmann::json& object, const char* key, int64_t fallback) {
    if (!object.is_object()) return fallback;
    const auto it = object.find(key);
    return it == object.end() ? fallback : webListIntegerValue(*it, fallback);
}

bool webListHas(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

}  // namespace tovik
