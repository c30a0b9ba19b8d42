/*
 * Serves the bytes a lookup callback returns for the profile kind, name and file captured from the
 * request path. start() builds a new HTTP server and hands its ownership to the listener.
 */
#include "testnet/ProfileItemPages.h"

#include <httplib.h>

namespace tovik::testnet {

ProfileItemPages::ProfileItemPages(Lookup lookup) : lookup_(std::move(lookup)) {}

ProfileItemPages::~ProfileItemPages() { stop(); }

bool ProfileItemPages::start() {
    if (listener_.listening()) return false;
    auto server = std::make_unique<httplib::Server>();
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
        const bool isChannel = request.matches[1] == "c";
        const std::string file = request.matches[3];
        const auto bytes = lookup_(isChannel, request.matches[2], file);
        // An empty item counts as missing, since a lookup may return an empty vector for a profile
        // that lacks the item.
        if (!bytes || bytes->empty()) {
            response.status = 404;
            return response.set_content("<html>no such item</html>", "text/html");
        }
        response.set_content(std::string(bytes->begin(), bytes->end()), contentTypeOf(file));
    };
    // Neither the name nor the file may be empty or contain a slash.
    server->Get(R"(/profiles/([cu])/([^/]+)/([^/]+))", serve);
    return listener_.start(std::move(server));
}

void ProfileItemPages::stop() { listener_.stop(); }

std::string ProfileItemPages::contentTypeOf(const std::string& file) {
    const auto dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (extension == "jpg") return "image/jpeg";
    if (extension == "wav") return "audio/wav";
    if (extension == "mp3") return "audio/mpeg";
    // Other extensions, such as that of "voice.spx", and names without a dot end here.
    return "application/octet-stream";
}

}  // namespace tovik::testnet
