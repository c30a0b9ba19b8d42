#pragma once

#include "testnet/HttpListener.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tovik::testnet {

// The profile items over plain HTTP on 127.0.0.1, at the addresses the profile
// server names in its profiles:
//
//   GET /profiles/c/<channel>/<file>   a channel's item
//   GET /profiles/u/<user>/<file>      a user's item
//
// with <file> "picture.jpg", "thumb.jpg" or "voice.<extension>" and the query (the
// change time) ignored. 200 with the bytes; 404 with a short page when the profile
// has no such item. Any thread; requests are answered on the server's own thread.
class ProfileItemPages {
public:
    // The item's bytes, or nothing when there is none; called on the server's thread.
    using Lookup = std::function<std::optional<std::vector<uint8_t>>(bool isChannel, const std::string& name,
                                                                     const std::string& file)>;

    explicit ProfileItemPages(Lookup lookup);
    ~ProfileItemPages();
    ProfileItemPages(const ProfileItemPages&) = delete;
    ProfileItemPages& operator=(const ProfileItemPages&) = delete;

    // Listens on a port the system picks; false when it cannot.
    bool start();
    void stop();
    int port() const { return listener_.port(); }

    // The content type an item file is served with.
    static std::string contentTypeOf(const std::string& file);

private:
    const Lookup lookup_;
    HttpListener listener_;
};

}  // namespace tovik::testnet
