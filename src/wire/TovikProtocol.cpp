#include "wire/TovikProtocol.h"

#include "foundation/JsonHelper.h"
#include "foundation/Version.h"
#include "kit/log/Log.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tovik {

// Never destroyed: worker threads still finishing at exit read the words.
#define TOVIK_DEFINE_WORD(operation, text)                            \
    const std::string& TovikProtocol::operation() {                   \
        static const std::string* const word = new std::string(text); \
        return *word;                                                 \
    }
TOVIK_WIRE_VOCABULARY(TOVIK_DEFINE_WORD)
#undef TOVIK_DEFINE_WORD

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The number of the first word that matches the value ignoring case, else 0.
int64_t lookUpIgnoringCase(const std::optional<std::string>& value,
                           std::initializer_list<std::pair<const std::string&, int64_t>> words) {
    if (!value) return 0;
    for (const auto& [word, number] : words) {
        if (equalsIgnoreCase(*value, word)) return number;
    }
    return 0;
}

}  // namespace

std::string TovikProtocol::getStatusString(int64_t status) {
    switch (status) {
        case 0: return offline();
        case 2: return busy();
        case 3: return away();
        case 4: return headphones();
        case 6: return standby();
        default: return online();  // 1 online, 5 connecting and anything else
    }
}

int64_t TovikProtocol::parseStatusString(const std::optional<std::string>& value) {
    if (!value) {
        TLOG_ERROR("[QP]parseStatusString value is nil!");
        return 0;
    }
    return lookUpIgnoringCase(value, {{online(), 1}, {standby(), 6}, {away(), 3}, {busy(), 2}, {headphones(), 4}});
}

int64_t TovikProtocol::parsePlatformString(const std::optional<std::string>& value) {
    return lookUpIgnoringCase(value, {{platformDesktop(), 0x1},
                                      {platformMobile(), 0x2},
                                      {platformWindows(), 0x10000},
                                      {platformBlackberry(), 0x20000},
                                      {platformAndroid(), 0x40000},
                                      {platformIos(), 0x80000},
                                      {platformRadioGw(), 0x100000}});
}

int64_t TovikProtocol::parseAudioCodecString(const std::optional<std::string>& value) {
    return lookUpIgnoringCase(value, {{codecSpeex(), 1}, {codecAmr(), 2}, {codecOpus(), 4}});
}

std::string TovikProtocol::getSuccessMessage() {
    return "{\"" + commandStatus() + "\":\"" + commandSuccess() + "\"}";
}

std::string TovikProtocol::getErrorMessage(const std::optional<std::string>& text) {
    return "{\"" + commandError() + "\":\"" + text.value_or("") + "\"}";
}

std::optional<std::vector<std::string>> TovikProtocol::imageServersFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    std::vector<std::string> servers;
    for (const std::string& key : {server(), altServer()}) {
        auto address = JsonHelper::stringForKey(json, key);
        if (address && !address->empty()) servers.push_back(std::move(*address));
    }
    if (servers.empty()) return std::nullopt;
    return servers;
}

int64_t TovikProtocol::currentProtocolVersion() {
    return Version::isMesh() ? 1 : 2;
}

int64_t TovikProtocol::maxCommandSize() {
    return 0x10000;
}

bool TovikProtocol::appendLine(std::string& header, const char* builder, const char* key, const std::string& value) {
    if (!isSafeHeaderValue(value)) {
        TLOG_ERROR("[QP] {}: refused a \"{}\" value holding a control character", builder, key);
        return false;
    }
    header.append(key).append(1, ':').append(value).append(1, '\n');
    return true;
}

bool TovikProtocol::isSafeHeaderValue(const std::string& value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace tovik
