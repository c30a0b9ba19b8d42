#pragma once

#include "kit/http/HttpClient.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tovik {
namespace kit {
class UrlConnection;
}

// One download of a channel's voice greeting: the channel, the greeting's URL,
// the bytes received so far and, once it runs, its connection. The hub's download
// queue owns the entries and guards their fields with its lock; the transport
// thread alone works on them.
class DownLoadEntry {
public:
    DownLoadEntry(std::string name, std::string urlString) : name(std::move(name)), urlString(std::move(urlString)) {}
    static std::shared_ptr<DownLoadEntry> initWithName(std::string name, std::string url) {
        return std::make_shared<DownLoadEntry>(std::move(name), std::move(url));
    }

    // The same channel and URL, both ignoring case.
    bool isEqual(const DownLoadEntry& other) const;
    std::string description() const { return name + " " + urlString; }

    std::vector<uint8_t> data;
    std::string name;
    std::string urlString;
    std::shared_ptr<kit::UrlConnection> connection;
    // The answer's status when it was 400 or more; 0 otherwise.
    int32_t statusCode = 0;
    // A GET of urlString, made when the entry is queued.
    kit::HttpRequest request;
};

}  // namespace tovik
